// Any label template and column values: filling never crashes, a template without a placeholder
// comes back unchanged, and a value in a field's data never adds a command.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <algorithm>
#include <cstdlib>

#include "labels/parametros_etiqueta.h"

namespace {

bool Utf8Valido(const std::string& s) {
    return QString::fromStdString(s).toStdString() == s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<pa::labels::ColunaEtiqueta> colunas;
    const int n = in.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < n; ++i) {
        std::string nome = in.ConsumeRandomLengthString(12);
        colunas.push_back({std::move(nome), pa::Value(in.ConsumeRandomLengthString(24))});
    }
    // Whatever a value holds, in a field's data it adds no command: the label keeps its four, plus
    // the field's ^FH when the value needed one, and no "~" at all.
    const std::string valor = in.ConsumeRandomLengthString(32);
    const std::string campo =
        pa::labels::PreencherModelo("^XA^FD<<V>>^FS^XZ", {{"V", pa::Value(valor)}});
    const auto circunflexos = std::count(campo.begin(), campo.end(), '^');
    if (campo.find('~') != std::string::npos ||
        circunflexos != (campo.rfind("^XA^FH", 0) == 0 ? 5 : 4))
        std::abort();

    const std::string modelo = in.ConsumeRemainingBytesAsString();
    const std::string preenchido = pa::labels::PreencherModelo(modelo, colunas);
    if (Utf8Valido(modelo) && modelo.find("<<") == std::string::npos && preenchido != modelo)
        std::abort();
    return 0;
}
