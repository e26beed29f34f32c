// An INI file in memory: [section] headers and key=value lines, read and written in their
// order, comments and blank lines kept; sections and keys are found regardless of case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pa {

class IniFile {
  public:
    // Lines before the first [section] belong to the section named "".
    static IniFile parse(std::string_view text);
    // A missing or unreadable file reads as an empty one.
    static IniFile load(const std::filesystem::path& path);

    std::string text() const;
    // Writes through a temporary file beside `path`, so a failed save leaves the old file whole.
    [[nodiscard]] bool save(const std::filesystem::path& path) const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string value(std::string_view section, std::string_view key,
                      std::string_view fallback) const;
    // The value read as an integer (decimal or $hex), `fallback` when missing or not a number.
    long long intValue(std::string_view section, std::string_view key, long long fallback) const;
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    bool hasSection(std::string_view section) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;  // named sections, in file order
    std::vector<std::string> keys(std::string_view section) const;
    // Every key, in file order, with its section and its line in text() (1-based).
    struct Entry {
        std::string section, key;
        int line;
    };
    std::vector<Entry> entries() const;
    void removeKey(std::string_view section, std::string_view key);
    void removeSection(std::string_view section);

  private:
    struct Line {
        std::string key;  // empty for comments, blank and unreadable lines
        std::string value;
        std::string raw;  // the line as read, written back unchanged while it is not set
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    const Section* find(std::string_view section) const;
    Section* find(std::string_view section);
    const Line* find(std::string_view section, std::string_view key) const;

    std::vector<Section> sections_{Section{}};
};

}  // namespace pa
