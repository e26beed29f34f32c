/*
 * Turns a stored serial port name into a device path. SerialDevicePath passes an absolute path
 * through unchanged and parses "COMn" into a settings lookup. SerialDeviceOf then accepts that
 * path only if stat shows a character device.
 */
#include "platform/serial_port_map.h"

#include <sys/stat.h>

#include <charconv>

#include "common/settings.h"

namespace pa::platform {

std::optional<std::string> SerialDevicePath(std::string_view portName) {
    if (!portName.empty() && portName.front() == '/')
        return std::string(portName);
    if (portName.size() < 4)
        return std::nullopt;
    const std::string_view prefixo = portName.substr(0, 3);
    // OR-ing with 0x20 folds ASCII case, and only 'C' and 'c' give 'c', so "COM", "com" and "cOm"
    // all pass.
    if ((prefixo[0] | 0x20) != 'c' || (prefixo[1] | 0x20) != 'o' || (prefixo[2] | 0x20) != 'm')
        return std::nullopt;
    const std::string_view digitos = portName.substr(3);
    unsigned numero = 0;
    const auto [fim, erro] =
        std::from_chars(digitos.data(), digitos.data() + digitos.size(), numero);
    // Rejects "COM0", a leading zero such as "COM01", a sign, trailing text as in "COM3x", and a
    // number too large for unsigned.
    if (erro != std::errc() || fim != digitos.data() + digitos.size() || numero == 0 ||
        digitos.front() == '0')
        return std::nullopt;
    // Rebuilt from the number so the key is upper case: "com3" looks up "ports/COM3" and defaults
    // to /dev/ttyS2.
    const std::string nome = "COM" + std::to_string(numero);
    return Setting("ports/" + nome, "/dev/ttyS" + std::to_string(numero - 1));
}

std::optional<std::string> SerialDeviceOf(std::string_view portName) {
    auto caminho = SerialDevicePath(portName);
    struct stat st {};
    if (!caminho || ::stat(caminho->c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    return caminho;
}

}  // namespace pa::platform
