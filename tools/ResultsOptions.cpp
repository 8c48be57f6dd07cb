// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ResultsOptions.h"

#include "core/runtime/Installation.h"
#include "tools/Command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

namespace tools {
namespace {

// Parses the options shared by the quiz-results commands, builds their help and works out which
// settings and which test they mean. A bit mask chooses the option groups, and the same mask
// should go to helpWith() and parseResultsArgs() so that the help matches what is accepted.
// Parsing fills a ResultsArgs without opening the question file; selectTest() later turns its raw
// test value into a filter, and settingsFor() lays the database choice over the settings read from
// disk. Callers look at exitNow before using any other field.
const char* const kSourceHelp = QT_TRANSLATE_NOOP(
    "quiz-results", "\n"
                    "Откуда читать (по умолчанию — как в настройках установки):\n"
                    "  --database ФАЙЛ     локальная база SQLite\n"
                    "  --server СТРОКА     сервер PostgreSQL, строка подключения libpq, например\n"
                    "                      \"host=school dbname=quiz user=teacher\" (пароль — в ~/.pgpass)\n"
                    "  --settings ФАЙЛ     другой файл настроек вместо файла установки\n");

const char* const kFilterHelp = QT_TRANSLATE_NOOP(
    "quiz-results", "\n"
                    "Отбор:\n"
                    "  --from ДАТА         начатые в этот день (ГГГГ-ММ-ДД) и позже\n"
                    "  --to ДАТА           начатые в этот день и раньше\n"
                    "  --pupil ТЕКСТ       ученик: часть учётной записи или её полного имени\n"
                    "  --folder ТЕКСТ      часть пути к папке с файлом вопросов\n");

// status, send and quarantine read only the local database, never the server.
const char* const kDatabaseOption =
    QT_TRANSLATE_NOOP("quiz-results", "  --database ФАЙЛ     другая локальная база\n");

// Gives the first moment of a local calendar day, in UTC. At UTC+3, 2024-05-31 becomes 2024-05-30
// 21:00 UTC. startOfDay() also copes with zones where a clock change skips midnight. For text that
// is no date, ok is false and the result is an invalid QDateTime.
QDateTime dayStart(const QString& text, bool* ok)
{
    const QDate d = QDate::fromString(text, Qt::ISODate);
    *ok = d.isValid();
    return d.startOfDay().toUTC();
}

bool isSha256(const QString& s)
{
    // Static, so the pattern is compiled once. The anchors keep a longer path that merely contains
    // 64 hex digits from passing as a fingerprint.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex.match(s).hasMatch();
}

} // namespace

// Registers the allowed options, parses, then copies values into the result. A set exitNow means
// the command must stop with that code; the other fields may then be unset or hold rejected
// values.
ResultsArgs parseResultsArgs(const QStringList& list, const QString& help, unsigned allowed)
{
    QCommandLineParser parser;
    parser.addOption(option({QStringLiteral("settings")}, "ФАЙЛ"));
    // An option that is not registered cannot appear in optionNames() below, so its field keeps
    // its default.
    if (allowed & kOutput)
        parser.addOption(option({QStringLiteral("o")}, "ФАЙЛ"));
    if (allowed & kSource)
        parser.addOptions(
            {option({QStringLiteral("database")}, "ФАЙЛ"), option({QStringLiteral("server")}, "СТРОКА")});
    if (allowed & kCsv)
        parser.addOptions({option({QStringLiteral("csv")}), option({QStringLiteral("xlsx")}),
                           option({QStringLiteral("answers")}),
                           option({QStringLiteral("separator")}, "ЗНАК")});
    if (allowed & kTest)
        parser.addOption(option({QStringLiteral("test")}, "ОТПЕЧАТОК"));
    if (allowed & kReport)
        parser.addOption(option({QStringLiteral("sort")}, "ПОРЯДОК"));
    if (allowed & kFilter)
        parser.addOptions({option({QStringLiteral("from")}, "ДАТА"), option({QStringLiteral("to")}, "ДАТА"),
                           option({QStringLiteral("pupil")}, "ТЕКСТ"),
                           option({QStringLiteral("folder")}, "ТЕКСТ")});
    const Arguments parsed = parseArguments(parser, list, help, 0, 0);
    ResultsArgs a;
    a.exitNow = parsed.exitNow;
    if (a.exitNow)
        return a;
    QString bad; // the fault, named
    // In the order given, so that the report names the selection as the teacher wrote it; an
    // option given twice counts with its last value.
    QHash<QString, qsizetype> seen;
    for (const QString& name : parser.optionNames()) {
        // optionNames() repeats a name for each use, while values() lists that option's values in
        // order; seen counts the uses so far to pair them. For --pupil A --from D --pupil B, the
        // two pupil entries take indexes 0 and 1, giving A and then B. A flag has no values, so
        // value() yields an empty string.
        const QString value = parser.values(name).value(seen[name]++);
        if (name == QStringLiteral("o")) {
            a.output = value;
        } else if (name == QStringLiteral("database")) {
            a.database = value;
        } else if (name == QStringLiteral("server")) {
            a.server = value;
        } else if (name == QStringLiteral("settings")) {
            a.settingsFile = value;
        } else if (name == QStringLiteral("csv")) {
            a.csv = true;
        } else if (name == QStringLiteral("xlsx")) {
            a.xlsx = true;
        } else if (name == QStringLiteral("answers")) {
            a.answers = true;
        } else if (name == QStringLiteral("separator")) {
            // The word tab stands for the character, which is awkward to type in a shell; a
            // literal tab passes the check too. The message quotes the value as typed.
            a.separator = value == QStringLiteral("tab") ? QStringLiteral("\t") : value;
            if (a.separator != QStringLiteral(";") && a.separator != QStringLiteral(",") &&
                a.separator != QStringLiteral("\t"))
                bad = QCoreApplication::translate("quiz-results", "разделитель — «;», «,» или tab, а не «%1»")
                          .arg(value);
        } else if (name == QStringLiteral("test")) {
            // Kept raw, fingerprint or path, until selectTest() decides which it is.
            a.test = value;
        } else if (name == QStringLiteral("sort")) {
            if (value == QStringLiteral("name"))
                a.order = results::PupilOrder::Name;
            else if (value == QStringLiteral("mark"))
                a.order = results::PupilOrder::Mark;
            else if (value == QStringLiteral("time"))
                a.order = results::PupilOrder::Time;
            else
                bad = QCoreApplication::translate("quiz-results", "порядок — name, mark или time, а не «%1»")
                          .arg(value);
        } else if (name == QStringLiteral("from") || name == QStringLiteral("to")) {
            bool ok = false;
            const bool from = name == QStringLiteral("from");
            const QDateTime t = dayStart(value, &ok);
            // The upper bound is the start of the next day, so that the named day is covered
            // whole: --to 2024-05-31 stores local 2024-06-01 00:00, converted to UTC. Adding a
            // calendar day, not 24 hours, stays right when the clocks change.
            if (from)
                a.filter.from = t;
            else
                a.filter.to = QDate::fromString(value, Qt::ISODate).addDays(1).startOfDay().toUTC();
            if (!ok)
                bad = QCoreApplication::translate("quiz-results", "не дата ГГГГ-ММ-ДД: %1").arg(value);
            // The selection in words, as the report (a Russian document) names it: not translated.
            a.selection << QStringLiteral("%1 %2").arg(from ? QStringLiteral("с") : QStringLiteral("по"),
                                                       value);
        } else if (name == QStringLiteral("pupil")) {
            a.filter.pupil = value;
            // Not translated, as above.
            a.selection << QStringLiteral("ученик «%1»").arg(a.filter.pupil);
        } else if (name == QStringLiteral("folder")) {
            a.filter.folder = value;
            // Not translated, as above.
            a.selection << QStringLiteral("папка «%1»").arg(a.filter.folder);
        }
    }
    // A bad value does not stop the loop, so with several faults the last one found is reported.
    if (!bad.isEmpty()) {
        // Both texts go into one arg() call, so a %2 inside the user's value is not taken for a
        // placeholder.
        print(stderr, QCoreApplication::translate("quiz-results", "%1\n%2\nПодробнее: --help\n")
                          .arg(bad, help.section(u'\n', 0, 0)));
        a.exitNow = kUsage;
    }
    return a;
}

QString helpWith(const char* text, unsigned options)
{
    // Each part is marked for translation where it is written.
    QString h = QCoreApplication::translate("quiz-results", text);
    if (options & kFilter)
        h += QCoreApplication::translate("quiz-results", kFilterHelp);
    // --settings is always accepted. kSourceHelp already describes it, so the other branch adds
    // that line by itself.
    if (options & kSource)
        h += QCoreApplication::translate("quiz-results", kSourceHelp);
    else
        h += QCoreApplication::translate(
            "quiz-results", "\n  --settings ФАЙЛ     другой файл настроек вместо файла установки\n");
    return h;
}

QString localHelpWith(const char* text)
{
    // Options of 0 make the help end with the --settings line, and the database line follows in
    // the same list.
    return helpWith(text, 0) + QCoreApplication::translate("quiz-results", kDatabaseOption);
}

QString settingsPath(const ResultsArgs& a)
{
    return a.settingsFile.isEmpty() ? runtime::installationSettingsPath() : a.settingsFile;
}

results::Settings settingsFor(const ResultsArgs& a)
{
    const QString file = settingsPath(a);
    results::Settings s = results::readSettings(file);
    // Applied after reading, so the command line wins over the file. Only the local path is
    // replaced here; a.server is not consulted.
    if (!a.database.isEmpty())
        s.localFile = a.database;
    for (const QString& w : s.warnings)
        print(stderr,
              QCoreApplication::translate("quiz-results", "quiz-results: настройки %1: %2\n").arg(file, w));
    return s;
}

// Call after parseResultsArgs() and before attempts are loaded. Without --test it succeeds and
// changes nothing. On false the message is already printed and the caller should just stop.
bool selectTest(ResultsArgs& a, QString* testFile)
{
    if (a.test.isEmpty())
        return true;
    // The fingerprint form is tried first, so a file whose name is 64 hex digits needs a path such
    // as ./NAME. Lower case makes both spellings give the same filter, and the selection shows
    // just the first 12 digits.
    if (isSha256(a.test)) {
        a.filter.test = a.test.toLower();
        // The report's words: not translated.
        a.selection << QStringLiteral("тест %1").arg(a.filter.test.left(12));
        return true;
    }
    a.filter.test = results::fileSha256(a.test);
    // An empty hash is taken as an unreadable file. testFile and the selection are left untouched
    // in that case.
    if (a.filter.test.isEmpty()) {
        print(stderr, QCoreApplication::translate(
                          "quiz-results", "quiz-results: --test: не прочитать файл вопросов %1 (и это не "
                                          "отпечаток из 64 шестнадцатеричных знаков)\n")
                          .arg(a.test));
        return false;
    }
    *testFile = a.test;
    // The report's words: not translated.
    a.selection << QStringLiteral("тест из файла %1").arg(a.test);
    return true;
}

} // namespace tools
