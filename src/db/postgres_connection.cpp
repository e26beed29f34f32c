// The PostgreSQL backend over libpq; values travel as text.
#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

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

class PostgresConnection final : public Connection {
  public:
    PostgresConnection(PGconn* conn, bool owned) : conn_(conn), owned_(owned) {}
    ~PostgresConnection() override {
        if (owned_)
            PQfinish(conn_);
    }

    BackendKind kind() const override { return BackendKind::Postgres; }

    ResultSet execute(const RenderedStatement& st, const std::vector<BoundParam>& params) override {
        std::lock_guard lock(mutex());
        const size_t n = params.size();
        std::vector<Oid> types(n, 0);
        std::vector<std::string> texts(n);
        std::vector<const char*> values(n, nullptr);
        for (size_t i = 0; i < n; ++i) {
            const auto& p = params[i];
            if (p.value.isNullOrEmpty()) {
                types[i] = p.type == ParamType::Integer    ? kInt8
                           : p.type == ParamType::Float    ? kNumeric
                           : p.type == ParamType::DateTime ? kTimestamp
                           : p.type == ParamType::Date     ? kDate
                                                           : 0;
                continue;
            }
            switch (p.type) {
                case ParamType::Integer:
                    types[i] = kInt8;
                    texts[i] = std::to_string(p.value.asInt());
                    break;
                case ParamType::Float:
                    // numeric, not float8: it converts implicitly to every number type the ERP's
                    // columns and routines take (float8 does not reach numeric parameters).
                    types[i] = kNumeric;
                    texts[i] = numberText(p.value.asDouble());
                    break;
                case ParamType::DateTime:
                    types[i] = kTimestamp;
                    texts[i] = timestampText(p.value.asDateTime(), true);
                    break;
                case ParamType::Date:
                    types[i] = kDate;
                    texts[i] = timestampText(p.value.asDateTime(), false);
                    break;
                case ParamType::Text:
                    texts[i] = p.value.asText();
                    break;
            }
            values[i] = texts[i].c_str();
        }
        Result res(PQexecParams(conn_, st.sql.c_str(), static_cast<int>(n), types.data(),
                                values.data(), nullptr, nullptr, 0));
        auto status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            fail(res.get());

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

  private:
    [[noreturn]] void fail(PGresult* res) {
        const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
        std::string msg = primary ? primary : PQerrorMessage(conn_);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
            msg.pop_back();
        throw DatabaseError(msg, state ? state : "");
    }

    PGconn* conn_;
    bool owned_;
};

}  // namespace

std::shared_ptr<Connection> AdoptPostgres(PGconn* conn) {
    if (!conn)
        throw DatabaseError("Handle de banco de dados nulo");
    return std::make_shared<PostgresConnection>(conn, false);
}

std::shared_ptr<Connection> OpenPostgres(const std::string& conninfo) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        std::string msg = conn ? PQerrorMessage(conn) : "sem memória";
        PQfinish(conn);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
            msg.pop_back();
        throw DatabaseError(msg);
    }
    PQsetClientEncoding(conn, "UTF8");
    return std::make_shared<PostgresConnection>(conn, true);
}

}  // namespace pa::db
