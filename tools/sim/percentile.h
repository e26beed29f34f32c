// The nearest-rank percentile of a set of durations.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace pa::sim {

// The duration below which `fraction` (0.5: p50, 0.99: p99) of `values` lie; nullopt when empty.
std::optional<std::chrono::nanoseconds> Percentile(std::vector<std::chrono::nanoseconds> values,
                                                   double fraction);

}  // namespace pa::sim
