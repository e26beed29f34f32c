/*
 * Translates the ERP's Oracle-dialect SQL into statements for SQLite or PostgreSQL. The text is
 * first split into tokens. A Renderer then writes them back one by one, using two per-token tables
 * worked out up front: Null placements for sort keys, and replacement words for row limits and row
 * locks. RenderSql handles SET ROLE itself and splits an anonymous BEGIN ... END block into
 * separate statements, turning bare calls into SELECTs. SqlCache keeps each text's rendering and
 * parameter names for the whole process, keyed by the exact text.
 */
#include "db/dialect.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "common/mutex.h"
#include "db/errors.h"

namespace pa::db {
namespace {

// Space covers whitespace and both comment forms, so keyword scans skip comments while the output
// still copies them verbatim.
enum class Tok { Space, String, QuotedIdent, Param, Ident, Dot, LParen, RParen, Semicolon, Other };

struct Token {
    Tok kind;
    std::string text;  // as written; for Param the name without ':'
};

bool isIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}
// Every byte at or above 0x80 counts as part of an identifier, so the bytes of a UTF-8 letter in a
// name stay inside one Ident token.
bool isAsciiUtf8Safe(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}
std::string lower(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Splits the text into tokens; literals, quoted identifiers and comments stay whole.
std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> out;
    size_t i = 0, n = sql.size();
    auto push = [&](Tok k, size_t from, size_t to) {
        out.push_back({k, std::string(sql.substr(from, to - from))});
    };
    while (i < n) {
        char c = sql[i];
        size_t start = i;
        if (std::isspace(static_cast<unsigned char>(c))) {
            while (i < n && std::isspace(static_cast<unsigned char>(sql[i])))
                ++i;
            push(Tok::Space, start, i);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // A line comment stops before its newline, which then becomes a separate Space token.
            while (i < n && sql[i] != '\n')
                ++i;
            push(Tok::Space, start, i);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            // An unclosed block comment swallows the rest of the text.
            i = end == std::string_view::npos ? n : end + 2;
            push(Tok::Space, start, i);
        } else if (c == '\'' || c == '"') {
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    // A doubled quote is an escaped quote, so 'it''s' stays one String token; an
                    // unterminated literal runs to the end of the text.
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == '\'' ? Tok::String : Tok::QuotedIdent, start, i);
        } else if (c == ':' && i + 1 < n && isIdentChar(sql[i + 1]) &&
                   (i == 0 || sql[i - 1] != ':')) {
            // Reached only when ':' is followed by an identifier character and not preceded by
            // another ':', so a PostgreSQL cast such as x::int yields no parameter.
            ++i;
            while (i < n && isIdentChar(sql[i]))
                ++i;
            out.push_back({Tok::Param, std::string(sql.substr(start + 1, i - start - 1))});
        } else if (isIdentStart(c) || isAsciiUtf8Safe(c)) {
            while (i < n && (isIdentChar(sql[i]) || isAsciiUtf8Safe(sql[i])))
                ++i;
            push(Tok::Ident, start, i);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Letters and dots stay in the number token, so "1.5" or "10e3" is one Other token
            // whose parts are never read as keywords or as a division.
            while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '.'))
                ++i;
            push(Tok::Other, start, i);
        } else {
            ++i;
            // Comma, '+', '/' and other punctuation are single-character Other tokens; later code
            // matches them by text.
            Tok k = c == '.'   ? Tok::Dot
                    : c == '(' ? Tok::LParen
                    : c == ')' ? Tok::RParen
                    : c == ';' ? Tok::Semicolon
                               : Tok::Other;
            push(k, start, i);
        }
    }
    return out;
}

bool isKeyword(const Token& t, std::string_view word) {
    // Only Ident tokens match, so words inside strings, quoted identifiers or comments are never
    // keywords; "order" matches "ORDER".
    return t.kind == Tok::Ident && upper(t.text) == word;
}

// Where SQLite must be told to put the Nulls of a sort key: the text to add after token k, or
// nullptr. Oracle (and PostgreSQL) sort Nulls last ascending and first descending; SQLite does the
// opposite. Every key of every ORDER BY in [from, to) (window and aggregate orderings and
// subqueries included) that does not place its Nulls itself gets Oracle's place for them.
std::vector<const char*> OracleNullOrdering(const std::vector<Token>& t, size_t from, size_t to) {
    // Holds one slot per token of the whole vector, so callers index it with absolute token
    // positions.
    std::vector<const char*> after(t.size(), nullptr);
    // One open ORDER BY per paren depth; last is the latest solid token of the key being read,
    // which is where the suffix goes.
    struct Clause {
        int depth;
        size_t last = std::string::npos;  // the current key's last token
        bool desc = false, nulls = false;
    };
    std::vector<Clause> open;
    auto endKey = [&](Clause& c) {
        if (c.last != std::string::npos && !c.nulls)
            after[c.last] = c.desc ? " NULLS FIRST" : " NULLS LAST";
        // Starts the next key of the same clause, keeping only its depth.
        c = Clause{c.depth};
    };
    auto endsClause = [](const Token& tk) {
        static const char* const kWords[] = {"LIMIT", "OFFSET",    "FETCH",  "FOR",
                                             "UNION", "INTERSECT", "EXCEPT", "MINUS",
                                             "ROWS",  "RANGE",     "GROUPS", "WINDOW"};
        if (tk.kind == Tok::Semicolon)
            return true;
        for (const char* w : kWords)
            if (isKeyword(tk, w))
                return true;
        return false;
    };
    int depth = 0;
    for (size_t i = from; i < to; ++i) {
        const Token& tk = t[i];
        if (tk.kind == Tok::Space)
            continue;
        // The depth drops before the stack check, so a window's ORDER BY inside OVER (...) ends at
        // its closing paren and gets its suffix after its last key.
        if (tk.kind == Tok::RParen) {
            --depth;
            while (!open.empty() && open.back().depth > depth) {
                endKey(open.back());
                open.pop_back();
            }
        }
        if (isKeyword(tk, "ORDER")) {
            size_t by = i + 1;
            while (by < to && t[by].kind == Tok::Space)
                ++by;
            if (by < to && isKeyword(t[by], "BY")) {
                // A second ORDER BY at the same depth closes the earlier one first.
                if (!open.empty() && open.back().depth == depth) {
                    endKey(open.back());
                    open.pop_back();
                }
                open.push_back(Clause{depth});
                i = by;
                continue;
            }
        }
        if (!open.empty() && open.back().depth == depth) {
            Clause& c = open.back();
            // Only a top-level comma separates keys; the comma in ORDER BY nvl(a, 0) sits one
            // level deeper and is ignored.
            if (tk.kind == Tok::Other && tk.text == ",") {
                endKey(c);
                continue;
            }
            if (endsClause(tk)) {
                endKey(c);
                open.pop_back();
            } else {
                // Every solid token of the key, including the ')' of a call, becomes the insertion
                // point. Thus "ORDER BY a DESC, b" becomes "a DESC NULLS FIRST, b NULLS LAST".
                c.last = i;
                // DESC is recomputed on each token, so it counts only when it is the key's last
                // word; an explicit NULLS anywhere in the key suppresses the suffix.
                c.desc = isKeyword(tk, "DESC");
                c.nulls = c.nulls || isKeyword(tk, "NULLS");
            }
        }
        // The depth rises after the checks, so an opening paren still belongs to the key at the
        // outer depth.
        if (tk.kind == Tok::LParen)
            ++depth;
    }
    // Clauses still open when the range ends, such as a trailing ORDER BY, get their suffixes
    // here.
    while (!open.empty()) {
        endKey(open.back());
        open.pop_back();
    }
    return after;
}

// The first token from i on that is not blank, or `to`.
size_t NextSolid(const std::vector<Token>& t, size_t i, size_t to) {
    while (i < to && t[i].kind == Tok::Space)
        ++i;
    return i;
}

// Per token in [from, to), the text that replaces it, or nullptr. The row limit Oracle (12c on)
// and PostgreSQL write as FETCH FIRST|NEXT n ROW|ROWS ONLY is SQLite's LIMIT n.
std::vector<const char*> RowLimitAsLimit(const std::vector<Token>& t, size_t from, size_t to) {
    std::vector<const char*> words(t.size(), nullptr);
    const auto solid = [&](size_t i) { return NextSolid(t, i, to); };
    for (size_t i = from; i < to; ++i) {
        if (!isKeyword(t[i], "FETCH"))
            continue;
        const size_t first = solid(i + 1);
        if (first >= to || !(isKeyword(t[first], "FIRST") || isKeyword(t[first], "NEXT")))
            continue;
        size_t rows = first + 1;
        // Skips the count expression between FIRST/NEXT and ROW/ROWS, whatever it contains.
        while (rows < to && !isKeyword(t[rows], "ROWS") && !isKeyword(t[rows], "ROW"))
            ++rows;
        const size_t only = solid(rows + 1);
        if (only >= to || !isKeyword(t[only], "ONLY"))
            continue;
        words[i] = "LIMIT";
        // Blanks FIRST/NEXT and the blanks after it. "FETCH FIRST 10 ROWS ONLY" then renders as
        // "LIMIT" + " " + "10" + " ", that is "LIMIT 10 ".
        for (size_t k = first; k < solid(first + 1); ++k)
            words[k] = "";
        for (size_t k = rows; k <= only; ++k)
            words[k] = "";
    }
    return words;
}

// The row lock of a SELECT (Oracle's and PostgreSQL's FOR UPDATE [NOWAIT]) is SQLite's write
// lock, which a transaction begun IMMEDIATE already holds: the clause goes, as `words` per token
// (RowLimitAsLimit's). FOR UPDATE OF, whose list is of columns in Oracle and of tables in
// PostgreSQL, and Oracle's WAIT n are refused.
void DropRowLock(const std::vector<Token>& t, size_t from, size_t to,
                 std::vector<const char*>& words) {
    const auto solid = [&](size_t i) { return NextSolid(t, i, to); };
    for (size_t i = from; i < to; ++i) {
        if (!isKeyword(t[i], "FOR"))
            continue;
        const size_t update = solid(i + 1);
        if (update >= to || !isKeyword(t[update], "UPDATE"))
            continue;
        size_t end = update + 1;
        const size_t next = solid(end);
        // NOWAIT is dropped with the clause; SQLite's lock does not wait row by row.
        if (next < to && isKeyword(t[next], "NOWAIT"))
            end = next + 1;
        else if (next < to && (isKeyword(t[next], "OF") || isKeyword(t[next], "WAIT")))
            throw DialectError("Construção Oracle não suportada: FOR UPDATE " +
                               upper(t[next].text));
        // Blanks FOR, UPDATE, the spaces between them and any NOWAIT.
        for (size_t k = i; k < end; ++k)
            words[k] = "";
    }
}

// Renders one statement's token range [from, to) for one backend. The Null placements and
// replacement words apply only on SQLite; on PostgreSQL both tables stay all null.
class Renderer {
  public:
    Renderer(const std::vector<Token>& toks, size_t from, size_t to, BackendKind backend)
        : t_(toks),
          from_(from),
          to_(to),
          backend_(backend),
          nulls_(backend == BackendKind::Sqlite ? OracleNullOrdering(toks, from, to)
                                                : std::vector<const char*>(toks.size())),
          words_(backend == BackendKind::Sqlite ? RowLimitAsLimit(toks, from, to)
                                                : std::vector<const char*>(toks.size())) {
        // On PostgreSQL the row lock is kept as written, so DropRowLock writes into a throwaway
        // table. Only its refusal of FOR UPDATE OF and WAIT still applies.
        std::vector<const char*> ignorados(toks.size());
        DropRowLock(toks, from, to, backend == BackendKind::Sqlite ? words_ : ignorados);
    }

    // Renders tokens [from, to); `asCall` makes the leading name a function call.
    RenderedStatement render(bool asCall) {
        RenderedStatement st;
        // Maps each upper-cased parameter name to its number, so a repeated name reuses it: ":a,
        // :b, :A" gives "$1, $2, $1" and params [A, B].
        std::unordered_map<std::string, size_t> index;
        size_t i = from_;
        bool first = true;
        while (i < to_) {
            const Token& tk = t_[i];
            const size_t at = i;
            // A replaced token's own text and kind are ignored; an empty replacement deletes it.
            if (words_[i]) {
                st.sql += words_[i];
                ++i;
                continue;
            }
            switch (tk.kind) {
                case Tok::Param: {
                    std::string name = upper(tk.text);
                    auto [it, added] = index.emplace(name, st.params.size() + 1);
                    if (added)
                        st.params.push_back(name);
                    st.sql += (backend_ == BackendKind::Postgres ? "$" : "?") +
                              std::to_string(it->second);
                    ++i;
                    break;
                }
                case Tok::Ident:
                    i = renderChain(i, st.sql, asCall && first);
                    break;
                case Tok::LParen:
                    // Matches only "(+)" written with no blanks, since it looks at the very next
                    // two tokens.
                    if (i + 2 < to_ && t_[i + 1].text == "+" && t_[i + 2].kind == Tok::RParen)
                        throw DialectError("Construção Oracle não suportada: junção externa (+)");
                    st.sql += tk.text;
                    ++i;
                    break;
                default:
                    // Oracle divides numbers exactly; both backends truncate the quotient of two
                    // integers (50 * 5 / 100 would be 2, not 2.5).
                    st.sql += tk.kind == Tok::Other && tk.text == "/" ? "* 1.0 /" : tk.text;
                    ++i;
            }
            // Blanks and comments before the leading name leave it eligible to become the forced
            // call.
            if (tk.kind != Tok::Space)
                first = false;
            // renderChain may consume several tokens, so suffixes are checked over every token
            // this step used, in order.
            for (size_t k = at; k < i; ++k)
                if (nulls_[k])
                    st.sql += nulls_[k];
        }
        return st;
    }

  private:
    size_t nextSolid(size_t i) const {
        while (i < to_ && t_[i].kind == Tok::Space)
            ++i;
        return i;
    }
    // Stops at from_, so the first token of the range has no predecessor and gets nullptr.
    const Token* prevSolid(size_t i) const {
        while (i > from_) {
            --i;
            if (t_[i].kind != Tok::Space)
                return &t_[i];
        }
        return nullptr;
    }

    // An identifier, or a dotted chain of them, starting at i; returns the index after it.
    size_t renderChain(size_t i, std::string& out, bool forceCall) {
        std::vector<std::string> parts{t_[i].text};
        size_t j = i + 1;
        // A dot must be followed directly by an identifier; a quoted identifier or a blank ends
        // the chain.
        while (j + 1 < to_ && t_[j].kind == Tok::Dot && t_[j + 1].kind == Tok::Ident) {
            parts.push_back(t_[j + 1].text);
            j += 2;
        }
        size_t after = nextSolid(j);
        bool callFollows = after < to_ && t_[after].kind == Tok::LParen;
        std::string last = upper(parts.back());

        // seq.NEXTVAL or owner.seq.NEXTVAL becomes nextval('owner.seq'), lower-cased.
        if (parts.size() > 1 && last == "NEXTVAL") {
            std::vector<std::string> seq(parts.begin(), parts.end() - 1);
            std::string name;
            for (auto& p : seq)
                name += (name.empty() ? "" : ".") + lower(p);
            out += "nextval('" + name + "')";
            return j;
        }
        if (parts.size() > 1 && last == "CURRVAL")
            throw DialectError("Construção Oracle não suportada: CURRVAL");
        if (parts.size() == 1) {
            // SYSDATE and USER become calls only when no '(' follows, so a column or function of
            // that name followed by arguments passes through unchanged.
            if (last == "SYSDATE" && !callFollows) {
                out += backend_ == BackendKind::Postgres ? "localtimestamp(0)" : "sysdate()";
                return j;
            }
            if (last == "USER" && !callFollows) {
                out += backend_ == BackendKind::Postgres ? "upper(session_user)" : "ora_user()";
                return j;
            }
            if (last == "ROWNUM")
                throw DialectError("Construção Oracle não suportada: ROWNUM");
            // Oracle allows DELETE t; " FROM" is added when the next solid token is an identifier
            // other than FROM, so "DELETE t" becomes "DELETE FROM t".
            if (last == "DELETE") {
                out += parts[0];
                size_t k = nextSolid(j);
                if (k < to_ && t_[k].kind == Tok::Ident && !isKeyword(t_[k], "FROM"))
                    out += " FROM";
                return j;
            }
            if (forceCall) {
                // A block's bare call such as "proc" becomes "proc()"; an argument list that
                // follows is rendered by the loop.
                out += lower(parts[0]) + (callFollows ? "" : "()");
                return j;
            }
            out += parts[0];
            return j;
        }
        if (parts.size() == 3) {
            std::string a = lower(parts[0]), b = lower(parts[1]), c = lower(parts[2]);
            // pkg.owner.proc style triples: on PostgreSQL "a.b__c", on SQLite "a__b__c", with "()"
            // added when no arguments follow.
            out += backend_ == BackendKind::Postgres ? a + "." + b + "__" + c
                                                     : a + "__" + b + "__" + c;
            if (!callFollows)
                out += "()";
            return j;
        }
        if (parts.size() == 2) {
            const Token* before = prevSolid(i);
            // After INTO, TABLE or REFERENCES a two-part name is a table even if '(' follows, as
            // in INSERT INTO s.t (cols).
            bool tableContext =
                before && (isKeyword(*before, "INTO") || isKeyword(*before, "TABLE") ||
                           isKeyword(*before, "REFERENCES"));
            if ((callFollows && !tableContext) || forceCall) {
                std::string a = lower(parts[0]), b = lower(parts[1]);
                out += backend_ == BackendKind::Postgres ? a + "." + b : a + "__" + b;
                if (!callFollows)
                    out += "()";
                return j;
            }
        }
        // Anything else, including a schema.table or table.column pair, is copied token by token
        // as written.
        for (size_t k = i; k < j; ++k)
            out += t_[k].text;
        return j;
    }

    const std::vector<Token>& t_;
    size_t from_, to_;
    BackendKind backend_;
    std::vector<const char*> nulls_;  // per token: the Nulls placement to add after it
    std::vector<const char*> words_;  // per token: the text that replaces it
};

// The index range of one call inside a block, checked to be nothing but a call.
void checkCall(const std::vector<Token>& t, size_t from, size_t to) {
    auto text = [&] {
        std::string s;
        for (size_t k = from; k < to; ++k)
            s += t[k].text;
        return s;
    };
    size_t i = from;
    if (i >= to || t[i].kind != Tok::Ident)
        throw DialectError(
            "Bloco PL/SQL com comando que não é chamada nem INSERT, UPDATE ou DELETE: " + text());
    ++i;
    while (i + 1 < to && t[i].kind == Tok::Dot && t[i + 1].kind == Tok::Ident)
        i += 2;
    while (i < to && t[i].kind == Tok::Space)
        ++i;
    if (i < to && t[i].kind == Tok::LParen) {
        // The paren scan stops at the list's matching ')'; tokens left after it make i differ from
        // to and are refused.
        int depth = 0;
        for (; i < to; ++i) {
            if (t[i].kind == Tok::LParen)
                ++depth;
            if (t[i].kind == Tok::RParen && --depth == 0) {
                ++i;
                break;
            }
        }
    }
    while (i < to && t[i].kind == Tok::Space)
        ++i;
    if (i != to)
        throw DialectError(
            "Bloco PL/SQL com comando que não é chamada nem INSERT, UPDATE ou DELETE: " + text());
}

}  // namespace

// Returns no statements only for SET ROLE on SQLite; every other path yields at least one or
// throws DialectError.
std::vector<RenderedStatement> RenderSql(std::string_view oracleSql, BackendKind backend) {
    auto toks = tokenize(oracleSql);
    size_t b = 0, e = toks.size();
    // Besides trailing blanks and semicolons, a trailing lone "/" token is dropped; in the loop it
    // may be peeled alternately with them.
    auto trimEnds = [&] {
        while (b < e && toks[b].kind == Tok::Space)
            ++b;
        while (e > b && (toks[e - 1].kind == Tok::Space || toks[e - 1].kind == Tok::Semicolon ||
                         toks[e - 1].text == "/"))
            --e;
    };
    trimEnds();
    if (b == e)
        throw DialectError("Comando SQL vazio");

    // SET ROLE r [IDENTIFIED BY secret]: the role is a PostgreSQL role its login user is a
    // member of (no password there); SQLite has no roles, so nothing runs.
    if (isKeyword(toks[b], "SET")) {
        size_t r = b + 1;
        while (r < e && toks[r].kind == Tok::Space)
            ++r;
        if (r < e && isKeyword(toks[r], "ROLE")) {
            size_t name = r + 1;
            while (name < e && toks[name].kind == Tok::Space)
                ++name;
            if (name >= e || toks[name].kind != Tok::Ident)
                throw DialectError("SET ROLE sem o nome do papel");
            if (backend == BackendKind::Sqlite)
                return {};
            return {RenderedStatement{"SET ROLE " + lower(toks[name].text), {}}};
        }
    }
    // Anything not starting with BEGIN is one statement rendered whole, with no call forcing.
    if (!isKeyword(toks[b], "BEGIN")) {
        return {Renderer(toks, b, e, backend).render(false)};
    }
    // BEGIN call; call; END;
    size_t endKw = e;
    while (endKw > b && toks[endKw - 1].kind == Tok::Space)
        --endKw;
    if (endKw == b || !isKeyword(toks[endKw - 1], "END"))
        throw DialectError("Bloco PL/SQL sem END");
    // endKw now points at END, the one position where the loop flushes its last segment.
    --endKw;
    std::vector<RenderedStatement> out;
    size_t start = b + 1;
    int depth = 0;
    for (size_t i = b + 1; i <= endKw; ++i) {
        bool atEnd = i == endKw;
        if (!atEnd && toks[i].kind == Tok::LParen)
            ++depth;
        if (!atEnd && toks[i].kind == Tok::RParen)
            --depth;
        // Splits on semicolons outside parentheses. For "BEGIN p(1); NULL; END" this produces one
        // SELECT p(1) and skips the NULL.
        if (atEnd || (toks[i].kind == Tok::Semicolon && depth == 0)) {
            size_t s = start, f = i;
            while (s < f && toks[s].kind == Tok::Space)
                ++s;
            while (f > s && toks[f - 1].kind == Tok::Space)
                --f;
            start = i + 1;
            if (s == f || (f - s == 1 && isKeyword(toks[s], "NULL")))
                continue;
            if (isKeyword(toks[s], "INSERT") || isKeyword(toks[s], "UPDATE") ||
                isKeyword(toks[s], "DELETE")) {
                // Each DML statement in a block is rendered on its own, so its parameters are
                // numbered from 1 independently of the others.
                out.push_back(Renderer(toks, s, f, backend).render(false));
                continue;
            }
            checkCall(toks, s, f);
            // The leading name is forced to be a call, so on SQLite "pkg.proc(:x)" becomes "SELECT
            // pkg__proc(?1)".
            RenderedStatement st = Renderer(toks, s, f, backend).render(true);
            st.sql = "SELECT " + st.sql;
            out.push_back(std::move(st));
        }
    }
    if (out.empty())
        throw DialectError("Bloco PL/SQL sem chamadas");
    return out;
}

// Counts parameters over the whole text, every statement of a block included, with the same
// upper-casing and first-appearance order the Renderer uses.
std::vector<std::string> ParamNames(std::string_view oracleSql) {
    std::vector<std::string> names;
    for (const auto& t : tokenize(oracleSql)) {
        if (t.kind != Tok::Param)
            continue;
        std::string n = upper(t.text);
        if (std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(n);
    }
    return names;
}

namespace {

// What the process worked out about each SQL text. The code's statements are a fixed set, but
// composed ones (IN lists, layout texts) may not be: a full cache starts again.
class SqlCache {
  public:
    // One cache for the process, built on first use.
    static SqlCache& instance() {
        static SqlCache cache;
        return cache;
    }

    std::shared_ptr<const std::vector<RenderedStatement>> rendering(const std::string& sql,
                                                                    BackendKind backend) {
        {
            MutexLock lock(mutex_);
            // The slot index follows BackendKind's order: SQLite is 0 and PostgreSQL is 1.
            auto& found = entry(sql).rendered[static_cast<size_t>(backend)];
            if (found)
                return found;
        }
        // Rendered outside the lock; two threads that meet here keep the first one's result.
        auto made = std::make_shared<const std::vector<RenderedStatement>>(RenderSql(sql, backend));
        MutexLock lock(mutex_);
        // The slot is looked up again because entry() may have cleared the map while the lock was
        // released, dropping the earlier reference.
        auto& slot = entry(sql).rendered[static_cast<size_t>(backend)];
        if (!slot)
            slot = std::move(made);
        return slot;
    }

    std::shared_ptr<const std::vector<std::string>> paramNames(const std::string& sql) {
        MutexLock lock(mutex_);
        auto& names = entry(sql).params;
        // ParamNames runs under the lock, unlike rendering.
        if (!names)
            names = std::make_shared<const std::vector<std::string>>(ParamNames(sql));
        return names;
    }

  private:
    struct Entry {
        std::shared_ptr<const std::vector<std::string>> params;
        // Shared pointers let callers keep a result after the cache drops the entry.
        std::shared_ptr<const std::vector<RenderedStatement>> rendered[2];  // per BackendKind
    };

    Entry& entry(const std::string& sql) PA_REQUIRES(mutex_) {
        // The map is cleared only when it is full and the text is new. Clearing drops every kept
        // result at once, and the text then starts a fresh map.
        if (entries_.size() >= kMaxTexts && !entries_.count(sql))
            entries_.clear();
        return entries_[sql];
    }

    // The cap counts distinct texts, not backends or statements.
    static constexpr size_t kMaxTexts = 2048;
    Mutex mutex_;
    std::unordered_map<std::string, Entry> entries_ PA_GUARDED_BY(mutex_);
};

}  // namespace

std::shared_ptr<const std::vector<RenderedStatement>> CachedRendering(const std::string& oracleSql,
                                                                      BackendKind backend) {
    return SqlCache::instance().rendering(oracleSql, backend);
}

std::shared_ptr<const std::vector<std::string>> CachedParamNames(const std::string& oracleSql) {
    return SqlCache::instance().paramNames(oracleSql);
}

}  // namespace pa::db
