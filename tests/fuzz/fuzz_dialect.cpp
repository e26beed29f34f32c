// Any statement text rendered for each backend: the renderer either renders it or refuses it with
// a DialectError naming the construct, and every parameter it numbers is one the statement names.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "db/dialect.h"
#include "db/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> nomes = pa::db::ParamNames(sql);
    for (const pa::db::BackendKind backend :
         {pa::db::BackendKind::Sqlite, pa::db::BackendKind::Postgres}) {
        try {
            for (const pa::db::RenderedStatement& st : pa::db::RenderSql(sql, backend))
                for (const std::string& p : st.params)
                    if (std::find(nomes.begin(), nomes.end(), p) == nomes.end())
                        std::abort();
        } catch (const pa::db::DialectError&) {
        }
    }
    return 0;
}
