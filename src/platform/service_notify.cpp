/*
 * Sends systemd readiness, status and watchdog notifications through sd_notify, and reads the
 * configured watchdog interval.
 */
#include "platform/service_notify.h"

#include <systemd/sd-daemon.h>

#include <cstdint>
#include <string>

namespace pa::platform {

void NotifyReady() {
    sd_notify(0, "READY=1");
}

void NotifyStatus(std::string_view status) {
    std::string mensagem = "STATUS=";
    // A newline would end the STATUS= assignment, so CR and LF become blanks.
    for (char c : status)
        mensagem += c == '\n' || c == '\r' ? ' ' : c;
    sd_notify(0, mensagem.c_str());
}

void NotifyWatchdog() {
    sd_notify(0, "WATCHDOG=1");
}

std::chrono::microseconds WatchdogInterval() {
    uint64_t usec = 0;
    // Only a positive return means a watchdog is set for this process.
    return sd_watchdog_enabled(0, &usec) > 0 ? std::chrono::microseconds(usec)
                                             : std::chrono::microseconds(0);
}

}  // namespace pa::platform
