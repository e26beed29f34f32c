/*
 * Builds the text frames that three kinds of scale send for a weight, each ending in CR LF.
 */
#include "tools/sim/scale_frames.h"

#include <fmt/format.h>

namespace pa::sim {

std::string FixedFrame(double kg, bool stable) {
    // The weight always takes nine characters with three decimals, e.g. 12.5 kg becomes
    // "00012.500".
    return fmt::format("{}{} {:09.3f} kg\r\n", kStx, stable ? 'E' : 'M', kg);
}

std::string SequenceFrame(int weighing, double kg) {
    return fmt::format("{} {:07.3f}\r\n", weighing, kg);
}

std::string BracketedFrame(double kg, bool stable) {
    return fmt::format("[{}{:.3f}]\r\n", stable ? "" : "U", kg);
}

}  // namespace pa::sim
