/*
 * Wraps one SQL text bound to a named database: it keeps the text, works out its parameter names
 * and its per-backend rendering only when first asked, and holds each result fully in memory
 * behind a row cursor. Changing the text or the database closes the query and drops both caches.
 * open() and execSQL() both go through run(), which takes the named connection from Session and
 * holds that connection's lock for every rendered statement. Each statement is bound by name, and
 * only the last statement's result is kept.
 */
#include "db/query.h"

#include <algorithm>
#include <cmath>

#include "db/errors.h"

namespace pa::db {
namespace {
// Gives the upper-case key used for parameter and field look-ups, which is what makes them
// case-insensitive; the cast to unsigned char keeps std::toupper defined for bytes above 127.
std::string upperName(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Null and Empty match only each other. Numbers and date-times are compared as doubles, so Integer
// 3 equals Float 3.0. Every other pair is compared as exact text.
bool sameValue(const Value& a, const Value& b) {
    if (a.isNullOrEmpty() || b.isNullOrEmpty())
        return a.isNullOrEmpty() && b.isNullOrEmpty();
    if ((a.isNumber() || a.kind() == Value::Kind::DateTime) &&
        (b.isNumber() || b.kind() == Value::Kind::DateTime))
        return a.asDouble() == b.asDouble();
    return a.asText() == b.asText();
}
}  // namespace

Query::Query(std::string databaseName, std::string sql) : databaseName_(std::move(databaseName)) {
    setSQL(std::move(sql));
}

void Query::setDatabaseName(std::string name) {
    close();
    databaseName_ = std::move(name);
}

void Query::setSQL(std::string sql) {
    close();
    sql_ = std::move(sql);
    // The cached rendering and parameter list belong to the old text; resetting them makes the
    // next rendered() and syncParams() rebuild from sql_.
    renderedFor_.reset();
    rendered_.reset();
    paramOrder_.reset();
}

void Query::addLine(std::string_view line) {
    close();
    if (!sql_.empty())
        sql_ += '\n';
    sql_ += line;
    renderedFor_.reset();
    rendered_.reset();
    paramOrder_.reset();
}

// Rebuilds only when paramOrder_ is null, keeping the value of each name still in the text and
// dropping the rest. For example, going from :A,:B to :B,:C keeps B's value, adds C unset, and
// forgets A.
void Query::syncParams() const {
    if (paramOrder_)
        return;
    paramOrder_ = CachedParamNames(sql_);
    std::map<std::string, Param> kept;
    for (const auto& n : *paramOrder_) {
        auto old = params_.find(n);
        kept.emplace(n, old != params_.end() ? old->second : Param{});
    }
    params_ = std::move(kept);
}

Param& Query::param(std::string_view name) {
    syncParams();
    auto it = params_.find(upperName(name));
    if (it == params_.end())
        throw DatabaseError("Parâmetro '" + std::string(name) + "' não encontrado");
    return it->second;
}

bool Query::hasParam(std::string_view name) const {
    syncParams();
    return params_.count(upperName(name)) > 0;
}

std::vector<std::string> Query::paramNames() const {
    syncParams();
    return *paramOrder_;
}

const std::vector<RenderedStatement>& Query::rendered(BackendKind kind) {
    // Re-renders when the connection's backend differs from the one cached, so the same query can
    // switch databases safely.
    if (renderedFor_ != kind || !rendered_) {
        rendered_ = CachedRendering(sql_, kind);
        renderedFor_ = kind;
    }
    return *rendered_;
}

ResultSet Query::run() {
    auto conn = Session::instance().connection(databaseName_);
    // The lock is held across all rendered statements, so another thread's statement cannot run
    // between them on this connection.
    std::lock_guard lock(conn->mutex());
    const auto& stmts = rendered(conn->kind());
    syncParams();
    ResultSet last;
    std::vector<BoundParam> bound;
    for (const auto& st : stmts) {
        bound.clear();
        for (const auto& name : st.params) {
            const Param& p = params_.at(name);
            // A parameter never set is still Empty and throws before its statement runs;
            // statements earlier in the list have already executed. Param::clear() sets NULL,
            // which passes this check.
            if (p.value().isEmpty())
                throw DatabaseError("Parâmetro '" + name + "' sem valor");
            bound.push_back({p.type(), p.value()});
        }
        // Each statement's result replaces the previous one, so run() returns only the last.
        last = conn->execute(st, bound, failureUndoes_);
    }
    return last;
}

void Query::open() {
    // Closing first means that if run() throws, the query is left inactive with no rows.
    close();
    result_ = run();
    row_ = 0;
    active_ = true;
}

long long Query::execSQL() {
    close();
    return run().rowsAffected;
}

void Query::close() {
    result_ = ResultSet{};
    // fieldIndex_ describes the old result's columns, so it must be emptied along with the result.
    fieldIndex_.clear();
    row_ = 0;
    active_ = false;
}

bool Query::locate(std::string_view fieldName, const Value& v) {
    auto idx = findField(fieldName);
    if (!idx)
        throw DatabaseError("Campo '" + std::string(fieldName) + "' não encontrado");
    // Linear scan from the first row; when nothing matches, the cursor stays where it was.
    for (size_t r = 0; r < result_.rows.size(); ++r) {
        if (sameValue(result_.rows[r][*idx], v)) {
            row_ = r;
            return true;
        }
    }
    return false;
}

std::optional<size_t> Query::findField(std::string_view name) const {
    // Built lazily from the current result. With duplicate column names, emplace keeps the first
    // index.
    if (fieldIndex_.empty())
        for (size_t i = 0; i < result_.fields.size(); ++i)
            fieldIndex_.emplace(upperName(result_.fields[i].name), i);  // the first one wins
    auto it = fieldIndex_.find(upperName(name));
    if (it == fieldIndex_.end())
        return std::nullopt;
    return it->second;
}

Field Query::fieldByName(std::string_view name) const {
    auto idx = findField(name);
    if (!idx)
        throw DatabaseError("Campo '" + std::string(name) + "' não encontrado");
    return field(*idx);
}

Field Query::field(size_t index) const {
    // At eof the field reads as this shared NULL; an index past the columns throws
    // std::out_of_range from at().
    static const Value kNoRow = Value::null();
    const FieldDef& def = result_.fields.at(index);
    if (row_ >= result_.rows.size())
        return Field(def, kNoRow);
    return Field(def, result_.rows[row_][index]);
}

}  // namespace pa::db
