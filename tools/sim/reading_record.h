// The texts a simulated line sends for one box: the reading record of a Torfresma controller, the
// 25-character code of a barcode reader and the message of an Aplipack controller.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pa::sim {

// One box at the weighing point.
struct BoxReading {
    int64_t productCode = 0;  // codigo_produto
    int64_t preLabel = 0;     // id_pre_etiqueta
    int pieces = 0;
    int64_t grams = 0;  // gross weight on the scale

    bool operator==(const BoxReading&) const = default;
};

// Product code (9 digits), pre-label (10 digits), temperature "R", line type "1", "R", pieces (2
// digits), "%": the 25 characters a reader finds on the pre-label, e.g.
// "0000010010001234501R1R04%". Throws std::invalid_argument when a field does not fit.
std::string ReaderCode(const BoxReading& box);

// The reader code followed by the weight in grams and "g": "0000010010001234501R1R04%18000g".
std::string TorfresmaRecord(const BoxReading& box);

// An Asuan controller's data items: one character of the record each.
inline constexpr size_t kAsuanDataItems = 32;

// The record an Asuan controller publishes: the Torfresma record, at most kAsuanDataItems
// characters. Throws std::invalid_argument when it does not fit.
std::string AsuanRecord(const BoxReading& box);

// "xx", pre-label (7 digits), "x", product code (6 digits), "R", pieces (2 digits), "x", weight in
// kilograms in 5 characters with "." as decimal point ("12.34", "123.4"):
// "xx1234567x123456R02x12.34". Throws std::invalid_argument when a field does not fit.
std::string AplipackMessage(const BoxReading& box);

// Every line of a file as its bytes (Latin-1 text), without the line end ("\n" or "\r\n"); empty
// lines stay, as empty texts. Throws std::runtime_error when the file cannot be read.
std::vector<std::string> ReadLines(const std::filesystem::path& file);

}  // namespace pa::sim
