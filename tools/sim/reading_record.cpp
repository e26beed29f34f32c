/*
 * Formats the fixed-width texts a simulated line sends for one box; every numeric field goes
 * through Digits, which zero-pads the value and rejects one that is negative or too wide.
 */
#include "tools/sim/reading_record.h"

#include <fmt/format.h>

#include <fstream>
#include <stdexcept>

namespace pa::sim {
namespace {

std::string Digits(int64_t value, int width, const char* field) {
    // E.g. 42 at width 5 gives "00042", while 123456 gives six characters and throws; -1 pads to
    // "-0001", which fits the width, so negatives are rejected separately.
    std::string text = fmt::format("{:0{}d}", value, width);
    if (value < 0 || static_cast<int>(text.size()) != width)
        throw std::invalid_argument(
            fmt::format("{} {} does not fit in {} digits", field, value, width));
    return text;
}

}  // namespace

std::string ReaderCode(const BoxReading& box) {
    return Digits(box.productCode, 9, "product code") + Digits(box.preLabel, 10, "pre-label") +
           "R1R" + Digits(box.pieces, 2, "piece count") + "%";
}

std::string TorfresmaRecord(const BoxReading& box) {
    // Checked here because the reader code never looks at the weight.
    if (box.grams < 0)
        throw std::invalid_argument("negative weight");
    return ReaderCode(box) + std::to_string(box.grams) + "g";
}

std::string AsuanRecord(const BoxReading& box) {
    std::string record = TorfresmaRecord(box);
    if (record.size() > kAsuanDataItems)
        throw std::invalid_argument(
            fmt::format("record {} does not fit in {} data items", record, kAsuanDataItems));
    return record;
}

std::string AplipackMessage(const BoxReading& box) {
    const double kg = static_cast<double>(box.grams) / 1000.0;
    // Two decimals while they fit in five characters, then one.
    std::string weight = fmt::format("{:05.2f}", kg);
    // E.g. 12345 g is "12.35"; 123456 g gives "123.46", six characters, so it becomes "123.5";
    // 1000000 g is "1000.0" even with one decimal and throws.
    if (weight.size() != 5)
        weight = fmt::format("{:05.1f}", kg);
    if (box.grams < 0 || weight.size() != 5)
        throw std::invalid_argument(
            fmt::format("weight {} g does not fit in 5 characters", box.grams));
    return "xx" + Digits(box.preLabel, 7, "pre-label") + "x" +
           Digits(box.productCode, 6, "product code") + "R" + Digits(box.pieces, 2, "piece count") +
           "x" + weight;
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // One trailing carriage return is stripped so that "\r\n" and "\n" give the same text; a
        // last line with no line end is kept.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    if (in.bad())
        throw std::runtime_error("cannot read " + file.string());
    return lines;
}

}  // namespace pa::sim
