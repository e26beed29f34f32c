// The service manager's notifications (systemd's sd_notify): readiness, a one-line status and the
// watchdog's ping. Outside a notify service (no NOTIFY_SOCKET) each call does nothing.
#pragma once

#include <chrono>
#include <string_view>

namespace pa::platform {

void NotifyReady();
// The status line systemctl shows; line ends become blanks.
void NotifyStatus(std::string_view status);
void NotifyWatchdog();
// The ping interval the service asks for (WatchdogSec=), zero when it watches nothing.
std::chrono::microseconds WatchdogInterval();

}  // namespace pa::platform
