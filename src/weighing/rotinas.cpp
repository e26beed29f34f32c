#include "weighing/rotinas.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "common/number_text.h"

namespace pa::weighing {

std::string PastaTemporaria() {
    // The temporary folder is shared by every user of the machine: the work folder carries the
    // user's id and is private to them, so nobody else can plant files or links in it.
    // Qt gives an empty path when the temporary folder named by the environment does not exist.
    std::string temporaria = QDir::tempPath().toStdString();
    if (temporaria.empty())
        temporaria = "/tmp/ORNIX";
    std::error_code erro;
    std::filesystem::create_directories(temporaria, erro);
    const std::string pasta = temporaria + "/VELQUORA-" + std::to_string(::getuid());
    if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Não foi possível criar a pasta de trabalho " + pasta);
    struct stat st {};
    if (::lstat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        throw std::runtime_error("A pasta de trabalho " + pasta + " pertence a outro usuário");
    return pasta + "/";
}

std::string SomenteNumeros(std::string_view texto) {
    std::string r;
    for (char c : texto)
        if (c >= '0' && c <= '9')
            r.push_back(c);
    return r;
}

double TextoParaNumero(std::string_view texto, double padrao, const FormatSettings& fs) {
    // With a decimal comma the points are group separators; otherwise the settings' own group
    // separator is.
    const char grupo = fs.decimalSeparator == ',' ? '.' : fs.thousandSeparator;
    std::string semGrupos;
    for (char c : texto)
        if (c != grupo || c == fs.decimalSeparator)
            semGrupos.push_back(c);
    return TryStrToFloat(semGrupos, fs).value_or(padrao);
}

}  // namespace pa::weighing
