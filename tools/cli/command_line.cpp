/*
 * Wraps QCommandLineParser in the behaviour every program shares: Qt's English help and error
 * texts rewritten into Portuguese, option values checked as numbers within ranges, and one run
 * wrapper that maps each outcome to an exit code. CommandLine owns the parser, with -h and -v
 * registered at construction; a program adds its own options through parser(), calls
 * acceptPositional if it takes bare arguments, and then run, which parses the line and calls the
 * body. The number readers, checkDatabase and conninfo throw UsageError, which run turns into
 * refuse's message and exit 2; any other exception gives exit 1.
 */
#include "tools/cli/command_line.h"

#include <QCoreApplication>
#include <cstdio>

#include "db/connection.h"

namespace pa::cli {
namespace {

// "--OPTION espera um número (kind) de MIN a MAX, não 'TEXT'".
template <typename N>
UsageError OutOfRange(const QString& option, const char* kind, N min, N max, const QString& text) {
    // kind is " inteiro" or "" and lands right after "número". For example, option "motivo", range
    // 1 to 10 and text "x" give "--motivo espera um número inteiro de 1 a 10, não 'x'".
    return UsageError(QString("--%1 espera um número%2 de %3 a %4, não '%5'")
                          .arg(option, kind)
                          .arg(min)
                          .arg(max)
                          .arg(text)
                          .toStdString());
}

// What Qt's parser writes before and after the argument it names, and ours around it.
struct ParserError {
    // The English text up to the argument's name, and after it; the argument is whatever lies
    // between the two.
    const char* before;
    const char* after;
    const char* ours;  // %1: the argument
};
// Only these two parser messages are translated; any other error text leaves ErrorText unchanged.
constexpr ParserError kParserErrors[] = {
    {"Missing value after '", "'.", "%1 precisa de um valor"},
    {"Unexpected value after '", "'.", "%1 não leva valor"},
};

// The option as it is typed: -x, --name.
QString Typed(const QString& name) {
    // A one-character name is a short option: "x" gives "-x", "sqlite" gives "--sqlite".
    return (name.size() == 1 ? "-" : "--") + name;
}

}  // namespace

QString HelpText(const QCommandLineParser& parser, const char* program) {
    // split always yields at least one element, so lines.first() below always has a line to refer
    // to.
    QStringList lines = parser.helpText().split('\n');
    // "Usage: PATH [options] ARGUMENTS": PATH is how Qt names the program.
    const QString path = QCoreApplication::instance() ? QCoreApplication::arguments().constFirst()
                                                      : QString("<executable_name>");
    // A reference, so the edits below change the line inside lines.
    QString& usage = lines.first();
    const QString english = "Usage: " + path;
    // When Qt's first line does not start with this exact prefix, it is kept as it is.
    if (usage.startsWith(english)) {
        QString rest = usage.mid(english.size());
        // " [options]" is exactly 10 characters, the span replaced.
        if (rest.startsWith(" [options]"))
            rest.replace(0, 10, " [opções]");
        // For example, "Usage: /usr/bin/etiqueta [options] registro" becomes "Uso: etiqueta
        // [opções] registro".
        usage = "Uso: " + QString::fromUtf8(program) + rest;
    }
    for (QString& line : lines) {
        if (line == "Options:")
            line = "Opções:";
        else if (line == "Arguments:")
            line = "Argumentos:";
    }
    return lines.join('\n');
}

QString ErrorText(const QCommandLineParser& parser) {
    // Unknown options are listed first and in full, each with its dashes, so a line with two of
    // them names both.
    QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        for (QString& name : unknown)
            name = Typed(name);
        return (unknown.size() == 1 ? "opção desconhecida: " : "opções desconhecidas: ") +
               unknown.join(", ");
    }
    const QString text = parser.errorText();
    // For example, "Missing value after '--motivo'." loses its 21-character prefix and its
    // 2-character suffix and becomes "--motivo precisa de um valor".
    for (const ParserError& e : kParserErrors)
        if (text.startsWith(e.before) && text.endsWith(e.after))
            return QString(e.ours).arg(
                text.mid(qstrlen(e.before), text.size() - qstrlen(e.before) - qstrlen(e.after)));
    return text;
}

long long WholeNumber(const QString& option, const QString& text, long long min, long long max) {
    bool ok = false;
    // ok stays false for empty text, non-digits, or a value too large for a long long.
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < min || n > max)
        throw OutOfRange(option, " inteiro", min, max, text);
    return n;
}

CommandLine::CommandLine(const char* program, const QString& description) : program_(program) {
    parser_.setApplicationDescription(description);
    // With this mode a word after a single dash, such as -sqlite, is read as the long option
    // --sqlite.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOption(help_);
    parser_.addOption(version_);
}

void CommandLine::acceptPositional(const QString& name, const QString& description) {
    parser_.addPositionalArgument(name, description);
    positional_ = true;
}

int CommandLine::run(const QStringList& arguments, const std::function<int()>& body) {
    // A failed parse ends the run with exit 2 before help or version is looked at.
    if (!parser_.parse(arguments))
        return refuse(ErrorText(parser_));
    // Help and version are checked before stray arguments and before the body, so "-h extra" still
    // prints the usage.
    if (parser_.isSet(help_)) {
        std::fputs(HelpText(parser_, program_).toUtf8().constData(), stdout);
        return 0;
    }
    if (parser_.isSet(version_)) {
        std::printf("%s %s\n", program_, PA_VERSION);
        return 0;
    }
    if (!positional_ && !parser_.positionalArguments().isEmpty())
        return refuse("argumento inesperado: " + parser_.positionalArguments().constFirst());
    try {
        return body();
    } catch (const UsageError& e) {
        return refuse(QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program_, e.what());
        return 1;
    }
}

// fallback is returned without the range check, so it may lie outside [min, max], as the 0 passed
// with a minimum of 1 does.
long long CommandLine::number(const QString& option, long long min, long long max,
                              long long fallback) const {
    if (!parser_.isSet(option))
        return fallback;
    return WholeNumber(option, parser_.value(option), min, max);
}

std::vector<long long> CommandLine::numbers(const QString& option, long long min,
                                            long long max) const {
    std::vector<long long> numbers;
    // Values come in the order they were given; the first bad one throws, and none of the others
    // are returned.
    for (const QString& text : parser_.values(option))
        numbers.push_back(WholeNumber(option, text, min, max));
    return numbers;
}

std::vector<double> CommandLine::decimals(const QString& option, double min, double max) const {
    std::vector<double> numbers;
    for (const QString& text : parser_.values(option)) {
        bool ok = false;
        // A comma becomes a point on a copy, so "1,5" reads as 1.5, while "1.234,5" turns into
        // "1.234.5" and is refused.
        const double n = QString(text).replace(',', '.').toDouble(&ok);
        if (!ok || n < min || n > max)
            throw OutOfRange(option, "", min, max, text);
        numbers.push_back(n);
    }
    return numbers;
}

void CommandLine::checkDatabase(bool required) const {
    const bool sqlite = parser_.isSet("sqlite"), postgres = parser_.isSet("postgres");
    if (sqlite && postgres)
        throw UsageError(kBothDatabases);
    if (required && !sqlite && !postgres)
        throw UsageError("informe um banco: --sqlite PASTA ou --postgres CONNINFO");
}

std::string CommandLine::conninfo(const QString& option) const {
    const std::string conninfo = parser_.value(option).toStdString();
    // The password check runs before the string is handed to anyone, so a refused conninfo is
    // never used.
    if (pa::db::ConninfoHasPassword(conninfo))
        throw UsageError(
            "a senha não vai na linha de comando: use PGPASSWORD ou ~/.pgpass (outros usuários "
            "veem a linha de comando)");
    return conninfo;
}

int CommandLine::refuse(const QString& message) const {
    std::fprintf(stderr, "%s: %s\nUse --help para ver as opções.\n", program_,
                 message.toUtf8().constData());
    // The same exit code as a UsageError caught in run.
    return 2;
}

}  // namespace pa::cli
