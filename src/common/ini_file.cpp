/*
 * Keeps an INI text as sections of lines, each line holding its raw text plus a key and value when
 * it reads as an entry; text() writes the raw lines back in order, so comments, blank lines and
 * untouched entries survive edits. Section 0 is unnamed and holds what precedes the first header,
 * so it gets no header line, and sections() and removeSection skip it. All lookups go through
 * find, which ignores ASCII case; setValue rebuilds the raw text only of the line it changes.
 */
#include "common/ini_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "common/number_text.h"
#include "common/text_encoding.h"

namespace pa {
namespace {

constexpr std::string_view kBlanks = " \t\r";

bool IsBlank(char c) {
    return kBlanks.find(c) != std::string_view::npos;
}

std::string_view TrimBlanks(std::string_view s) {
    return TrimChars(s, kBlanks);
}

// Case folding covers ASCII letters only; other bytes, including multi-byte UTF-8, must match
// exactly.
bool SameText(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool Quoted(std::string_view v) {
    return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

// A line break inside a name or value would start a new line of the file.
std::string OneLine(std::string_view s) {
    std::string out(s);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return out;
}

// Values with blanks at either end, or already in quotes, are written in quotes so that they
// read back the same.
std::string EntryText(std::string_view key, std::string_view value) {
    std::string text(key);
    text += '=';
    // Example: " a" is written key=" a", and "x" with its quotes is written key=""x""; parse
    // trims, then strips one pair of quotes, giving each back as it was. An empty value is written
    // as key=.
    if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || Quoted(value))) {
        text += '"';
        text += value;
        text += '"';
    } else {
        text += value;
    }
    return text;
}

}  // namespace

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    while (!text.empty()) {
        // Splits on '\n' only; a text ending in a newline yields no trailing empty line, and a
        // final line without one is still read.
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);

        const std::string_view line = TrimBlanks(raw);
        // A header is any trimmed line starting with '[' that contains ']'; text() rebuilds it as
        // [name], so anything after the first ']' is not written back.
        if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string_view::npos) {
            ini.sections_.push_back(
                Section{std::string(TrimBlanks(line.substr(1, line.find(']') - 1))), {}});
            continue;
        }
        Line entry{{}, {}, std::string(raw)};
        const size_t eq = line.find('=');
        // Lines starting with ';' or '#', lines without '=', and lines whose key trims to nothing
        // keep an empty key, which every lookup skips.
        if (!line.empty() && line.front() != ';' && line.front() != '#' &&
            eq != std::string_view::npos) {
            entry.key = TrimBlanks(line.substr(0, eq));
            std::string_view value = TrimBlanks(line.substr(eq + 1));
            if (Quoted(value))
                value = value.substr(1, value.size() - 2);
            entry.value = value;
        }
        ini.sections_.back().lines.push_back(std::move(entry));
    }
    return ini;
}

IniFile IniFile::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return IniFile{};
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

std::string IniFile::text() const {
    std::string out;
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0)
            out += '[' + sections_[i].name + "]\n";
        for (const Line& line : sections_[i].lines)
            out += line.raw + '\n';
    }
    return out;
}

bool IniFile::save(const std::filesystem::path& path) const {
    // The temporary sits beside the target, and the target is touched only by the final rename.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text();
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec)
        std::filesystem::remove(temporary, ec);
    return !ec;
}

std::vector<IniFile::Entry> IniFile::entries() const {
    std::vector<Entry> out;
    int number = 0;
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0)
            ++number;  // the [section] line
        for (const Line& line : sections_[i].lines) {
            ++number;
            if (!line.key.empty())
                out.push_back({sections_[i].name, line.key, number});
        }
    }
    return out;
}

const IniFile::Section* IniFile::find(std::string_view section) const {
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [&](const Section& s) { return SameText(s.name, section); });
    return it == sections_.end() ? nullptr : &*it;
}

IniFile::Section* IniFile::find(std::string_view section) {
    return const_cast<Section*>(std::as_const(*this).find(section));
}

const IniFile::Line* IniFile::find(std::string_view section, std::string_view key) const {
    const Section* s = find(section);
    // An empty key would match every comment and blank line, so it matches none. With duplicate
    // keys, the first in the section wins.
    if (!s || key.empty())
        return nullptr;
    auto it = std::find_if(s->lines.begin(), s->lines.end(),
                           [&](const Line& l) { return SameText(l.key, key); });
    return it == s->lines.end() ? nullptr : &*it;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    if (const Line* line = find(section, key))
        return line->value;
    return std::nullopt;
}

std::string IniFile::value(std::string_view section, std::string_view key,
                           std::string_view fallback) const {
    return value(section, key).value_or(std::string(fallback));
}

long long IniFile::intValue(std::string_view section, std::string_view key,
                            long long fallback) const {
    if (auto text = value(section, key))
        if (auto number = TryStrToInt(*text))
            return *number;
    return fallback;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    // CR and LF become spaces so that each entry, and any new header, stays on one line of text().
    const std::string sectionName = OneLine(section), name = OneLine(key), text = OneLine(value);
    if (name.empty())
        return;
    Section* s = find(sectionName);
    // A new section goes at the end; a blank line is added to the section before it, unless that
    // section is empty or already ends blank, to set the new header apart.
    if (!s) {
        auto& last = sections_.back().lines;
        if (!last.empty() && !TrimBlanks(last.back().raw).empty())
            last.push_back(Line{});
        s = &sections_.emplace_back(Section{sectionName, {}});
    }
    auto same = std::find_if(s->lines.begin(), s->lines.end(),
                             [&](const Line& l) { return SameText(l.key, name); });
    // Only the first matching line is updated; its raw text is rebuilt from the key as spelled in
    // the file, so other formatting of that line is lost.
    if (same != s->lines.end()) {
        same->value = text;
        same->raw = EntryText(same->key, text);
        return;
    }
    // After the section's last entry (or its comments), so that blank lines and the comment
    // over the next section stay where they are.
    auto at = std::find_if(s->lines.rbegin(), s->lines.rend(),
                           [](const Line& l) { return !l.key.empty(); });
    if (at == s->lines.rend())
        at = std::find_if(s->lines.rbegin(), s->lines.rend(),
                          [](const Line& l) { return !TrimBlanks(l.raw).empty(); });
    // With no keyed line, inserts after the last non-blank line, else at the section's start.
    // Example: lines a=1, blank, ;next get the new entry after a=1, before the blank.
    s->lines.insert(at.base(), Line{name, text, EntryText(name, text)});
}

bool IniFile::hasSection(std::string_view section) const {
    return find(section) != nullptr;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    return find(section, key) != nullptr;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    for (size_t i = 1; i < sections_.size(); ++i)
        names.push_back(sections_[i].name);
    return names;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = find(section))
        for (const Line& line : s->lines)
            if (!line.key.empty())
                names.push_back(line.key);
    return names;
}

void IniFile::removeKey(std::string_view section, std::string_view key) {
    Section* s = find(section);
    // Every line with the key goes, duplicates included; an empty key is refused because it would
    // match comments and blank lines.
    if (s && !key.empty())
        std::erase_if(s->lines, [&](const Line& l) { return SameText(l.key, key); });
}

void IniFile::removeSection(std::string_view section) {
    auto first = sections_.begin() + 1;  // the lines before any header stay
    // Every named section that matches is removed with all its lines, comments and blank lines
    // included.
    sections_.erase(std::remove_if(first, sections_.end(),
                                   [&](const Section& s) { return SameText(s.name, section); }),
                    sections_.end());
}

}  // namespace pa
