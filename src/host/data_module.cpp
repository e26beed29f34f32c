/*
 * Sets up the library's database connection and its parameters. The constructor loads the control
 * texts from an ini file beside the executable. It also registers with db::Session an opener for
 * kDataBase that opens SQLite or PostgreSQL from settings and then runs Database1AfterConnect.
 * AdotarConexao instead attaches the host's native handle, replaces the configured parameter lines
 * with the session's own, and takes the language from LANGUAGE. Parameters are NAME=VALUE lines,
 * read through ValorParametro.
 */
#include "host/data_module.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/settings.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/session.h"
#include "erp/erp.h"
#include "routines/rotinas_banco.h"

namespace pa {

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// Parameters of a connection the library opens itself. Server, user and password are
// deployment settings, read when connecting and never kept here.
constexpr const char* kParametrosConfigurados[] = {
    "NET PROTOCOL=TNS",
    "OPEN MODE=READ/WRITE",
    "SQLQRYMODE=SERVER",
    "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
    "LANGDRIVER=BLLT1PT0",
    "MAX ROWS=-1",
    "BATCH COUNT=200",
    "ROWSET SIZE=20",
    "BLOB SIZE=8192",
    "BLOBS TO CACHE=6144",
    "ENABLE SCHEMA CACHE=FALSE",
    "ENABLE BCD=FALSE",
    "ENABLE INTEGERS=FALSE",
    "LIST SYNONYMS=NONE",
    "DEFAULT COMPANY=1",
};

// Resolves the running executable through /proc/self/exe and falls back to the current directory
// when the link cannot be read.
std::filesystem::path pastaExecutavel() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::shared_ptr<db::Connection> abrirConexaoPropria() {
    // The backend defaults to sqlite and is limited to the two listed choices.
    if (SettingChoice("database/backend", "sqlite", {"sqlite", "postgresql"}) == "postgresql")
        return db::OpenPostgres(db::PostgresConninfoFromSettings());
    const auto pasta = Setting("database/folder");
    // SQLite needs the folder setting; the user setting has a default.
    if (!pasta)
        throw db::DatabaseError("Configuração database/folder não informada");
    return db::OwnSqlite(erp::OpenSqlite(*pasta, Setting("database/user", "ORNIX")));
}

}  // namespace

TDataModule_Library::TDataModule_Library()
    : parametros_(std::begin(kParametrosConfigurados), std::end(kParametrosConfigurados)) {
    DataModuleCreate();
    ConfigurarConexaoPropria();
}

TDataModule_Library::~TDataModule_Library() {
    db::Session::instance().detach(db::kDataBase);
}

void TDataModule_Library::DataModuleCreate() {
    const auto arquivo = pastaExecutavel() / "traducaodevexpress.ini";
    if (!std::filesystem::exists(arquivo))
        return;
    const IniFile ini = IniFile::load(arquivo);
    const auto idiomas = ini.sections();
    if (idiomas.empty())
        return;
    // Takes the second section when there are two or more, else the only one: [A, B, C] gives B,
    // and [A] gives A.
    const std::string& escolhido = idiomas[std::min<size_t>(1, idiomas.size() - 1)];
    for (const auto& chave : ini.keys(escolhido))
        textosControles_[chave] = ini.value(escolhido, chave, "");
}

void TDataModule_Library::ConfigurarConexaoPropria() {
    // The opener runs when the session opens the connection. The after-connect callback captures
    // this.
    db::Session::instance().setOpener(db::kDataBase, abrirConexaoPropria,
                                      [this] { Database1AfterConnect(); });
}

void TDataModule_Library::Database1AfterConnect() {
    const std::string empresaTexto = Parametro("DEFAULT COMPANY");
    // A DEFAULT COMPANY that is not numeric falls back to company 1 when it is bound below.
    const auto empresa = TryStrToFloat(empresaTexto);

    db::Query q(db::kDataBase);
    // The key of the session's scratch tables, read while the login role still sees it.
    q.setSQL("BEGIN ORNIX.FIXAR_SESSAO; END;");
    q.execSQL();
    q.setSQL("SET ROLE ORNIX_USER IDENTIFIED BY :senha");
    // The role password comes from settings, is empty by default and is bound as a parameter
    // rather than spliced into the SQL.
    q.param("senha").setAsString(Setting("database/role_password", ""));
    q.execSQL();
    q.setSQL("BEGIN ORNIX.SET_NLS_PARAMETERS; END;");
    q.execSQL();
    q.setSQL("BEGIN ORNIX.PKG_ORNIX.SET_EMPRESA(:empresa); END;");
    q.param("empresa").setAsFloat(empresa ? *empresa : 1.0);
    q.execSQL();
}

void TDataModule_Library::AdotarConexao(const PA_HandleBanco& handle) {
    auto& sessao = db::Session::instance();
    // Maps the handle's type to an adopting call; an unknown type throws.
    auto adotar = [&] {
        switch (handle.tipo) {
            case PA_BANCO_SQLITE:
                return db::AdoptSqlite(static_cast<sqlite3*>(handle.nativo));
            case PA_BANCO_POSTGRESQL:
                return db::AdoptPostgres(static_cast<pg_conn*>(handle.nativo));
            default:
                throw db::DatabaseError("Tipo de banco de dados desconhecido: " +
                                        std::to_string(handle.tipo));
        }
    };
    // The old connection is detached before adopting, so a throw from adotar leaves kDataBase with
    // nothing attached.
    sessao.detach(db::kDataBase);
    sessao.attach(db::kDataBase, adotar());

    // The session's parameter text is split into lines, one NAME=VALUE per line.
    const std::string texto = LerParametrosSessao();
    parametros_.clear();
    std::istringstream linhas(texto);
    for (std::string linha; std::getline(linhas, linha);)
        parametros_.push_back(linha);

    const auto idioma = TryStrToInt(Parametro("LANGUAGE"));
    // Any LANGUAGE outside 1 to 3, or one that is not numeric, selects 1.
    idioma_ = idioma && *idioma >= 1 && *idioma <= 3 ? static_cast<int>(*idioma) : 1;
}

std::string TDataModule_Library::Parametro(const std::string& nome) const {
    return ValorParametro(parametros_, nome);
}

// Any number other than 2 or 3 gives Portuguese, which matches idioma_'s fallback.
const char* TDataModule_Library::NomeIdioma(int idioma) {
    switch (idioma) {
        case 2:
            return "Spanish";
        case 3:
            return "English";
        default:
            return "Portuguese";
    }
}

}  // namespace pa
