// Where a serial port name of the stored data leads on this machine: "COMn" through the port
// map of the deployment settings, a device path as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pa::platform {

// "COMn" (any case, n from 1): the setting "ports/COMn", else /dev/ttyS(n-1). An absolute path:
// itself. Anything else names no device: nullopt.
std::optional<std::string> SerialDevicePath(std::string_view portName);

// The device path of `portName` when it is a character device (a terminal, a pseudo-terminal
// or a serial adapter); nullopt otherwise, so a name never leads to a plain file.
std::optional<std::string> SerialDeviceOf(std::string_view portName);

}  // namespace pa::platform
