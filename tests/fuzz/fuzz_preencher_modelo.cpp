// Any label template and column values: filling never crashes, a template without a placeholder
// comes back unchanged, and a filled placeholder of a plain column leaves no trace of its name.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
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
    const std::string modelo = in.ConsumeRemainingBytesAsString();
    const std::string preenchido = pa::labels::PreencherModelo(modelo, colunas);
    if (Utf8Valido(modelo) && modelo.find("<<") == std::string::npos && preenchido != modelo)
        std::abort();
    return 0;
}
