// Finds the serial port a scale is talking on and records it for the scale item.
#pragma once

#include <string>

#include "platform/serial_port.h"
#include "weighing/parametrizacao_periferico.h"

namespace pa::weighing {

// When the item asks for detection: listens on the port's current name, then on COM1 to COM20,
// and stores the first COMn that talked (unless it is the configured one). Warns the operator
// when no port talked. The port stays where the search ended. Database failures propagate.
void DetectarPortaSerialBalanca(TParametrizacaoPeriferico parametro, platform::SerialPort& porta);

// Stores `porta` as the serial port of the record's scale item; a blank name stores nothing.
void GravarPortaSerialBalanca(TParametrizacaoPeriferico parametro, const std::string& porta);

}  // namespace pa::weighing
