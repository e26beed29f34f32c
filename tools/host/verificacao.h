// The preflight check of a station (--verificar, and before an unattended start): what the
// station needs on its line, checked without starting it, one line per check.
#pragma once

#include <QString>
#include <functional>

#include "tools/host/opcoes.h"

// Checks the database, the login's company and lines, the line and its vendor, the
// workstation's peripheral row, the label layouts of the line's open order items, the printer
// port and the controller's port, OPC library or serial devices. Each check prints "OK" or
// "FALHA" with what to do, as one line handed to `relatar` with whether it passed. Returns 0
// when every check passed, 1 otherwise.
using RelatoVerificacao = std::function<void(bool passou, const QString& linha)>;
int VerificarEstacao(const Opcoes& o, const RelatoVerificacao& relatar);
