/*
 * Collects the station's Prometheus metrics in one registry owned by Impl and, once Serve has
 * opened an endpoint, exposes them over HTTP. Every metric and family is built and registered when
 * Impl is constructed, so the recording methods only update or add children. instance() gives the
 * single process-wide object. Only the exposer and the current station-info gauge sit under the
 * mutex; the counting and gauge methods call the metric objects directly without taking it.
 */
#include "platform/metrics.h"

#include <prometheus/counter.h>
#include <prometheus/exposer.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

#include <stdexcept>

#include "common/mutex.h"
#include "common/number_text.h"

namespace pa::platform {

using prometheus::BuildCounter;
using prometheus::BuildGauge;
using prometheus::BuildHistogram;

// Members are initialised in declaration order, so registry must stay first: every metric below
// registers itself into it while being built.
struct StationMetrics::Impl {
    std::shared_ptr<prometheus::Registry> registry = std::make_shared<prometheus::Registry>();
    // A family rather than one counter, because Box adds one child per distinct outcome and code
    // pair the first time that pair is seen.
    prometheus::Family<prometheus::Counter>& boxes =
        BuildCounter()
            .Name("pa_boxes_total")
            .Help("Boxes answered, by outcome and error code")
            .Register(*registry);
    // Add({}) creates the single unlabelled child; the stored reference points into the family,
    // which lives as long as the registry.
    prometheus::Counter& kilograms = BuildCounter()
                                         .Name("pa_kilograms_total")
                                         .Help("Kilograms of the boxes stocked")
                                         .Register(*registry)
                                         .Add({});
    // Bucket bounds are in seconds, from 10 ms to 10 s; a latency above 10 s is counted only in
    // the implicit +Inf bucket.
    prometheus::Histogram& latency =
        BuildHistogram()
            .Name("pa_reply_latency_seconds")
            .Help("Time from a box's reading to its answer")
            .Register(*registry)
            .Add({}, prometheus::Histogram::BucketBoundaries{0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1,
                                                             2.5, 5, 10});
    prometheus::Counter& reconnects = BuildCounter()
                                          .Name("pa_database_reconnects_total")
                                          .Help("Database sessions reopened after an outage")
                                          .Register(*registry)
                                          .Add({});
    prometheus::Counter& labelFailures = BuildCounter()
                                             .Name("pa_label_failures_total")
                                             .Help("Box labels that did not reach their printer")
                                             .Register(*registry)
                                             .Add({});
    prometheus::Counter& connections = BuildCounter()
                                           .Name("pa_controller_connections_total")
                                           .Help("Conveyor controller connections made")
                                           .Register(*registry)
                                           .Add({});
    // One gauge per device label, created by Health on first use and then overwritten.
    prometheus::Family<prometheus::Gauge>& health =
        BuildGauge()
            .Name("pa_health")
            .Help(
                "Each device of the line: 0 absent or unknown, 1 working, 2 needs a look, "
                "3 failing")
            .Register(*registry);
    // Holds at most one child at a time: Station removes the previous one before adding the next.
    prometheus::Family<prometheus::Gauge>& info =
        BuildGauge()
            .Name("pa_station_info")
            .Help("The line the station runs and the station's version")
            .Register(*registry);

    pa::Mutex mutex;
    std::unique_ptr<prometheus::Exposer> exposer PA_GUARDED_BY(mutex);
    // The info child currently exported, or null until Station first runs; Station needs it to
    // remove the old series.
    prometheus::Gauge* station PA_GUARDED_BY(mutex) = nullptr;
};

StationMetrics::StationMetrics() : impl_(std::make_unique<Impl>()) {}
StationMetrics::~StationMetrics() = default;

StationMetrics& StationMetrics::instance() {
    // Never destroyed: the endpoint's threads may still read the registry at exit.
    static StationMetrics* metrics = new StationMetrics;
    return *metrics;
}

std::string MetricsBindAddress(const std::string& listen) {
    const size_t colon = listen.rfind(':');
    const std::string port = colon == std::string::npos ? listen : listen.substr(colon + 1);
    const auto n = TryStrToInt(port);
    // A colon at position 0 means an address part that is empty, which is refused even when the
    // port itself is valid.
    if (!n || *n < 1 || *n > 65535 || (colon != std::string::npos && colon == 0))
        throw std::invalid_argument("metrics/listen is not a port nor ADDRESS:PORT: " + listen);
    return colon == std::string::npos ? "127.0.0.1:" + port : listen;
}

// Opens at most once per process: while an exposer exists, later calls return without looking at
// `listen`, even if it names another address.
void StationMetrics::Serve(const std::string& listen) {
    if (listen.empty())
        return;
    pa::MutexLock lock(impl_->mutex);
    if (impl_->exposer)
        return;
    // Validated before anything is created, so an invalid text throws std::invalid_argument and
    // leaves the object without an exposer.
    const std::string address = MetricsBindAddress(listen);
    try {
        // The second argument gives the HTTP server one worker thread. If construction throws,
        // exposer stays null, so a later Serve can try again.
        impl_->exposer = std::make_unique<prometheus::Exposer>(address, 1);
    } catch (const std::exception& e) {
        throw std::runtime_error("metrics endpoint not opened on " + address + ": " + e.what());
    }
    // The registry is attached only after the exposer exists, so a failed open never leaves a
    // half-registered endpoint.
    impl_->exposer->RegisterCollectable(impl_->registry);
}

std::vector<int> StationMetrics::Ports() const {
    pa::MutexLock lock(impl_->mutex);
    return impl_->exposer ? impl_->exposer->GetListeningPorts() : std::vector<int>{};
}

// Replacing the old child keeps exactly one pa_station_info series, labelled with the current line
// and the build's PA_VERSION, always at value 1.
void StationMetrics::Station(const std::string& line) {
    pa::MutexLock lock(impl_->mutex);
    if (impl_->station)
        impl_->info.Remove(impl_->station);
    impl_->station = &impl_->info.Add({{"line", line}, {"version", PA_VERSION}});
    impl_->station->Set(1);
}

// No lock is taken here: each call goes straight to the prometheus objects created in Impl.
void StationMetrics::Box(const std::string& outcome, const std::string& code, double kilograms,
                         std::chrono::steady_clock::duration latency) {
    impl_->boxes.Add({{"outcome", outcome}, {"code", code}}).Increment();
    // Only positive weights are added, so a refused box with 0 kg leaves the total as it is.
    if (kilograms > 0)
        impl_->kilograms.Increment(kilograms);
    // The duration is converted to seconds as a double to match the histogram's bucket units; for
    // example, 250 ms is observed as 0.25.
    impl_->latency.Observe(std::chrono::duration<double>(latency).count());
}

void StationMetrics::DatabaseReconnected() {
    impl_->reconnects.Increment();
}

void StationMetrics::LabelFailed() {
    impl_->labelFailures.Increment();
}

void StationMetrics::ControllerConnected() {
    impl_->connections.Increment();
}

void StationMetrics::Health(const std::string& device, int level) {
    // Add returns the existing child for an already-seen device label, so repeated calls simply
    // replace that device's level.
    impl_->health.Add({{"device", device}}).Set(level);
}

}  // namespace pa::platform
