// The station's metrics in Prometheus's text format, served over HTTP (prometheus-cpp) once an
// endpoint is opened: the setting metrics/listen, a port (then on loopback) or ADDRESS:PORT;
// without it nothing listens. One set per process; every call is safe from any thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace pa::platform {

class StationMetrics {
  public:
    static StationMetrics& instance();

    // Opens the endpoint of `listen` (the setting's text) unless one is open or `listen` is
    // empty. Throws std::invalid_argument for a text that names no port and std::runtime_error
    // when the address cannot be listened on.
    void Serve(const std::string& listen);
    // The ports listened on; empty while nothing is served.
    std::vector<int> Ports() const;

    // pa_station_info{line, version} 1: the line the station runs now.
    void Station(const std::string& line);
    // One box answered: "recorded", "label_failed" (stocked, its label not printed) or "refused",
    // with its error code ("ERROR_0015"; empty when recorded), the kilograms stocked and the time
    // from its reading to its answer.
    void Box(const std::string& outcome, const std::string& code, double kilograms,
             std::chrono::steady_clock::duration latency);
    void DatabaseReconnected();
    void LabelFailed();
    void ControllerConnected();
    // pa_health{device}: 0 the line has no such device or nothing is known yet, 1 working,
    // 2 needs a look, 3 failing.
    void Health(const std::string& device, int level);

    struct Impl;

  private:
    StationMetrics();
    ~StationMetrics();
    std::unique_ptr<Impl> impl_;
};

// "9464" → "127.0.0.1:9464"; "ADDRESS:PORT" unchanged. Throws std::invalid_argument when no
// port 1..65535 ends it.
std::string MetricsBindAddress(const std::string& listen);

}  // namespace pa::platform
