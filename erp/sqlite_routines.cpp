// The Oracle functions and the ERP's routines as SQL functions of an SQLite connection.
// Built twice: into the library, and into the loadable extension (PA_SQLITE_EXTENSION), where
// every SQLite call goes through the loading program's own SQLite.
#ifdef PA_SQLITE_EXTENSION
#include <sqlite3ext.h>
// Declares the API pointer that the extension's SQLITE_EXTENSION_INIT1 defines, so the SQLite
// calls in this file go through it.
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/datetime.h"
#include "erp/erp.h"
#include "erp/oracle_format.h"
#include "erp/routine_catalog.h"

namespace erp {

namespace {

// Deleters as types: in the extension the SQLite functions are macros over the loader's table.
struct Finalize {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
struct ValueFree {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, Finalize>;
using Val = std::unique_ptr<sqlite3_value, ValueFree>;

// The routines' own statements on one connection, each text prepared the first time it runs and
// kept until the connection closes.
class StatementCache {
    // The prepared statements of one SQL text; running stays true while a Run is using them.
    struct Entry {
        std::vector<Stmt> statements;
        bool running = false;
    };

  public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Finalizes every kept statement: sqlite3_close refuses a connection that still has any.
    void clear() { kept_.clear(); }

    // One run of the statements of `sql`, in order: the kept ones, or, while those are running
    // further up (a routine reached again from inside its own statement), new ones of this run
    // alone. Reset and unbound when the run ends.
    class Run {
      public:
        Run(StatementCache& cache, const std::string& sql) {
            // Entries are keyed by the full SQL text; `added` says the entry is new, so a failed
            // prepare does not leave an empty entry behind.
            auto [it, added] = cache.kept_.try_emplace(sql);
            // If the kept entry is already in use further up the call stack, this run prepares its
            // own copy in own_, which is finalized when the Run is destroyed.
            Entry* entry = it->second.running ? &own_ : &it->second;
            // Statements are prepared only the first time; on failure error_ is set and entry_
            // stays null, so ok() is false.
            if (entry->statements.empty() && !cache.prepare(sql, *entry, error_)) {
                if (added)
                    cache.kept_.erase(it);
                return;
            }
            entry->running = true;
            entry_ = entry;
        }
        // The reset and the cleared bindings let the next run start from the first step without
        // old values.
        ~Run() {
            if (!entry_)
                return;
            for (const auto& st : entry_->statements) {
                sqlite3_reset(st.get());
                sqlite3_clear_bindings(st.get());
            }
            entry_->running = false;
        }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        bool ok() const { return entry_ != nullptr; }
        const std::string& error() const { return error_; }  // why it did not prepare
        // Valid only when ok() is true.
        const std::vector<Stmt>& statements() const { return entry_->statements; }

      private:
        Entry own_;
        Entry* entry_ = nullptr;
        std::string error_;
    };

  private:
    // Walks the text statement by statement through `tail`. PERSISTENT tells SQLite the statements
    // will be reused many times. A failure discards the statements already prepared, so only a
    // complete list is ever kept.
    bool prepare(const std::string& sql, Entry& entry, std::string& error) {
        const char* tail = sql.c_str();
        while (tail && *tail) {
            sqlite3_stmt* raw = nullptr;
            if (sqlite3_prepare_v3(db_, tail, -1, SQLITE_PREPARE_PERSISTENT, &raw, &tail) !=
                SQLITE_OK) {
                error = sqlite3_errmsg(db_);
                entry.statements.clear();
                return false;
            }
            if (raw)  // null for blanks or comments after the last statement
                entry.statements.emplace_back(raw);
        }
        return true;
    }

    sqlite3* db_;
    std::unordered_map<std::string, Entry> kept_;  // nodes stay put while others are added
};

// What the ERP keeps per database session.
struct SessionState {
    explicit SessionState(sqlite3* db, std::string u) : user(std::move(u)), statements(db) {}

    std::string user;
    std::optional<double> empresa;  // set by ornix.pkg_ornix.set_empresa
    // ornix_pcp.pkg_lote_entrada's package variables
    double cancelandoImpressao = 0;
    std::optional<std::string> motivoNaoImpressao;
    StatementCache statements;
};

// What a routine of sql/routines.sql is registered with: its text and its session.
struct SessionRoutine {
    // Every function registered on a connection shares one SessionState, so they all see the same
    // session values and statement cache.
    std::shared_ptr<SessionState> state;
    const SqlRoutine* routine;
};

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

// ---- values ----------------------------------------------------------------------------------

bool IsNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

std::string_view Text(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // The view points into SQLite's buffer for the value; a NULL gives an empty view.
    return p ? std::string_view(p, sqlite3_value_bytes(v)) : std::string_view{};
}

// The value as a number, the way Oracle converts a text implicitly; nullopt when it is no number.
std::optional<double> Number(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return sqlite3_value_double(v);
        case SQLITE_TEXT:
            // Example: " 12.5 " gives 12.5, and "abc" gives nullopt.
            return ParseOracleNumber(Text(v));
        default:
            return std::nullopt;
    }
}

bool IsNumeric(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

void ResultNumber(sqlite3_context* ctx, double d) {
    // Whole values below 9e15 are returned as INTEGER, so 3.0 comes back as 3, while 2.5 stays
    // REAL.
    if (std::floor(d) == d && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Oracle keeps no empty texts: '' is NULL.
void ResultOracleText(sqlite3_context* ctx, const std::string& s) {
    if (s.empty())
        sqlite3_result_null(ctx);
    else
        ResultText(ctx, s);
}

void ResultError(sqlite3_context* ctx, const std::string& message) {
    sqlite3_result_error(ctx, message.data(), static_cast<int>(message.size()));
}

// A number argument, or an Oracle error when the text is no number.
std::optional<double> RequireNumber(sqlite3_context* ctx, sqlite3_value* v) {
    auto n = Number(v);
    if (!n)
        ResultError(ctx, "ORA-01722: número inválido: '" + std::string(Text(v)) + "'");
    return n;
}

// A date argument: a number of days, or a text the session reads as a date.
std::optional<double> RequireDate(sqlite3_context* ctx, sqlite3_value* v) {
    // A stored number is taken as a count of days as it is; only a text is parsed.
    if (IsNumeric(v))
        return sqlite3_value_double(v);
    auto d = ParseOracleDate(Text(v));
    if (!d)
        ResultError(ctx, "ORA-01843: data inválida: '" + std::string(Text(v)) + "'");
    return d;
}

// ---- UTF-8 text by characters ----------------------------------------------------------------

std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length. An invalid lead byte or a stray continuation
        // byte counts as one character of its own value. Example: 0xC3 0xA9 gives (0x03 << 6) |
        // 0x29 = 0xE9, "é".
        const int n = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 1;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out += cp;
        // A sequence cut short at the end moves i past the size, and the loop condition then
        // stops.
        i += n;
    }
    return out;
}

std::string Encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Latin letters with their accents, as Portuguese and Spanish texts hold them.
char32_t ToUpper(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // Latin-1 lower-case letters 0xE0–0xFE, except 0xF7 (÷), move down by 32 to their capitals.
    // Example: é 0xE9 becomes É 0xC9.
    if (c >= 0xe0 && c <= 0xfe && c != 0xf7)
        return c - 32;
    return c;
}

char32_t ToLower(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xc0 && c <= 0xde && c != 0xd7)
        return c + 32;
    return c;
}

// ---- Oracle functions ------------------------------------------------------------------------

void Nvl(sqlite3_context* ctx, int, sqlite3_value** a) {
    sqlite3_result_value(ctx, IsNull(a[0]) ? a[1] : a[0]);
}

void Nvl2(sqlite3_context* ctx, int, sqlite3_value** a) {
    sqlite3_result_value(ctx, IsNull(a[0]) ? a[2] : a[1]);
}

// Oracle's comparison of two values: numbers by value when both are numbers, else as texts.
int Compare(sqlite3_value* x, sqlite3_value* y) {
    // Numbers compare by value only when both sides convert. Example: 10 against '9' gives 1 by
    // value, while '10' against '9', both texts, gives −1 byte by byte.
    if (IsNumeric(x) || IsNumeric(y)) {
        const auto a = Number(x), b = Number(y);
        if (a && b)
            return *a < *b ? -1 : *a > *b ? 1 : 0;
    }
    return Text(x).compare(Text(y));
}

void Decode(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (argc < 3)
        return ResultError(ctx, "ORA-00938: argumentos insuficientes para DECODE");
    for (int i = 1; i + 1 < argc; i += 2) {
        // Unlike =, DECODE treats NULL as equal to NULL.
        const bool match =
            IsNull(a[0]) || IsNull(a[i]) ? IsNull(a[0]) && IsNull(a[i]) : Compare(a[0], a[i]) == 0;
        if (match)
            return sqlite3_result_value(ctx, a[i + 1]);
    }
    // An even count means a default follows the pairs: decode(x, 1, 'a', 'b') gives 'b' when x is
    // not 1.
    if (argc % 2 == 0)
        return sqlite3_result_value(ctx, a[argc - 1]);
    sqlite3_result_null(ctx);
}

void Trunc(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (IsNull(a[0]) || (argc > 1 && IsNull(a[1])))
        return sqlite3_result_null(ctx);
    // A second argument that is not a number is a date format: trunc(d, 'MM') truncates a date,
    // while trunc(x, '2') truncates a number to 2 places.
    if (argc > 1 && !IsNumeric(a[1]) && !Number(a[1])) {
        const auto d = RequireDate(ctx, a[0]);
        if (!d)
            return;
        const auto t = TruncOracleDate(*d, Text(a[1]));
        if (!t)
            return ResultError(ctx, "ORA-01898: formato de data inválido para TRUNC");
        // A truncated date is always returned as REAL, even when it is a whole day.
        return sqlite3_result_double(ctx, *t);
    }
    const auto v = RequireNumber(ctx, a[0]);
    if (!v)
        return;
    // The guard above ensures Number(a[1]) has a value here; the cast drops any fraction of the
    // places.
    const int decimals = argc > 1 ? static_cast<int>(*Number(a[1])) : 0;
    ResultNumber(ctx, TruncNumber(*v, decimals));
}

void Round(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (IsNull(a[0]) || (argc > 1 && IsNull(a[1])))
        return sqlite3_result_null(ctx);
    const auto v = RequireNumber(ctx, a[0]);
    if (!v)
        return;
    int decimals = 0;
    if (argc > 1) {
        const auto d = RequireNumber(ctx, a[1]);
        if (!d)
            return;
        decimals = static_cast<int>(*d);
    }
    ResultNumber(ctx, RoundNumber(*v, decimals));
}

void Mod(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0]) || IsNull(a[1]))
        return sqlite3_result_null(ctx);
    const auto x = RequireNumber(ctx, a[0]);
    if (!x)
        return;
    const auto y = RequireNumber(ctx, a[1]);
    if (!y)
        return;
    // MOD(x, 0) is x, as in Oracle; fmod takes the sign of x, so MOD(-7, 3) is -1.
    ResultNumber(ctx, *y == 0 ? *x : std::fmod(*x, *y));
}

void ToChar(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (IsNull(a[0]))
        return sqlite3_result_null(ctx);
    // Without a mask a number becomes its shortest text, and any other value is returned
    // unchanged.
    if (argc == 1 || IsNull(a[1])) {
        if (!IsNumeric(a[0]))
            return sqlite3_result_value(ctx, a[0]);
        return ResultText(ctx, OracleNumberText(sqlite3_value_double(a[0])));
    }
    const std::string_view mask = Text(a[1]);
    // The mask alone decides between a date and a number format.
    if (IsDateMask(mask)) {
        const auto d = RequireDate(ctx, a[0]);
        if (d)
            ResultText(ctx, FormatOracleDate(*d, mask));
        return;
    }
    const auto v = RequireNumber(ctx, a[0]);
    if (v)
        ResultText(ctx, FormatOracleNumber(*v, mask));
}

void ToDate(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (IsNull(a[0]) || (argc > 1 && IsNull(a[1])))
        return sqlite3_result_null(ctx);
    if (argc == 1) {
        const auto d = RequireDate(ctx, a[0]);
        if (d)
            sqlite3_result_double(ctx, *d);
        return;
    }
    // With a mask, the first argument is always read as text.
    const auto d = ParseOracleDate(Text(a[0]), Text(a[1]));
    if (!d)
        return ResultError(ctx, "ORA-01843: data inválida: '" + std::string(Text(a[0])) + "'");
    sqlite3_result_double(ctx, *d);
}

void ToNumber(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0]))
        return sqlite3_result_null(ctx);
    if (IsNumeric(a[0]))
        return sqlite3_result_value(ctx, a[0]);
    // Blank or empty text is NULL, as Oracle's '' is.
    if (Text(a[0]).find_first_not_of(' ') == std::string_view::npos)
        return sqlite3_result_null(ctx);
    const auto v = RequireNumber(ctx, a[0]);
    if (v)
        ResultNumber(ctx, *v);
}

template <bool Left>
void Pad(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (IsNull(a[0]) || IsNull(a[1]) || (argc > 2 && IsNull(a[2])))
        return sqlite3_result_null(ctx);
    const auto n = RequireNumber(ctx, a[1]);
    if (!n)
        return;
    // The width's fraction is dropped. A non-positive width or an empty pad gives NULL, and a
    // longer text is cut to width characters. The pad repeats: lpad('7', 4, 'ab') is "aba7".
    const auto width = static_cast<long>(*n);
    const std::u32string s = Decode(Text(a[0]));
    const std::u32string pad = argc > 2 ? Decode(Text(a[2])) : U" ";
    if (width <= 0 || pad.empty())
        return sqlite3_result_null(ctx);
    if (static_cast<long>(s.size()) >= width)
        return ResultText(ctx, Encode(s.substr(0, width)));
    std::u32string fill;
    while (static_cast<long>(fill.size() + s.size()) < width)
        fill += pad[fill.size() % pad.size()];
    ResultText(ctx, Encode(Left ? fill + s : s + fill));
}

// SUBSTR by characters: position 0 counts as 1, a negative one counts from the end.
void Substr(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (IsNull(a[0]) || IsNull(a[1]) || (argc > 2 && IsNull(a[2])))
        return sqlite3_result_null(ctx);
    const std::u32string s = Decode(Text(a[0]));
    const auto start = RequireNumber(ctx, a[1]);
    if (!start)
        return;
    long pos = static_cast<long>(*start);
    const long size = static_cast<long>(s.size());
    // Example: substr('abcde', -2) sets pos to 5 − 2 + 1 = 4, which gives "de".
    if (pos == 0)
        pos = 1;
    if (pos < 0)
        pos = size + pos + 1;
    if (pos < 1 || pos > size)
        return sqlite3_result_null(ctx);
    // By default the result runs to the end. A length below 1 gives NULL, and an empty result is
    // returned as NULL too.
    long len = size - pos + 1;
    if (argc > 2) {
        const auto l = RequireNumber(ctx, a[2]);
        if (!l)
            return;
        if (*l < 1)
            return sqlite3_result_null(ctx);
        len = std::min(len, static_cast<long>(*l));
    }
    ResultOracleText(ctx, Encode(s.substr(pos - 1, len)));
}

// INSTR(text, sought, start[, nth]) by characters; a negative start searches backwards.
void Instr(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    for (int i = 0; i < argc; ++i)
        if (IsNull(a[i]))
            return sqlite3_result_null(ctx);
    const std::u32string s = Decode(Text(a[0]));
    const std::u32string sought = Decode(Text(a[1]));
    const auto start = RequireNumber(ctx, a[2]);
    if (!start)
        return;
    long nth = 1;
    if (argc > 3) {
        const auto n = RequireNumber(ctx, a[3]);
        if (!n)
            return;
        nth = static_cast<long>(*n);
    }
    // A start of 0, an nth below 1 or an empty search text gives 0.
    if (*start == 0 || nth < 1 || sought.empty())
        return sqlite3_result_int(ctx, 0);
    const long size = static_cast<long>(s.size());
    if (*start > 0) {
        size_t from = static_cast<size_t>(*start) - 1;
        for (long found = 0; from <= s.size();) {
            const auto at = s.find(sought, from);
            if (at == std::u32string::npos)
                break;
            if (++found == nth)
                return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(at + 1));
            // Searching again from one past the match counts overlaps: instr('aaa', 'aa', 1, 2) is
            // 2.
            from = at + 1;
        }
        return sqlite3_result_int(ctx, 0);
    }
    // Start −1 searches from the last character: rfind finds a match that begins at or before
    // `from`, so instr('abcabc', 'b', -1) is 5.
    long from = size + static_cast<long>(*start);
    for (long found = 0; from >= 0;) {
        const auto at = s.rfind(sought, static_cast<size_t>(from));
        if (at == std::u32string::npos)
            break;
        if (++found == nth)
            return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(at + 1));
        // At a match in position 0, `from` becomes −1 and the loop ends.
        from = static_cast<long>(at) - 1;
    }
    sqlite3_result_int(ctx, 0);
}

template <char32_t (*Map)(char32_t)>
void ChangeCase(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0]))
        return sqlite3_result_null(ctx);
    std::u32string s = Decode(Text(a[0]));
    for (auto& c : s)
        c = Map(c);
    ResultText(ctx, Encode(s));
}

// GREATEST / LEAST: NULL when any argument is NULL.
template <int Sign>
void Extreme(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    if (argc == 0)
        return sqlite3_result_null(ctx);
    int best = 0;
    for (int i = 0; i < argc; ++i) {
        if (IsNull(a[i]))
            return sqlite3_result_null(ctx);
        // Only a strictly greater value replaces the best, so the first of equal values wins; Sign
        // −1 turns this into LEAST.
        if (i > 0 && Compare(a[i], a[best]) * Sign > 0)
            best = i;
    }
    sqlite3_result_value(ctx, a[best]);
}

void Sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    // Milliseconds are dropped, so SYSDATE holds whole seconds.
    pa::DateParts p = pa::DecodeDateTime(pa::Now());
    p.msec = 0;
    sqlite3_result_double(ctx, pa::EncodeDateTime(p));
}

// The text written into a DATE column, converted as Oracle converts it (NUMBER columns: TO_NUMBER).
void ImplicitDate(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0]) || IsNumeric(a[0]))
        return sqlite3_result_value(ctx, a[0]);
    if (Text(a[0]).find_first_not_of(' ') == std::string_view::npos)
        return sqlite3_result_null(ctx);
    const auto d = RequireDate(ctx, a[0]);
    if (d)
        sqlite3_result_double(ctx, *d);
}

// The schema of a sequence's name ('schema.sequence', any case), when it is one of the ERP's.
std::optional<std::string> SchemaOfSequence(std::string_view name) {
    const auto dot = name.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    std::string schema(name.substr(0, dot));
    // The schema is compared in lower case against kSchemas, so 'ORNIX.SEQ' finds the schema
    // "ornix".
    for (auto& c : schema)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* s : kSchemas)
        if (schema == s)
            return schema;
    return std::nullopt;
}

// ---- session routines ------------------------------------------------------------------------

SessionState& State(sqlite3_context* ctx) {
    // The user data is the heap shared_ptr that DefineWithState stores, so this fits only
    // functions registered that way.
    return **static_cast<std::shared_ptr<SessionState>*>(sqlite3_user_data(ctx));
}

// nextval('schema.sequence'): the sequence's next value, from the table `sequencia` in the
// schema's own file, so that a key and the row it keys commit together.
void Nextval(sqlite3_context* ctx, int, sqlite3_value** a) {
    const auto schema = SchemaOfSequence(Text(a[0]));
    if (!schema)
        return ResultError(ctx, "ORA-02289: sequência " + std::string(Text(a[0])) + " não existe");
    // The text differs per schema, so each schema's UPDATE is cached apart. lower() here is the
    // ERP's own, registered above, and the whole 'schema.sequence' text is matched against nome.
    StatementCache::Run run(State(ctx).statements,
                            "UPDATE " + *schema +
                                ".sequencia SET ultimo_valor = ultimo_valor + incremento "
                                "WHERE nome = lower(?1) RETURNING ultimo_valor");
    if (!run.ok())
        return ResultError(ctx, run.error());
    sqlite3_stmt* st = run.statements().front().get();
    sqlite3_bind_value(st, 1, a[0]);
    const int rc = sqlite3_step(st);
    // A row means the sequence was found and this is its new value; SQLITE_DONE means no row
    // matched.
    if (rc == SQLITE_ROW)
        return ResultNumber(ctx, sqlite3_column_double(st, 0));
    if (rc == SQLITE_DONE)
        return ResultError(ctx, "ORA-02289: sequência " + std::string(Text(a[0])) + " não existe");
    ResultError(ctx, sqlite3_errmsg(sqlite3_context_db_handle(ctx)));
}

void OraUser(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultText(ctx, State(ctx).user);
}

void SetEmpresa(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) {
        // Clearing it makes GetEmpresa fall back to the configured default.
        State(ctx).empresa.reset();
        return sqlite3_result_null(ctx);
    }
    const auto v = RequireNumber(ctx, a[0]);
    if (!v)
        return;
    State(ctx).empresa = *v;
    sqlite3_result_null(ctx);
}

// The session's company, else the configured default company.
void GetEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
    if (const auto e = State(ctx).empresa)
        return ResultNumber(ctx, *e);
    StatementCache::Run run(State(ctx).statements,
                            "SELECT codigo_empresa_padrao FROM ornix.config_ornix");
    if (!run.ok())
        return ResultError(ctx, run.error());
    sqlite3_stmt* st = run.statements().front().get();
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        return sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
    if (rc == SQLITE_DONE)
        return sqlite3_result_null(ctx);
    ResultError(ctx, sqlite3_errmsg(sqlite3_context_db_handle(ctx)));
}

// ornix_pcp.pkg_lote_entrada.v_cancelando_impressao and v_motivo_nao_impressao: state of the
// connection, read by the ERP's trigger on lote_entrada while a box is deleted.
void SetCancelandoImpressao(sqlite3_context* ctx, int, sqlite3_value** a) {
    const auto v = IsNull(a[0]) ? std::optional<double>(0) : RequireNumber(ctx, a[0]);
    if (!v)
        return;
    State(ctx).cancelandoImpressao = *v;
    sqlite3_result_null(ctx);
}

void GetCancelandoImpressao(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultNumber(ctx, State(ctx).cancelandoImpressao);
}

void SetMotivoNaoImpressao(sqlite3_context* ctx, int, sqlite3_value** a) {
    auto& motivo = State(ctx).motivoNaoImpressao;
    if (IsNull(a[0]))
        motivo.reset();
    else
        motivo = std::string(Text(a[0]));
    sqlite3_result_null(ctx);
}

void GetMotivoNaoImpressao(sqlite3_context* ctx, int, sqlite3_value**) {
    // An empty stored reason reads back as NULL.
    if (const auto& motivo = State(ctx).motivoNaoImpressao)
        return ResultOracleText(ctx, *motivo);
    sqlite3_result_null(ctx);
}

// Date and number formats are fixed on SQLite: nothing to set for the session.
void SetNlsParameters(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_null(ctx);
}

// An SQLite ERP's scratch tables are plain tables, not kept per session: no key to fix.
void FixarSessao(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_null(ctx);
}

// An SQLite ERP has one writer, so the separation lots of a date are already chosen one station
// at a time: nothing to lock.
void BloquearDataLote(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_null(ctx);
}

// ---- routines of sql/routines.sql ------------------------------------------------------------

void RunSqlRoutine(sqlite3_context* ctx, int argc, sqlite3_value** a) {
    const auto& [state, routine] = *static_cast<const SessionRoutine*>(sqlite3_user_data(ctx));
    const SqlRoutine& r = *routine;
    sqlite3* db = sqlite3_context_db_handle(ctx);
    // A routine reached again from inside its own body gets fresh statements from the Run.
    StatementCache::Run run(state->statements, r.sqliteBody);
    if (!run.ok())
        return ResultError(ctx, r.name + ": " + run.error());
    Val result;
    for (const auto& st : run.statements()) {
        sqlite3_stmt* raw = st.get();
        // $1…$argc are bound by name; a statement that does not use a parameter skips it.
        for (int i = 0; i < argc; ++i) {
            const std::string name = "$" + std::to_string(i + 1);
            if (const int idx = sqlite3_bind_parameter_index(raw, name.c_str()); idx > 0)
                sqlite3_bind_value(raw, idx, a[i]);
        }
        // The result is cleared for each statement, so it is the first column of the first row of
        // the last statement. If that statement returns no row, the result is NULL.
        result.reset();
        int rc = sqlite3_step(raw);
        if (rc == SQLITE_ROW && sqlite3_column_count(raw) > 0)
            result.reset(sqlite3_value_dup(sqlite3_column_value(raw, 0)));
        // The remaining rows are stepped through so that each statement runs to completion.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(raw);
        if (rc != SQLITE_DONE)
            return ResultError(ctx, sqlite3_errmsg(db));
    }
    // A procedure (returns "void") always returns NULL.
    if (result && !r.isProcedure())
        sqlite3_result_value(ctx, result.get());
    else
        sqlite3_result_null(ctx);
}

// ---- registration ----------------------------------------------------------------------------

void Check(sqlite3* db, int rc, const char* name) {
    if (rc != SQLITE_OK)
        throw std::runtime_error(std::string("cannot register ") + name + ": " +
                                 sqlite3_errmsg(db));
}

void Define(sqlite3* db, const char* name, int nArg, Fn fn, bool deterministic = true) {
    // DETERMINISTIC lets SQLite treat equal arguments as giving equal results; the functions that
    // read session state are registered without it.
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    Check(db,
          sqlite3_create_function_v2(db, name, nArg, flags, nullptr, fn, nullptr, nullptr, nullptr),
          name);
}

void DefineWithState(sqlite3* db, const char* name, int nArg, Fn fn,
                     const std::shared_ptr<SessionState>& state) {
    // Each function gets its own heap copy of the shared_ptr, freed by the destroy callback, so
    // SessionState lives as long as any of these functions does.
    auto* holder = new std::shared_ptr<SessionState>(state);
    Check(db,
          sqlite3_create_function_v2(
              db, name, nArg, SQLITE_UTF8, holder, fn, nullptr, nullptr,
              [](void* p) { delete static_cast<std::shared_ptr<SessionState>*>(p); }),
          name);
}

}  // namespace

void RegisterSqliteRoutines(sqlite3* db, const std::string& user) {
    Define(db, "nvl", 2, Nvl);
    Define(db, "nvl2", 3, Nvl2);
    Define(db, "decode", -1, Decode);
    // SQLite tells functions apart by name and argument count, so each variant is registered on
    // its own: substr with 2 and 3 arguments, trunc with 1 and 2.
    for (int n : {1, 2}) {
        Define(db, "trunc", n, Trunc);
        Define(db, "round", n, Round);
        Define(db, "to_char", n, ToChar);
        Define(db, "to_date", n, ToDate);
        Define(db, "to_number", n, ToNumber);
        Define(db, "substr", n + 1, Substr);
        Define(db, "lpad", n + 1, Pad<true>);
        Define(db, "rpad", n + 1, Pad<false>);
    }
    for (int n : {3, 4})
        Define(db, "instr", n, Instr);
    Define(db, "mod", 2, Mod);
    // These replace SQLite's built-in upper and lower, which change only ASCII letters, with
    // versions that also map the accented letters above.
    Define(db, "upper", 1, ChangeCase<ToUpper>);
    Define(db, "lower", 1, ChangeCase<ToLower>);
    Define(db, "greatest", -1, Extreme<1>);
    Define(db, "least", -1, Extreme<-1>);
    Define(db, "sysdate", 0, Sysdate, false);
    Define(db, "ora_data_implicita", 1, ImplicitDate);
    // Text written into NUMBER columns converts the way TO_NUMBER does.
    Define(db, "ora_numero_implicito", 1, ToNumber);

    // The kept statements go first when the connection closes (the close is refused while a
    // connection has statements). The connection's one trace hook: a program that sets its own
    // keeps them until it finalizes them itself.
    auto state = std::make_shared<SessionState>(db, user);
    DefineWithState(db, "nextval", 1, Nextval, state);
    // The hook receives the raw pointer; the functions registered with `state` keep the object
    // alive behind it.
    sqlite3_trace_v2(
        db, SQLITE_TRACE_CLOSE,
        [](unsigned, void* s, void*, void*) {
            static_cast<SessionState*>(s)->statements.clear();
            return 0;
        },
        state.get());
    DefineWithState(db, "ora_user", 0, OraUser, state);
    DefineWithState(db, "ornix__pkg_ornix__set_empresa", 1, SetEmpresa, state);
    DefineWithState(db, "ornix__pkg_ornix__get_empresa", 0, GetEmpresa, state);
    DefineWithState(db, "ornix_pcp__pkg_lote_entrada__set_cancelando_impressao", 1,
                    SetCancelandoImpressao, state);
    DefineWithState(db, "ornix_pcp__pkg_lote_entrada__get_cancelando_impressao", 0,
                    GetCancelandoImpressao, state);
    DefineWithState(db, "ornix_pcp__pkg_lote_entrada__set_motivo_nao_impressao", 1,
                    SetMotivoNaoImpressao, state);
    DefineWithState(db, "ornix_pcp__pkg_lote_entrada__get_motivo_nao_impressao", 0,
                    GetMotivoNaoImpressao, state);
    Define(db, "ornix__set_nls_parameters", 0, SetNlsParameters, false);
    Define(db, "ornix__fixar_sessao", 0, FixarSessao, false);
    Define(db, "ornix_pcp__pkg_lote_separacao__bloquear_data", 1, BloquearDataLote, false);

    // Each catalog routine is registered under its sqliteName with one argument per argType;
    // SessionRoutine points into the static catalog, which outlives the connection.
    for (const auto& r : SqlRoutines()) {
        const std::string name = r.sqliteName();
        Check(db,
              sqlite3_create_function_v2(db, name.c_str(), static_cast<int>(r.argTypes.size()),
                                         SQLITE_UTF8, new SessionRoutine{state, &r}, RunSqlRoutine,
                                         nullptr, nullptr,
                                         [](void* p) { delete static_cast<SessionRoutine*>(p); }),
              name.c_str());
    }
}

}  // namespace erp
