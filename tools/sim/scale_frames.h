// The frames a simulated scale sends, in each layout the station's frame parser knows.
#pragma once

#include <string>

namespace pa::sim {

enum class ScaleLayout { Fixed, Sequence, Bracketed };

inline constexpr char kStx = 0x02;

// STX, 'E' stable or 'M' moving, a blank, the weight in nine characters with three decimals
// ("00001.250"), " kg", CR LF: 17 characters. Where its fields lie, 1-based, for the parser:
struct FixedFrameLayout {
    static constexpr int length = 17;
    static constexpr int stabilityPosition = 2;  // in the frame as sent
    static constexpr int weightPosition = 4;     // once CR and LF are removed
    static constexpr int weightLength = 9;
    static constexpr int decimals = 3;
    static constexpr const char* stableCharacter = "E";
};
std::string FixedFrame(double kg, bool stable);

// The weighing number, a blank, the weight in seven characters with three decimals ("001.250"),
// CR LF.
std::string SequenceFrame(int weighing, double kg);

// "[", "U" when the weight is moving, the weight with three decimals ("1.250"), "]", CR LF.
std::string BracketedFrame(double kg, bool stable);

}  // namespace pa::sim
