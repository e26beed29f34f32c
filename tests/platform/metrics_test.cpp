// The station's metrics as a monitoring server reads them: served on loopback, in Prometheus's
// text format.
#include "platform/metrics.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <regex>

#include "tests/platform/http_get.h"
#include "tests/platform/qt_app.h"
#include "tools/sim/free_port.h"

namespace pa::platform {
namespace {

using namespace std::chrono_literals;

// The value of the sample line that starts with `sample` ("pa_boxes_total{...}"); -1 without one.
double Valor(const std::string& texto, const std::string& sample) {
    // The leading newline means the name must start a line, so a longer name that ends in `sample`
    // is not matched; the trailing space means a name that only begins with it is not matched
    // either.
    const size_t at = texto.find("\n" + sample + " ");
    // at + size + 2 skips the newline and the space: in "\npa_kilograms_total 25\n" it lands on
    // "25", and stod stops at the line's end.
    return at == std::string::npos ? -1 : std::stod(texto.substr(at + sample.size() + 2));
}

TEST(MetricsBindAddress, APortAloneIsLoopbackAndAnAddressIsKept) {
    EXPECT_EQ(MetricsBindAddress("9464"), "127.0.0.1:9464");
    EXPECT_EQ(MetricsBindAddress("0.0.0.0:9464"), "0.0.0.0:9464");
    EXPECT_EQ(MetricsBindAddress("[::1]:9464"), "[::1]:9464");
    // Rejected: empty, not a number, port 0, a port above 65535, and a missing host or port.
    for (const char* ruim : {"", "abc", "0", "70000", ":9464", "host:"})
        EXPECT_THROW(MetricsBindAddress(ruim), std::invalid_argument) << ruim;
}

TEST(StationMetrics, AScrapeShowsTheBoxesKilogramsLatencyAndTheStation) {
    test::EnsureQtApp();
    StationMetrics& m = StationMetrics::instance();
    // The singleton has no endpoint before the first Serve in this process.
    EXPECT_TRUE(m.Ports().empty());
    const int porta = sim::FreeLoopbackPort();
    m.Serve(std::to_string(porta));
    ASSERT_EQ(m.Ports(), std::vector<int>{porta});
    // A second Serve leaves the first endpoint as it is: Ports still lists only the first port.
    m.Serve(std::to_string(sim::FreeLoopbackPort()));  // one endpoint per process
    EXPECT_EQ(m.Ports(), std::vector<int>{porta});

    m.Station("7");
    m.Box("recorded", "", 18.93, 40ms);
    m.Box("recorded", "", 1.07, 60ms);
    // Each Box call adds to the counter for its outcome and code, adds its kilograms, and observes
    // its latency.
    m.Box("refused", "ERROR_0015", 0, 2s);
    m.Box("label_failed", "ERROR_9992", 5, 3ms);
    m.LabelFailed();
    m.DatabaseReconnected();
    m.ControllerConnected();
    m.ControllerConnected();
    m.Health("controller", 1);
    m.Health("printer", 3);
    const std::string texto = test::HttpGet(porta);

    EXPECT_EQ(Valor(texto, "pa_boxes_total{code=\"\",outcome=\"recorded\"}"), 2) << texto;
    EXPECT_EQ(Valor(texto, "pa_boxes_total{code=\"ERROR_0015\",outcome=\"refused\"}"), 1);
    EXPECT_EQ(Valor(texto, "pa_boxes_total{code=\"ERROR_9992\",outcome=\"label_failed\"}"), 1);
    // 18.93 + 1.07 + 0 + 5 = 25 kilograms.
    EXPECT_DOUBLE_EQ(Valor(texto, "pa_kilograms_total"), 25);
    EXPECT_EQ(Valor(texto, "pa_reply_latency_seconds_count"), 4);
    // Buckets are cumulative: 40 ms and 3 ms fall under 0.05 s, 60 ms does not; 2 s falls under
    // 2.5 s, so all 4 boxes are counted there.
    EXPECT_EQ(Valor(texto, "pa_reply_latency_seconds_bucket{le=\"0.05\"}"), 2);
    EXPECT_EQ(Valor(texto, "pa_reply_latency_seconds_bucket{le=\"2.5\"}"), 4);
    EXPECT_EQ(Valor(texto, "pa_label_failures_total"), 1);
    EXPECT_EQ(Valor(texto, "pa_database_reconnects_total"), 1);
    // ControllerConnected was called twice, so this counter counts calls, not distinct
    // controllers.
    EXPECT_EQ(Valor(texto, "pa_controller_connections_total"), 2);
    EXPECT_EQ(Valor(texto, "pa_health{device=\"controller\"}"), 1);
    EXPECT_EQ(Valor(texto, "pa_health{device=\"printer\"}"), 3);
    // The version must be "1." followed by digits and dots.
    EXPECT_TRUE(std::regex_search(texto, std::regex("\npa_station_info\\{line=\"7\",version=\"1\\."
                                                    "[0-9.]+\"\\} 1\n")))
        << texto;

    // Another line replaces the station's info.
    m.Station("8");
    const std::string depois = test::HttpGet(porta);
    EXPECT_EQ(depois.find("line=\"7\""), std::string::npos) << depois;
    EXPECT_NE(depois.find("line=\"8\""), std::string::npos);
}

TEST(StationMetrics, AnEndpointThatCannotListenIsAnErrorNamingItsAddress) {
    test::EnsureQtApp();
    QTcpServer outro;
    ASSERT_TRUE(
        outro.listen(QHostAddress::LocalHost, static_cast<quint16>(sim::FreeLoopbackPort())));
    const std::string endereco = "127.0.0.1:" + std::to_string(outro.serverPort());
    try {
        // The port is taken by outro, so Serve must throw, and its message must name the address
        // it tried.
        StationMetrics::instance().Serve(std::to_string(outro.serverPort()));
        ADD_FAILURE() << "served on a port another listener holds";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(endereco), std::string::npos) << e.what();
    }
    // A Serve that failed leaves no endpoint listed.
    EXPECT_TRUE(StationMetrics::instance().Ports().empty());
}

}  // namespace
}  // namespace pa::platform
