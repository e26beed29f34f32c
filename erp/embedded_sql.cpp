/*
 * Looks up the scripts compiled into the library by name, and turns all of them into one version
 * string, so that editing any script's name or text gives a different digest.
 */
#include "erp/embedded_sql.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "erp/erp.h"

namespace erp {

std::string_view Script(std::string_view name) {
    for (const auto& s : EmbeddedScripts())
        if (s.name == name)
            return s.text;
    throw std::logic_error("script not embedded: " + std::string(name));
}

std::string SchemaVersion() {
    // FNV-1a over every script's name and text: stable across processes and builds.
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::string_view s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        // A fixed byte after each string keeps boundaries apart, so the strings "ab","c" and
        // "a","bc" feed different byte sequences into the hash.
        h ^= 0xff;
        h *= 1099511628211ull;
    };
    for (const auto& s : EmbeddedScripts()) {
        mix(s.name);
        mix(s.text);
    }
    char out[17];
    // Sixteen zero-padded hex digits; out holds them plus the terminator.
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

}  // namespace erp
