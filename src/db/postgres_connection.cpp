// The PostgreSQL backend over libpq; values travel as text.
#include <libpq-fe.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/settings.h"
#include "db/connection.h"
#include "db/errors.h"

namespace pa::db {
namespace {

// Type OIDs of pg_type that the layer tells apart.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
};

FieldType fieldType(Oid t) {
    switch (t) {
        case kBool:
        case kInt8:
        case kInt2:
        case kInt4:
        case kOid:
            return FieldType::Integer;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return FieldType::Float;
        case kDate:
        case kTimestamp:
        case kTimestampTz:
            return FieldType::DateTime;
        case kBytea:
            return FieldType::Blob;
        default:
            return FieldType::Text;
    }
}

int digits(const char* s, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// "yyyy-mm-dd[ hh:mm:ss[.ffffff]][+tz]" (DateStyle ISO) or "dd/mm/yyyy[ hh:mm:ss]" (SQL, DMY).
TDateTime parseTimestamp(const char* s, size_t len) {
    DateParts p;
    if (len >= 10 && s[4] == '-') {
        p.year = digits(s, 4);
        p.month = digits(s + 5, 2);
        p.day = digits(s + 8, 2);
    } else if (len >= 10 && s[2] == '/') {
        p.day = digits(s, 2);
        p.month = digits(s + 3, 2);
        p.year = digits(s + 6, 4);
    } else {
        throw DatabaseError("Data em formato desconhecido: " + std::string(s, len));
    }
    if (len >= 19) {
        p.hour = digits(s + 11, 2);
        p.minute = digits(s + 14, 2);
        p.second = digits(s + 17, 2);
        if (len > 20 && s[19] == '.') {
            // PostgreSQL drops trailing zeros of the fraction: ".25" is 250 ms.
            int scale = 100;
            for (size_t i = 20; i < len && i < 23 && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
                p.msec += (s[i] - '0') * scale;
        }
    }
    return EncodeDateTime(p);
}

std::string timestampText(TDateTime t, bool withTime) {
    DateParts p = DecodeDateTime(t);
    char buf[40];
    if (withTime)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day,
                      p.hour, p.minute, p.second, p.msec);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

std::string numberText(double d) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string unhexBytea(const char* s, size_t len) {
    if (len < 2 || s[0] != '\\' || s[1] != 'x')
        return std::string(s, len);
    std::string out;
    out.reserve((len - 2) / 2);
    auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (size_t i = 2; i + 1 < len; i += 2)
        out.push_back(static_cast<char>(nib(s[i]) << 4 | nib(s[i + 1])));
    return out;
}

Value readValue(const char* s, size_t len, Oid type) {
    switch (type) {
        case kBool:
            return Value(s[0] == 't');
        case kInt8:
        case kInt2:
        case kInt4:
        case kOid: {
            int64_t v = 0;
            std::from_chars(s, s + len, v);
            return Value(v);
        }
        case kFloat4:
        case kFloat8:
        case kNumeric: {
            double v = 0;
            auto r = std::from_chars(s, s + len, v);
            if (r.ec != std::errc())
                v = std::nan("");
            return Value(v);
        }
        case kDate:
        case kTimestamp:
        case kTimestampTz:
            return Value::dateTime(parseTimestamp(s, len));
        case kBytea:
            return Value::bytes(unhexBytea(s, len));
        default:
            return Value(std::string(s, len));
    }
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The parameters of one execution, as libpq takes them.
struct Bound {
    std::vector<Oid> types;
    std::vector<std::string> texts;
    std::vector<const char*> values;
};

Bound bind(const std::vector<BoundParam>& params) {
    const size_t n = params.size();
    Bound b{std::vector<Oid>(n, 0), std::vector<std::string>(n), std::vector<const char*>(n)};
    for (size_t i = 0; i < n; ++i) {
        const auto& p = params[i];
        if (p.value.isNullOrEmpty()) {
            b.types[i] = p.type == ParamType::Integer    ? kInt8
                         : p.type == ParamType::Float    ? kNumeric
                         : p.type == ParamType::DateTime ? kTimestamp
                         : p.type == ParamType::Date     ? kDate
                                                         : 0;
            continue;
        }
        switch (p.type) {
            case ParamType::Integer:
                b.types[i] = kInt8;
                b.texts[i] = std::to_string(p.value.asInt());
                break;
            case ParamType::Float:
                // numeric, not float8: it converts implicitly to every number type the ERP's
                // columns and routines take (float8 does not reach numeric parameters).
                b.types[i] = kNumeric;
                b.texts[i] = numberText(p.value.asDouble());
                break;
            case ParamType::DateTime:
                b.types[i] = kTimestamp;
                b.texts[i] = timestampText(p.value.asDateTime(), true);
                break;
            case ParamType::Date:
                b.types[i] = kDate;
                b.texts[i] = timestampText(p.value.asDateTime(), false);
                break;
            case ParamType::Text:
                b.texts[i] = p.value.asText();
                break;
        }
        b.values[i] = b.texts[i].c_str();
    }
    return b;
}

std::string trimmed(std::string msg) {
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
        msg.pop_back();
    return msg;
}

// SQLSTATEs of the database being unavailable: a session the server ended or cannot keep
// (connection exceptions, class 08; administrator or crash shutdown, server starting up) and a
// server short of resources (class 53: disk full, out of memory, too many connections).
bool unavailable(const std::string& state) {
    return state.rfind("08", 0) == 0 || state.rfind("53", 0) == 0 || state == "57P01" ||
           state == "57P02" || state == "57P03";
}
constexpr const char* kDiskFull = "53100";

class PostgresConnection final : public Connection {
  public:
    PostgresConnection(PGconn* conn, bool owned) : conn_(conn), owned_(owned) {}
    ~PostgresConnection() override {
        if (owned_)
            PQfinish(conn_);
    }

    BackendKind kind() const override { return BackendKind::Postgres; }
    std::shared_ptr<Connection> openSession(const std::string& applicationName) const override;

    ResultSet execute(const RenderedStatement& st, const std::vector<BoundParam>& params,
                      FailureUndoes undoes) override {
        std::lock_guard lock(mutex());
        const Bound b = bind(params);
        Result res = run(st.sql, b, undoes);

        ResultSet rs;
        const int ncol = PQnfields(res.get());
        const int nrow = PQntuples(res.get());
        rs.fields.resize(ncol);
        std::vector<Oid> coltypes(ncol);
        for (int c = 0; c < ncol; ++c) {
            coltypes[c] = PQftype(res.get(), c);
            rs.fields[c] = {PQfname(res.get(), c), fieldType(coltypes[c])};
        }
        rs.rows.resize(nrow);
        for (int r = 0; r < nrow; ++r) {
            auto& row = rs.rows[r];
            row.reserve(ncol);
            for (int c = 0; c < ncol; ++c) {
                if (PQgetisnull(res.get(), r, c)) {
                    row.push_back(Value::null());
                    continue;
                }
                row.push_back(readValue(PQgetvalue(res.get(), r, c),
                                        static_cast<size_t>(PQgetlength(res.get(), r, c)),
                                        coltypes[c]));
            }
        }
        const char* affected = PQcmdTuples(res.get());
        rs.rowsAffected = affected && *affected ? std::atoll(affected) : 0;
        return rs;
    }

    // A box's "200" follows its commit, so the commit must be on disk whatever the server's or
    // the session's default: a server that does not wait for its log to be flushed (off) does
    // so for this transaction. The stronger settings of a server with standbys stay.
    void begin() override {
        command(
            "BEGIN; SELECT set_config('synchronous_commit', 'on', true)"
            " WHERE current_setting('synchronous_commit') = 'off'");
    }
    void commit() override {
        // A transaction the server already aborted answers COMMIT with ROLLBACK.
        if (std::string(PQcmdStatus(command("COMMIT").get())) == "ROLLBACK")
            throw DatabaseError("A transação foi desfeita pelo servidor");
    }
    void rollback() override { command("ROLLBACK"); }

    bool reconnect() override {
        std::lock_guard lock(mutex());
        if (PQstatus(conn_) == CONNECTION_OK)
            return false;
        const int encoding = PQclientEncoding(conn_);
        PQreset(conn_);
        prepared_.clear();
        if (PQstatus(conn_) != CONNECTION_OK)
            throw UnavailableError(trimmed(PQerrorMessage(conn_)));
        if (encoding >= 0 && PQclientEncoding(conn_) != encoding)
            PQsetClientEncoding(conn_, pg_encoding_to_char(encoding));
        return true;
    }

  private:
    // A statement prepared earlier that the session no longer has (the host ran DEALLOCATE or
    // DISCARD on its handle) is prepared again; a name the session already holds (another
    // connection wraps the same adopted handle) gives way to a new one.
    // Inside a transaction, a statement that lost its prepared statement without a savepoint of
    // its own has aborted the transaction: it is not sent again.
    Result run(const std::string& sql, const Bound& b, FailureUndoes undoes) {
        try {
            return runOnce(sql, b, undoes);
        } catch (const DatabaseError& e) {
            if (e.sqlState == kNoSuchStatement)
                prepared_.clear();
            else if (e.sqlState != kNameTaken)
                throw;
            if (PQtransactionStatus(conn_) == PQTRANS_INERROR)
                throw;
            return runOnce(sql, b, undoes);
        }
    }

    // The statement in one round trip: its preparation the first time this session sees it (a
    // repeated statement is parsed and planned once), and inside a transaction a savepoint
    // around it, so that its failure undoes only itself and the transaction goes on (none for a
    // statement whose failure ends the transaction). A full cache is emptied between
    // transactions, where a failed DEALLOCATE aborts nothing.
    Result runOnce(const std::string& sql, const Bound& b, FailureUndoes undoes) {
        std::string key = sql;
        for (Oid t : b.types)
            key += '\0' + std::to_string(t);
        auto known = prepared_.find(key);
        if (known == prepared_.end() && prepared_.size() >= kCacheSize &&
            PQtransactionStatus(conn_) == PQTRANS_IDLE)
            forgetPrepared();
        const bool prepare = known == prepared_.end();
        // Several connections may wrap one adopted handle, one after the other at the same
        // address too: a name holds the connection's address and a number never used before.
        static std::atomic<unsigned long> lastName{0};
        const std::string name = prepare ? "pa_comando_" +
                                               std::to_string(reinterpret_cast<uintptr_t>(this)) +
                                               "_" + std::to_string(++lastName)
                                         : known->second;
        const bool savepoint =
            undoes == FailureUndoes::Statement && PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        const int n = static_cast<int>(b.values.size());

        if (PQenterPipelineMode(conn_) != 1)
            fail(nullptr);
        bool sent = true;
        if (savepoint)
            sent = sent && PQsendQueryParams(conn_, "SAVEPOINT pa_comando", 0, nullptr, nullptr,
                                             nullptr, nullptr, 0);
        if (prepare)
            sent = sent && PQsendPrepare(conn_, name.c_str(), sql.c_str(), n, b.types.data());
        sent = sent &&
               PQsendQueryPrepared(conn_, name.c_str(), n, b.values.data(), nullptr, nullptr, 0);
        if (savepoint)
            sent = sent && PQsendQueryParams(conn_, "RELEASE SAVEPOINT pa_comando", 0, nullptr,
                                             nullptr, nullptr, nullptr, 0);
        sent = sent && PQpipelineSync(conn_);

        const int commands = (savepoint ? 2 : 0) + (prepare ? 1 : 0) + 1;
        const int statement = (savepoint ? 1 : 0) + (prepare ? 1 : 0);
        Result failure, result;
        bool prepared = false;
        for (int i = 0; sent && i < commands; ++i) {
            Result r(PQgetResult(conn_));
            if (!r)
                break;
            while (PGresult* rest = PQgetResult(conn_))
                PQclear(rest);
            const auto status = PQresultStatus(r.get());
            if (status == PGRES_FATAL_ERROR) {
                if (!failure)
                    failure = std::move(r);
            } else if (i == statement) {
                result = std::move(r);
            } else if (prepare && i == statement - 1 && status == PGRES_COMMAND_OK) {
                prepared = true;
            }
        }
        Result sync(PQgetResult(conn_));
        PQexitPipelineMode(conn_);
        if (prepared)
            prepared_.emplace(key, name);
        if (!failure && result)
            return result;
        if (savepoint && PQstatus(conn_) == CONNECTION_OK)
            command("ROLLBACK TO SAVEPOINT pa_comando; RELEASE SAVEPOINT pa_comando");
        fail(failure.get());
    }

    // Deallocates this connection's own statements only; the host's stay.
    void forgetPrepared() {
        std::string sql;
        for (const auto& [key, name] : prepared_)
            sql += "DEALLOCATE " + name + ";";
        prepared_.clear();
        command(sql.c_str());
    }

    Result command(const char* sql) {
        Result res(PQexec(conn_, sql));
        const auto status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(res.get());
        return res;
    }

    [[noreturn]] void fail(PGresult* res) {
        const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
        std::string msg = trimmed(primary ? primary : PQerrorMessage(conn_));
        std::string sqlState = state ? state : "";
        if (sqlState == kDiskFull)
            throw DiskFullError(msg, sqlState);
        if (PQstatus(conn_) != CONNECTION_OK || unavailable(sqlState))
            throw UnavailableError(msg, sqlState);
        throw DatabaseError(msg, sqlState);
    }

    static constexpr size_t kCacheSize = 256;
    static constexpr const char* kNoSuchStatement = "26000";
    static constexpr const char* kNameTaken = "42P05";
    PGconn* conn_;
    bool owned_;
    // Statements prepared on this session: rendered SQL and parameter types to the name.
    std::unordered_map<std::string, std::string> prepared_;
};

}  // namespace

std::shared_ptr<Connection> AdoptPostgres(PGconn* conn) {
    if (!conn)
        throw DatabaseError("Handle de banco de dados nulo");
    return std::make_shared<PostgresConnection>(conn, false);
}

std::string PostgresConninfoFromSettings() {
    std::string info;
    for (const char* k : {"host", "port", "dbname", "user", "password", "sslmode"}) {
        const auto v = Setting(std::string("database/") + k);
        if (!v)
            continue;
        info += std::string(k) + "='";
        for (char c : *v) {
            if (c == '\'' || c == '\\')
                info += '\\';
            info += c;
        }
        info += "' ";
    }
    return info;
}

bool ConninfoHasPassword(const std::string& conninfo) {
    char* erro = nullptr;
    PQconninfoOption* opcoes = PQconninfoParse(conninfo.c_str(), &erro);
    PQfreemem(erro);
    if (!opcoes)
        return false;
    bool tem = false;
    for (const PQconninfoOption* o = opcoes; o->keyword; ++o)
        if (std::string_view(o->keyword) == "password" && o->val && *o->val)
            tem = true;
    PQconninfoFree(opcoes);
    return tem;
}

namespace {

// A connection just made: checked, in UTF-8, owned.
std::shared_ptr<Connection> Conectada(PGconn* conn) {
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        std::string msg = trimmed(conn ? PQerrorMessage(conn) : "sem memória");
        PQfinish(conn);
        throw DatabaseError(msg);
    }
    PQsetClientEncoding(conn, "UTF8");
    return std::make_shared<PostgresConnection>(conn, true);
}

}  // namespace

std::shared_ptr<Connection> OpenPostgres(const std::string& conninfo) {
    return Conectada(PQconnectdb(conninfo.c_str()));
}

std::shared_ptr<Connection> PostgresConnection::openSession(
    const std::string& applicationName) const {
    // The parameters this session was made with (its password among them), the name replaced.
    PQconninfoOption* opcoes = PQconninfo(conn_);
    if (!opcoes)
        throw DatabaseError("sem memória");
    std::vector<const char*> chaves, valores;
    for (const PQconninfoOption* o = opcoes; o->keyword; ++o) {
        if (!o->val || !*o->val || std::string_view(o->keyword) == "application_name")
            continue;
        chaves.push_back(o->keyword);
        valores.push_back(o->val);
    }
    chaves.push_back("application_name");
    valores.push_back(applicationName.c_str());
    chaves.push_back(nullptr);
    valores.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(chaves.data(), valores.data(), 0);
    PQconninfoFree(opcoes);
    return Conectada(conn);
}

}  // namespace pa::db
