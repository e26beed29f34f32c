/*
 * These tests drive the settings reader through its public calls: Setting, SettingNumber,
 * SettingChoice, SettingsFiles, SettingsWarnings and ReloadSettings. The fixture saves and clears
 * every environment variable the tests touch, then writes station.ini into a temporary folder with
 * mode 0600. It points PA_CONFIG at that file and sends XDG_CONFIG_DIRS and HOME into the same
 * folder, so no file from the machine running the tests can take part. Values are cached, so each
 * test changes files, modes or variables and then calls ReloadSettings before it checks anything.
 * TearDown restores the saved variables and reloads, so later tests start from the original
 * environment.
 */
#include "common/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "tests/common/temp_dir.h"

namespace pa {
namespace {

// The password holds ';' and '#' so ReadsTheFile can show that a value is kept whole and not cut
// at a comment sign.
constexpr const char* kStationIni =
    "[database]\n"
    "backend=postgresql\n"
    "user=estacao\n"
    "password=s3nha;#forte\n"
    "[ports]\n"
    "COM3=/dev/ttyUSB0\n"
    "[opc]\n"
    "library-path=/opt/opc/libopc.so\n";

// Points the settings at a file of the test's own and puts the environment back afterwards.
class SettingsTest : public testing::Test {
  protected:
    void SetUp() override {
        // Every variable any test here sets must be in this list. One left out would keep its test
        // value after TearDown and leak into later tests.
        for (const char* name : {"PA_CONFIG", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "HOME",
                                 "PA_DATABASE_BACKEND", "PA_DATABASE_PASSWORD", "PA_PORTS_COM3",
                                 "PA_OPC_LIBRARY_PATH", "PA_CONVEYOR_TORFRESMA_PORT"}) {
            const char* value = std::getenv(name);
            // nullopt records "unset" apart from "set to empty", because an empty variable still
            // counts as a value.
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        // Mode 0600 keeps the file private, so by default the password in it is taken.
        file_ = writeIni(kStationIni, 0600);
        setenv("PA_CONFIG", file_.c_str(), 1);
        // No machine or user file of the machine running the tests.
        setenv("XDG_CONFIG_DIRS", (dir_.path() / "etc1").c_str(), 1);
        // These folders start out empty, so the PA_CONFIG file is the only one read. The layering
        // test fills them later.
        setenv("HOME", (dir_.path() / "home").c_str(), 1);
        // Needed because the cache may still hold what the previous test loaded.
        ReloadSettings();
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        // Reloads after restoring, so the cache no longer refers to this test's folder, which is
        // removed once the fixture is destroyed.
        ReloadSettings();
    }
    // Called without a name it overwrites file_, the file PA_CONFIG points to, which is how tests
    // replace its content.
    std::filesystem::path writeIni(std::string_view text, mode_t mode,
                                   const std::filesystem::path& name = "station.ini") {
        const auto file = dir_.write(name, text);
        // Set by chmod after the write, because a file created by the stream gets a mode shaped by
        // the umask and not the one the case needs.
        chmod(file.c_str(), mode);
        return file;
    }

    test::TempDir dir_;
    std::filesystem::path file_;
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(SettingsTest, ReadsTheFile) {
    // The PA_CONFIG file comes last in the list, as the most specific layer.
    EXPECT_EQ(SettingsFiles().back(), file_);
    EXPECT_EQ(Setting("database/backend"), "postgresql");
    // Sections and keys match whatever their letter case.
    EXPECT_EQ(Setting("Database/User"), "estacao");
    EXPECT_EQ(Setting("database/password"), "s3nha;#forte");  // no comments after a value
    EXPECT_EQ(Setting("ports/com3"), "/dev/ttyUSB0");
    EXPECT_EQ(Setting("database/host"), std::nullopt);
    EXPECT_EQ(Setting("database/host", "localhost"), "localhost");
    // A key given without a section is not found, even though backend exists under [database].
    EXPECT_EQ(Setting("backend"), std::nullopt);
}

TEST_F(SettingsTest, EnvironmentOverridesTheFile) {
    setenv("PA_DATABASE_BACKEND", "sqlite", 1);
    setenv("PA_PORTS_COM3", "/dev/pts/7", 1);
    setenv("PA_OPC_LIBRARY_PATH", "/usr/lib/libopc.so", 1);
    // An empty variable still overrides the file, so the fallback at the check below is not used.
    setenv("PA_DATABASE_PASSWORD", "", 1);  // set but empty still counts
    ReloadSettings();
    EXPECT_EQ(Setting("database/backend"), "sqlite");
    EXPECT_EQ(Setting("ports/COM3"), "/dev/pts/7");
    EXPECT_EQ(Setting("opc/library-path"), "/usr/lib/libopc.so");
    EXPECT_EQ(Setting("database/password", "fallback"), "");
    // Only the keys that have a variable change. The user still comes from the file.
    EXPECT_EQ(Setting("database/user"), "estacao");
}

TEST_F(SettingsTest, AreReadOnceUntilReloaded) {
    EXPECT_EQ(Setting("database/backend"), "postgresql");
    // Neither the rewritten file nor the new variable shows until ReloadSettings is called.
    writeIni("[database]\nbackend=sqlite\n", 0600);
    setenv("PA_PORTS_COM3", "/dev/pts/9", 1);
    EXPECT_EQ(Setting("database/backend"), "postgresql");
    EXPECT_EQ(Setting("ports/COM3"), "/dev/ttyUSB0");
    ReloadSettings();
    EXPECT_EQ(Setting("database/backend"), "sqlite");
    EXPECT_EQ(Setting("ports/COM3"), "/dev/pts/9");
}

// Read access for the group (0640) still counts as private. Read access for others (0644, 0604)
// drops only the secret and gives one read warning. Write access for the group or others (0660,
// 0602) refuses the whole file and gives only the change warning.
TEST_F(SettingsTest, SecretsComeFromTheFileOnlyWhenOthersCannotReadIt) {
    struct Case {
        mode_t mode;
        bool secretTaken;
        bool fileRefused;  // another user could change it: nothing of it counts
    } cases[] = {
        {0600, true, false},
        {0400, true, false},
        {0640, true, false},  // root:producao 0640, as
                              // /etc keeps secrets
        {0644, false, false},
        {0604, false, false},
        {0660, false, true},
        {0602, false, true},
    };
    for (const auto& c : cases) {
        chmod(file_.c_str(), c.mode);
        ReloadSettings();
        // std::oct prints the mode in octal, so a failure names the case as it is written in the
        // table.
        EXPECT_EQ(Setting("database/password").has_value(), c.secretTaken) << std::oct << c.mode;
        EXPECT_EQ(Setting("database/user").has_value(), !c.fileRefused) << std::oct << c.mode;
        const auto warnings = SettingsWarnings();
        const auto count = [&](const char* text) {
            return std::count_if(warnings.begin(), warnings.end(),
                                 [&](auto& w) { return w.find(text) != std::string::npos; });
        };
        // Worked case: for 0644, secretTaken and fileRefused are both false, so one read warning
        // is expected. For 0660 the file is refused, so the count is 0 here and 1 below.
        EXPECT_EQ(count("pode ser lido por outros usuários"),
                  c.secretTaken || c.fileRefused ? 0 : 1)
            << std::oct << c.mode;
        EXPECT_EQ(count("pode ser alterado por outros usuários"), c.fileRefused ? 1 : 0)
            << std::oct << c.mode;
    }
    // Even with a file that others can read, a password from the environment is used. The
    // restriction applies only to secrets taken from files.
    chmod(file_.c_str(), 0644);
    setenv("PA_DATABASE_PASSWORD", "do-ambiente", 1);
    ReloadSettings();
    EXPECT_EQ(Setting("database/password"), "do-ambiente");
}

// As root every file can be read: the service's own user is another one.
TEST_F(SettingsTest, AFileTheUserCannotReadIsNamedWithTheUser) {
    // Only root can switch to another user. As root the file would be readable anyway, so the test
    // becomes user 65534.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    // 0755 lets the other user reach the file, and 0600 then denies the read, so the error is
    // Permission denied and not a missing path.
    chmod(dir_.path().c_str(), 0755);
    chmod(file_.c_str(), 0600);
    // The body runs in a child process, so giving up root does not affect the test runner. setgid
    // must come before setuid, because after setuid the process may no longer change its group.
    // std::_Exit leaves without running destructors, so the child does not remove the shared
    // folder. The regex accepts the user shown by name or by number.
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                std::_Exit(2);
            ReloadSettings();
            const auto warnings = SettingsWarnings();
            for (const auto& w : warnings)
                std::fprintf(stderr, "%s\n", w.c_str());
            const bool named = std::any_of(warnings.begin(), warnings.end(), [](auto& w) {
                return w.find("/station.ini: o usuário nobody não pode ler o arquivo") !=
                       std::string::npos;
            });
            std::_Exit(named && !Setting("database/backend") ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "station.ini: o usuário (nobody|65534) não pode ler o arquivo \\(Permission denied\\)");
}

TEST_F(SettingsTest, FindsTheFileInTheConfigFolders) {
    // Without PA_CONFIG, the file is looked up under XDG_CONFIG_HOME first, then under
    // HOME/.config.
    unsetenv("PA_CONFIG");
    const auto xdgFile =
        writeIni("[sound]\nerror=/xdg/erro.wav\n", 0600, "xdg/producao_automatizada/station.ini");
    const auto homeFile = writeIni("[sound]\nerror=/home/erro.wav\n", 0600,
                                   "home/.config/producao_automatizada/station.ini");
    setenv("HOME", (dir_.path() / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_.path() / "xdg").c_str(), 1);
    ReloadSettings();
    EXPECT_EQ(SettingsFiles().back(), xdgFile);
    EXPECT_EQ(Setting("sound/error"), "/xdg/erro.wav");

    // Set to empty, not unset: an empty XDG_CONFIG_HOME falls back to the HOME path.
    setenv("XDG_CONFIG_HOME", "", 1);
    ReloadSettings();
    EXPECT_EQ(SettingsFiles().back(), homeFile);
    EXPECT_EQ(Setting("sound/error"), "/home/erro.wav");
}

TEST_F(SettingsTest, MissingFileMeansNoSettings) {
    // A missing file is not an error. Its keys are simply absent, while variables still apply.
    setenv("PA_CONFIG", (dir_.path() / "absent.ini").c_str(), 1);
    setenv("PA_DATABASE_BACKEND", "sqlite", 1);
    ReloadSettings();
    EXPECT_EQ(Setting("database/user"), std::nullopt);
    EXPECT_EQ(Setting("database/backend"), "sqlite");
}

// Each file over the ones before it, the environment over all; a secret is taken from the most
// specific private file that has it.
TEST_F(SettingsTest, TheFilesLayerFromTheMachineToTheEnvironment) {
    // Trace of the results: backend comes from the variable. host comes from the user file, over
    // both machine files. port is "1" because etc1 is listed first in XDG_CONFIG_DIRS and wins
    // over etc2. sslmode exists only in etc2. The password "legivel" in the PA_CONFIG file is
    // dropped because that file is 0644, so the user file's 0600 value is used.
    writeIni("[database]\nbackend=maquina2\nhost=maquina2\nport=2\nsslmode=m2\n", 0644,
             "etc2/producao_automatizada/station.ini");
    writeIni("[database]\nbackend=maquina1\nhost=maquina1\nport=1\n", 0644,
             "etc1/producao_automatizada/station.ini");
    writeIni("[database]\nbackend=usuario\nhost=usuario\npassword=do-usuario\n", 0600,
             "home/.config/producao_automatizada/station.ini");
    writeIni("[database]\nbackend=pa_config\npassword=legivel\n", 0644);
    setenv("XDG_CONFIG_DIRS",
           ((dir_.path() / "etc1").string() + ":" + (dir_.path() / "etc2").string()).c_str(), 1);
    setenv("PA_DATABASE_BACKEND", "ambiente", 1);
    ReloadSettings();
    // Four files are read: the two machine folders, the user file and the PA_CONFIG file.
    EXPECT_EQ(SettingsFiles().size(), 4u);
    EXPECT_EQ(Setting("database/backend"), "ambiente");
    EXPECT_EQ(Setting("database/host"), "usuario");
    EXPECT_EQ(Setting("database/port"), "1");
    EXPECT_EQ(Setting("database/sslmode"), "m2");
    EXPECT_EQ(Setting("database/password"), "do-usuario");  // PA_CONFIG's is readable by others
}

// A file that another user could change is refused whole and named: the file, or a folder on
// its path, writable by its group or by all (a folder with the sticky bit, as /tmp, is fine).
TEST_F(SettingsTest, AFileOthersCouldChangeIsRefusedAndNamed) {
    // Each case sets the file mode and the mode of the folder that holds it. A folder at 01777 is
    // world-writable, but with the sticky bit it is not refused.
    const std::string pasta = dir_.path().string();
    struct Caso {
        mode_t arquivo, pasta;
        bool recusado;
        std::string nomeado;
    } casos[] = {
        {0600, 0700, false, ""},
        {0644, 0755, false, ""},
        {0666, 0700, true, file_.string()},
        {0602, 0700, true, file_.string()},
        {0620, 0700, true, file_.string()},
        {0600, 0777, true, pasta},
        {0600, 0770, true, pasta},
        {0600, 01777, false, ""},
    };
    for (const Caso& c : casos) {
        chmod(file_.c_str(), c.arquivo);
        chmod(dir_.path().c_str(), c.pasta);
        ReloadSettings();
        SCOPED_TRACE(testing::Message() << std::oct << c.arquivo << " in " << c.pasta);
        EXPECT_EQ(Setting("database/backend").has_value(), !c.recusado);
        // Among the cases that are not refused, only a 0600 file keeps its password. The 0644 case
        // loses it because others can read the file.
        EXPECT_EQ(Setting("database/password").has_value(), !c.recusado && c.arquivo == 0600);
        const auto avisos = SettingsWarnings();
        const bool nomeado = std::any_of(avisos.begin(), avisos.end(), [&](const std::string& a) {
            // The warning must start with the refused file and then name the culprit, which is the
            // file itself or its folder.
            return a.starts_with(file_.string() + " recusado") &&
                   a.find(": " + c.nomeado + " pode ser alterado por outros usuários") !=
                       std::string::npos;
        });
        EXPECT_EQ(nomeado, c.recusado) << testing::PrintToString(avisos);
    }
    // Puts back the 0700 mode that mkdtemp gives the folder.
    chmod(dir_.path().c_str(), 0700);
}

// Through a link the file that counts is the one linked to, in its own folder.
TEST_F(SettingsTest, ALinkIsJudgedByTheFileItLeadsTo) {
    // The target sits in a folder open to all without a sticky bit, while the link sits in the
    // private test folder. Refusal must come from the target's folder.
    const auto aberta = dir_.path() / "aberta";
    std::filesystem::create_directory(aberta);
    const auto alvo = writeIni("[database]\nbackend=alheio\n", 0644, "aberta/station.ini");
    chmod(aberta.c_str(), 0777);
    const auto link = dir_.path() / "link.ini";
    std::filesystem::create_symlink(alvo, link);
    setenv("PA_CONFIG", link.c_str(), 1);
    ReloadSettings();
    EXPECT_EQ(Setting("database/backend"), std::nullopt);
    // ASSERT and not EXPECT, so the [0] below is only reached when that warning exists.
    ASSERT_EQ(SettingsWarnings().size(), 1u);
    EXPECT_NE(SettingsWarnings()[0].find(aberta.string() + " pode ser alterado"), std::string::npos)
        << SettingsWarnings()[0];
    chmod(aberta.c_str(), 0700);
}

TEST_F(SettingsTest, UnknownKeysAndSectionsAreReportedWithTheirFileAndLine) {
    writeIni(
        "; estação 1\n[database]\nbackend=sqlite\nbackedn=x\n[conveyer]\nport=1\n"
        "[ports]\nCOM9=/dev/ttyS8\n",
        0600);
    ReloadSettings();
    const std::string f = file_.string();
    EXPECT_EQ(SettingsWarnings(),
              (std::vector<std::string>{f + ":4: chave desconhecida database/backedn",
                                        f + ":6: seção desconhecida [conveyer] (chave port)"}));
    EXPECT_EQ(Setting("database/backend"), "sqlite");
}

// A value that does not parse is named once, in one sentence, with the file and the line it is
// on (or the variable it comes from), the key and the value, and what the key takes.
TEST_F(SettingsTest, AValueThatDoesNotParseIsNamedWithItsFileLineKeyAndValue) {
    // Parse errors are thrown as InvalidSetting when the value is read and never added to
    // SettingsWarnings. "PostgreSQL" is accepted without regard to case, and spaces around " 2001
    // " are trimmed.
    const std::string f = file_.string();
    struct Caso {
        const char* arquivo;
        const char* variavel;              // PA_CONVEYOR_TORFRESMA_PORT, when not null
        std::string erroPorta, erroBanco;  // empty: the value is taken
    };
    const std::vector<Caso> casos = {
        {"[database]\nbackend=sqlit\n", nullptr, "",
         "configuração inválida em " + f +
             ", linha 2: database/backend=sqlit (esperado: sqlite ou postgresql)"},
        {"; estação 1\n[Conveyor]\nTorfresma_Port = abc\n[database]\nbackend=PostgreSQL\n", nullptr,
         "configuração inválida em " + f +
             ", linha 3: conveyor/torfresma_port=abc (esperado: um número inteiro de 0 a 65535)",
         ""},
        {"[conveyor]\ntorfresma_port=70000\n", nullptr,
         "configuração inválida em " + f +
             ", linha 2: conveyor/torfresma_port=70000 (esperado: um número inteiro de 0 a 65535)",
         ""},
        {"[conveyor]\ntorfresma_port=2001\n", "12x",
         "configuração inválida na variável PA_CONVEYOR_TORFRESMA_PORT: "
         "conveyor/torfresma_port=12x (esperado: um número inteiro de 0 a 65535)",
         ""},
        {"[conveyor]\ntorfresma_port= 2001 \n", nullptr, "", ""},
    };
    for (const Caso& c : casos) {
        writeIni(c.arquivo, 0600);
        if (c.variavel)
            setenv("PA_CONVEYOR_TORFRESMA_PORT", c.variavel, 1);
        else
            unsetenv("PA_CONVEYOR_TORFRESMA_PORT");
        ReloadSettings();
        // Returns the message of the thrown InvalidSetting, or an empty string when the read
        // succeeds.
        const auto erro = [](const std::function<void()>& ler) {
            try {
                ler();
            } catch (const InvalidSetting& e) {
                return std::string(e.what());
            }
            return std::string();
        };
        EXPECT_EQ(erro([] { SettingNumber("conveyor/torfresma_port", 2000, 0, 65535); }),
                  c.erroPorta)
            << c.arquivo;
        EXPECT_EQ(erro([] {
                      SettingChoice("database/backend", "sqlite", {"sqlite", "postgresql"});
                  }),
                  c.erroBanco)
            << c.arquivo;
        EXPECT_EQ(SettingsWarnings(), std::vector<std::string>{}) << c.arquivo;
    }
    // The last case left " 2001 " in the file with no variable set. No backend is given there, so
    // the default sqlite comes back.
    EXPECT_EQ(SettingNumber("conveyor/torfresma_port", 2000, 0, 65535), 2001);
    EXPECT_EQ(SettingChoice("database/backend", "sqlite", {"sqlite", "postgresql"}), "sqlite");
    writeIni("[database]\nbackend=PostgreSQL\n", 0600);
    ReloadSettings();
    // With the key gone, the default 2000 is returned. The choice comes back in the letter case of
    // the listed option.
    EXPECT_EQ(SettingNumber("conveyor/torfresma_port", 2000, 0, 65535), 2000);
    EXPECT_EQ(SettingChoice("database/backend", "sqlite", {"sqlite", "postgresql"}), "postgresql");
}

// The commented sample that the package installs names every key this system reads, and no
// other: with its keys uncommented it reads without a warning.
TEST_F(SettingsTest, TheSampleFileNamesOnlyKnownKeys) {
    // PA_SETTINGS_SAMPLE names the path of the sample file that gets installed.
    std::ifstream in(PA_SETTINGS_SAMPLE);
    ASSERT_TRUE(in) << PA_SETTINGS_SAMPLE;
    std::string texto, linha;
    int chaves = 0;
    while (std::getline(in, linha)) {
        // A line counts as a commented key when it starts with ';', holds '=' and has no space
        // before the '='. find(' ') returns npos when there is no space, and npos is larger than
        // any position. Prose such as "; a = b" stays a comment.
        if (linha.starts_with(";") && linha.find('=') != std::string::npos &&
            linha.find(' ') > linha.find('=')) {
            linha.erase(0, 1);
            ++chaves;
        }
        texto += linha + "\n";
    }
    // Requires at least ten keys, so a sample whose keys are written in some other form cannot
    // pass with nothing checked.
    EXPECT_GE(chaves, 10);
    writeIni(texto, 0600);
    ReloadSettings();
    EXPECT_EQ(SettingsWarnings(), std::vector<std::string>{});
}

}  // namespace
}  // namespace pa
