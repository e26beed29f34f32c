// Any text of a barcode reader, as its bytes reach the station (8-bit text, a NUL as "?"): the
// check never fails; a code of other than 25 characters gives the invalid record with ERROR_0019
// and the code; a code of 25 is the record itself, with its characters 10 to 19 as the pre-label,
// refused with ERROR_0001 only when they are all zeros; and no record holds a NUL.
#include <cstdlib>
#include <string>

#include "common/text_encoding.h"
#include "production/mensagens_erro.h"
#include "station/link_esteira.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string& codigo : {pa::DeviceTextToUtf8(bytes), bytes}) {
        const pa::station::CodigoLeitor lido = pa::station::VerificarCodigoLeitor(codigo);
        const std::string aparado = pa::Trim(codigo);
        const std::string latin1 = pa::Utf8ToLatin1(aparado);
        if (latin1.size() != 25) {
            if (lido.registro != pa::station::kRegistroInvalido ||
                lido.vERRO != std::string(pa::production::kErro0019) + ": " + aparado)
                std::abort();
            continue;
        }
        if (lido.registro != aparado || lido.preEtiqueta != latin1.substr(9, 10))
            std::abort();
        if ((lido.preEtiqueta == "0000000000") != (lido.vERRO == pa::production::kErro0001) ||
            (lido.vERRO != pa::production::kErro0001 && !lido.vERRO.empty()))
            std::abort();
        if (codigo != bytes && lido.registro.find('\0') != std::string::npos)
            std::abort();
    }
    return 0;
}
