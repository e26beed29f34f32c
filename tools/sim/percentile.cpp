#include "tools/sim/percentile.h"

#include <algorithm>
#include <cmath>

namespace pa::sim {

std::optional<std::chrono::nanoseconds> Percentile(std::vector<std::chrono::nanoseconds> values,
                                                   double fraction) {
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    // Nearest rank: for 10 values and fraction 0.99 the rank is ceil(9.9) = 10, so index 9;
    // fraction 0 gives rank 0, which is raised to 1 so the smallest value is returned.
    const double rank = std::ceil(std::clamp(fraction, 0.0, 1.0) * values.size());
    const size_t index = static_cast<size_t>(std::max(rank, 1.0)) - 1;
    return values[std::min(index, values.size() - 1)];
}

}  // namespace pa::sim
