// Any port name of the stored data: a printer port is the default queue only by its exact names,
// a network printer's address has a host and a port of 1 to 65535 and reads back from its own
// text, a path never is an address; a serial port name leads to an absolute device path or to
// none, "COMn" (any case) to the map's device or /dev/ttyS(n-1).
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "common/text_encoding.h"
#include "labels/porta_impressora.h"
#include "platform/serial_port_map.h"

namespace {

void PortaImpressora(const std::string& nome) {
    if (pa::labels::EhImpressoraPadrao(nome, true) != (nome == "TSPRN" || nome == "PRN") ||
        pa::labels::EhImpressoraPadrao(nome, false) != (nome == "TSPRN"))
        std::abort();
    pa::labels::EnderecoRede endereco;
    if (!pa::labels::LerEnderecoRede(nome, endereco))
        return;
    if (endereco.host.empty() || endereco.porta < 1 || endereco.porta > 65535)
        std::abort();
    if (nome.starts_with("/") || nome.starts_with("./"))
        std::abort();
    pa::labels::EnderecoRede de_novo;
    if (!pa::labels::LerEnderecoRede(
            "tcp://" + endereco.host + ":" + std::to_string(endereco.porta), de_novo) ||
        de_novo.host != endereco.host || de_novo.porta != endereco.porta)
        std::abort();
}

void PortaSerial(const std::string& nome) {
    const auto caminho = pa::platform::SerialDevicePath(nome);
    if (!caminho)
        return;
    if (caminho->empty() || caminho->front() != '/')
        std::abort();
    if (nome.front() == '/') {
        if (*caminho != nome)
            std::abort();
        return;
    }
    // "COMn": the map has no entry here, so the n-th standard port.
    const std::string upper = pa::UpperCase(nome);
    if (!upper.starts_with("COM"))
        std::abort();
    const long long n = std::stoll(upper.substr(3));
    if (n < 1 || "COM" + std::to_string(n) != upper ||
        *caminho != "/dev/ttyS" + std::to_string(n - 1))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No settings of this machine: the serial map is empty.
    std::vector<std::string> variaveis;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).starts_with("PA_"))
            variaveis.emplace_back(*e, std::string_view(*e).find('='));
    for (const std::string& v : variaveis)
        unsetenv(v.c_str());
    setenv("XDG_CONFIG_HOME", "/nonexistent/pa-fuzz", 1);
    setenv("XDG_CONFIG_DIRS", "/nonexistent/pa-fuzz", 1);
    setenv("HOME", "/nonexistent/pa-fuzz", 1);
    pa::ReloadSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string nome(reinterpret_cast<const char*>(data), size);
    PortaImpressora(nome);
    PortaSerial(nome);
    return 0;
}
