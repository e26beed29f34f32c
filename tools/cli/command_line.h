// A program's command line on QCommandLineParser, with what every program of the project shares:
// -h/--help (usage on stdout, exit 0), -v/--version ("NAME VERSION", exit 0), unknown options and
// stray arguments refused (exit 2, named), every number checked, and no password in a PostgreSQL
// connection string.
#pragma once

#include <QCommandLineParser>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pa::cli {

// The longest pause or wait in milliseconds an option takes: an hour.
inline constexpr long long kMaxMs = 3600000;

// The refusal of --sqlite together with --postgres, in every program that takes both.
inline constexpr const char* kBothDatabases = "use --sqlite ou --postgres, não os dois";

// A value the program cannot take: its run ends with exit code 2 and this text.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `text`, the value of --`option`, as a whole number within [min, max]; a UsageError naming the
// option, the range and the text otherwise.
long long WholeNumber(const QString& option, const QString& text, long long min, long long max);

// The parser's usage in Portuguese, with the program shown by its name (not by the path it was
// started from): Qt's own headings ("Usage:", "[options]", "Options:", "Arguments:") in ours.
QString HelpText(const QCommandLineParser& parser, const char* program);
// Why the parser refused the line, in Portuguese: an unknown option, an option without its value
// or with one it does not take.
QString ErrorText(const QCommandLineParser& parser);

class CommandLine {
  public:
    CommandLine(const char* program, const QString& description);
    QCommandLineParser& parser() { return parser_; }

    // Arguments without an option (a file...) are taken, shown in the usage under `name`;
    // without this call any is refused.
    void acceptPositional(const QString& name, const QString& description);

    // Parses `arguments` (QCoreApplication::arguments(): the program's path first) and, unless help
    // or version was asked or the line is wrong, runs `body`: its result, 2 after a UsageError, 1
    // after any other exception (its text written after the program's name).
    int run(const QStringList& arguments, const std::function<int()>& body);

    bool isSet(const QString& option) const { return parser_.isSet(option); }
    QString value(const QString& option) const { return parser_.value(option); }
    // The option's value as a whole number within [min, max]; `fallback` when it is not given.
    long long number(const QString& option, long long min, long long max,
                     long long fallback = 0) const;
    // Each value of a repeatable option as a whole number within [min, max].
    std::vector<long long> numbers(const QString& option, long long min, long long max) const;
    // Each value of a repeatable option as a decimal number (point or comma) within [min, max].
    std::vector<double> decimals(const QString& option, double min, double max) const;
    // The ERP database is --sqlite PASTA or --postgres CONNINFO, never both (kBothDatabases);
    // with `required`, one of them must be given. A UsageError otherwise.
    void checkDatabase(bool required) const;
    // The option's PostgreSQL connection string; refused when it carries a password.
    std::string conninfo(const QString& option) const;

    // Writes "PROGRAM: message" and where to see the options on stderr; returns 2.
    int refuse(const QString& message) const;

  private:
    const char* program_;
    bool positional_ = false;
    QCommandLineParser parser_;
    QCommandLineOption help_{{"h", "help"}, "Mostra estas opções."};
    QCommandLineOption version_{{"v", "version"}, "Mostra a versão."};
};

}  // namespace pa::cli
