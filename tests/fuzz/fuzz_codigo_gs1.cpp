// Any label text, and any data in a GS1-128 field: the check never crashes (libzint's encoder
// included) and refuses only with the field named.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "labels/codigo_gs1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // A field's outside data never holds a command prefix (ComporZpl escapes them).
    std::string dados = in.ConsumeRandomLengthString(64);
    std::erase_if(dados, [](char c) { return c == '^' || c == '~'; });
    const auto campo =
        pa::labels::ProblemaCodigosGs1("^XA^FO1,2^BCN,100,Y,N,N,D^FD" + dados + "^FS^XZ");
    if (campo && campo->rfind("campo em ^FO1,2: ", 0) != 0)
        std::abort();
    const std::string zpl = in.ConsumeRemainingBytesAsString();
    const auto problema = pa::labels::ProblemaCodigosGs1(zpl);
    if (problema && problema->rfind("campo em ^F", 0) != 0)
        std::abort();
    return 0;
}
