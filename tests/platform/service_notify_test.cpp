// The service manager's notifications through a real datagram socket named by NOTIFY_SOCKET.
#include "platform/service_notify.h"

#include <gtest/gtest.h>

#include "tests/platform/notify_socket.h"

namespace pa::platform {
namespace {

using std::chrono::microseconds;

TEST(ServiceNotify, ReadinessStatusAndPingReachTheServiceManagersSocket) {
    test::NotifySocket socket;
    NotifyReady();
    NotifyStatus("Linha 1: Aguardando a pesagem...\nsegunda linha");
    NotifyWatchdog();
    EXPECT_EQ(
        socket.Received(),
        (std::vector<std::string>{
            "READY=1", "STATUS=Linha 1: Aguardando a pesagem... segunda linha", "WATCHDOG=1"}));
}

TEST(ServiceNotify, TheWatchdogIntervalIsTheOneTheServiceAsksFor) {
    {
        test::NotifySocket socket(microseconds(1500000));
        EXPECT_EQ(WatchdogInterval(), microseconds(1500000));
    }
    EXPECT_EQ(WatchdogInterval(), microseconds(0));  // not a watched service
}

}  // namespace
}  // namespace pa::platform
