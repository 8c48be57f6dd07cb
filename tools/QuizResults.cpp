// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-results: the attempts the quiz has kept, for the teacher. Reads the school's server when
// the installation sends results there, otherwise the local database. Exit codes: 0 done,
// 1 failed, 2 wrong usage.

#include "core/judge/ExamSettings.h"
#include "core/questions/QuestionsFolder.h"
#include "core/questions/ReplacingWriter.h"
#include "core/results/AnswerTexts.h"
#include "core/results/Attempt.h"
#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/results/Report.h"
#include "core/results/ServerReader.h"
#include "core/results/Settings.h"
#include "core/results/SqlRows.h"
#include "core/results/XlsxSheet.h"
#include "core/runtime/Failures.h"
#include "core/runtime/Installation.h"
#include "core/runtime/Language.h"
#include "core/runtime/Version.h"
#include "tools/Command.h"
#include "tools/ServerSetup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace {

using tools::kFailed;
using tools::kOk;
using tools::kUsage;
using tools::print;

// Marked here, translated where it is shown: each text is its own lookup key in the context
// "quiz-results". The command names are repeated in main()'s table, and the two have to agree.
const char* const kMainHelp = QT_TRANSLATE_NOOP(
    "quiz-results",
    "Использование: quiz-results КОМАНДА [ПАРАМЕТРЫ]\n"
    "Результаты опросов: каждая попытка ученика сохраняется.\n"
    "\n"
    "  list [ОТБОР]                    таблица попыток: когда, кто, компьютер, задано, верно, оценка\n"
    "  export --csv [-o ФАЙЛ] [ОТБОР]  попытки в CSV (UTF-8, строка заголовков)\n"
    "  export --xlsx -o ФАЙЛ [ОТБОР]   попытки в таблицу .xlsx: числа числами, время датами\n"
    "  status                          куда идут результаты, сколько ждёт отправки, последний сбой\n"
    "  send                            отправить ждущие попытки на сервер сейчас\n"
    "  quarantine [--retry]            попытки, которые сервер не принял, и почему; --retry — снова\n"
    "                                  поставить их в очередь на отправку\n"
    "  report -o ФАЙЛ.html [ОТБОР]     отчёт одной страницей: по тесту раздел с оценками, вопросами,\n"
    "                                  ответами учеников и надёжностью теста\n"
    "  grant УЧЁТНАЯ-ЗАПИСЬ            ещё одна попытка сверх предела [exam] attempts\n"
    "  setup-server                    база результатов на сервере школы: схема, роли, настройки\n"
    "\n"
    "quiz-results КОМАНДА --help рассказывает о каждой.\n");

// Begins with a line break because helpWith() appends it to a command's own text. The same goes
// for the filter help below.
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
                    "  --pupil ТЕКСТ       ученик: часть учётной записи, полного или введённого имени\n"
                    "  --folder ТЕКСТ      часть пути к папке с файлом вопросов\n");

// In this and the following help texts the first line has to stay the usage line: parseArgs() cuts
// out everything up to the first line break and prints it under an error message. The 60
// characters mentioned are kListCellWidth.
const char* const kListHelp = QT_TRANSLATE_NOOP(
    "quiz-results", "Использование: quiz-results list [ОТБОР] [ИСТОЧНИК]\n"
                    "Выводит попытки по порядку начала: когда, кто, компьютер, сколько задано "
                    "вопросов,\nсколько верных ответов и оценку. Ученик и компьютер длиннее 60 "
                    "знаков\nобрезаются знаком «…».\n");

// Only the first line, the --csv form, is repeated in usage errors; the --xlsx form on the second
// line shows only in the full help.
const char* const kExportHelp = QT_TRANSLATE_NOOP(
    "quiz-results",
    "Использование: quiz-results export --csv [-o ФАЙЛ] [--answers] [--separator ЗНАК]\n"
    "               quiz-results export --xlsx -o ФАЙЛ [--answers]\n"
    "                                   [--test ОТПЕЧАТОК|ФАЙЛ] [ОТБОР] [ИСТОЧНИК]\n"
    "Записывает попытки в CSV: UTF-8 с меткой порядка байтов и строкой заголовков, чтобы\n"
    "таблица открылась с русскими буквами. Без -o — на экран. Время — местное, ГГГГ-ММ-ДД ЧЧ:ММ:СС,\n"
    "его таблицы читают как дату; текст с разделителем, кавычкой или переводом строки — в кавычках.\n"
    "С --xlsx — таблица .xlsx с одним листом: оценки и номера — числа, время — даты.\n"
    "  --answers           строка на каждый заданный вопрос, а не на попытку\n"
    "  --separator ЗНАК    разделитель: \";\" (по умолчанию, его ждут таблицы с русскими\n"
    "                      настройками), \",\" или \"tab\"\n"
    "  --test ОТПЕЧАТОК    только этот тест: SHA-256 файла вопросов (64 знака)\n"
    "  --test ФАЙЛ         только тест этого файла вопросов, каким он есть сейчас\n");

const char* const kStatusHelp = QT_TRANSLATE_NOOP(
    "quiz-results", "Использование: quiz-results status [--settings ФАЙЛ] [--database ФАЙЛ]\n"
                    "Сообщает, куда записываются результаты, сколько попыток ждёт отправки на "
                    "сервер,\nсколько их на карантине (сервер их не принял), сколько было сбоев "
                    "записи\nи последний из них, и повреждённые базы, отложенные в сторону.\n");

const char* const kQuarantineHelp = QT_TRANSLATE_NOOP(
    "quiz-results", "Использование: quiz-results quarantine [--retry] [--settings ФАЙЛ] [--database ФАЙЛ]\n"
                    "Показывает попытки, которые сервер отказался принять, с его причиной. Они отложены,\n"
                    "чтобы не задерживать остальные, и хранятся в локальной базе.\n"
                    "  --retry             снова поставить их в очередь и сразу отправить (например, когда\n"
                    "                      администратор исправил сервер)\n");

const char* const kSendHelp = QT_TRANSLATE_NOOP(
    "quiz-results", "Использование: quiz-results send [--settings ФАЙЛ] [--database ФАЙЛ]\n"
                    "Отправляет на сервер попытки, которые ждут отправки. Каждая попадает на "
                    "сервер\nодин раз, сколько бы раз её ни отправляли.\n");

// status and send read only the local database, never the server.
const char* const kDatabaseOption =
    QT_TRANSLATE_NOOP("quiz-results", "  --database ФАЙЛ     другая локальная база\n");

const char* const kReportHelp = QT_TRANSLATE_NOOP(
    "quiz-results",
    "Использование: quiz-results report -o ФАЙЛ.html [--test ОТПЕЧАТОК|ФАЙЛ] [--sort name|mark|time]\n"
    "                                   [ОТБОР] [ИСТОЧНИК]\n"
    "Составляет отчёт одной страницей HTML, которая открывается в любом браузере без сети и\n"
    "печатается на A4. Каждому тесту (файлу вопросов, каким он был в начале попытки) — свой\n"
    "раздел: оценки со средней, медианой и разбросом, надёжность теста (KR-20), для каждого\n"
    "вопроса лёгкость, различение с выводом словами и выбор ответов, ученики и их ответы.\n"
    "  --test ОТПЕЧАТОК    только этот тест: SHA-256 файла вопросов из отчёта (64 знака)\n"
    "  --test ФАЙЛ         только тест этого файла вопросов; тексты ответов берутся из него\n"
    "  --sort ПОРЯДОК      ученики: name — по классу и имени (по умолчанию), mark — с низших\n"
    "                      оценок, time — по времени начала\n");

// Printed whole both for --help and on wrong usage, as grant reads its arguments itself. The
// default database path is written out again in grantAttempt() and has to match.
const char* const kGrantHelp = QT_TRANSLATE_NOOP(
    "quiz-results",
    "Использование: quiz-results grant УЧЁТНАЯ-ЗАПИСЬ [--questions ФАЙЛ] [--database ФАЙЛ] [--settings "
    "ФАЙЛ]\n"
    "Даёт ученику ещё одну попытку на тесте сверх предела [exam] attempts службы проверки.\n"
    "Тест узнаётся по содержимому файла вопросов (по умолчанию — файл из настроек установки).\n"
    "  --questions ФАЙЛ    файл вопросов теста\n"
    "  --database ФАЙЛ     база службы проверки (по умолчанию /var/lib/velt-quiz/judge/results.sqlite)\n"
    "  --settings ФАЙЛ     другой файл настроек вместо файла установки\n");

// What parseArgs() makes of a command line. When exitNow is set, the command returns it and leaves
// the other fields alone, since they may be half filled.
struct Args
{
    QString output;
    QString database;
    QString server;
    QString settingsFile;
    // Once parsing has succeeded this is one character: a semicolon, a comma or a tab.
    QString separator = QStringLiteral(";");
    // parseArgs() only records which formats were asked for; that exactly one is needed is checked
    // in exportAttempts().
    bool csv = false;
    bool xlsx = false;
    bool answers = false;
    // As typed, a fingerprint or a path. selectTest() turns it into filter.test, which is what the
    // attempts are compared with.
    QString test;
    results::PupilOrder order = results::PupilOrder::Name;
    results::Filter filter;
    QStringList selection; // the filter in words
    std::optional<int> exitNow;
};

// One bit for each group of options, so values have to be powers of two. list passes kFilter |
// kSource, that is 6. The same set should go to parseArgs() and helpWith(), or the help and the
// accepted options drift apart. --settings belongs to no group, as parseArgs() accepts it for each
// command.
enum Options : unsigned
{
    kOutput = 1,
    kFilter = 2,
    kSource = 4,
    kCsv = 8,
    kReport = 16,
    kTest = 32,
};

// The teacher means a day by the local clock, while the filter compares in UTC. At UTC+3,
// 2024-05-10 becomes 2024-05-09 21:00 UTC. For text that is no date, ok is set to false and the
// returned time is invalid.
QDateTime dayStart(const QString& text, bool* ok)
{
    const QDate d = QDate::fromString(text, Qt::ISODate);
    *ok = d.isValid();
    return d.startOfDay().toUTC();
}

// Registers just the option groups in the bit set, so an option a command has no use for is
// refused by the parser. Then it walks through what was given and fills Args, noting a bad value
// instead of stopping at it.
Args parseArgs(const QStringList& list, const QString& help, unsigned allowed)
{
    QCommandLineParser parser;
    parser.addOption(tools::option({QStringLiteral("settings")}, "ФАЙЛ"));
    if (allowed & kOutput)
        parser.addOption(tools::option({QStringLiteral("o")}, "ФАЙЛ"));
    if (allowed & kSource)
        parser.addOptions({tools::option({QStringLiteral("database")}, "ФАЙЛ"),
                           tools::option({QStringLiteral("server")}, "СТРОКА")});
    if (allowed & kCsv)
        parser.addOptions({tools::option({QStringLiteral("csv")}), tools::option({QStringLiteral("xlsx")}),
                           tools::option({QStringLiteral("answers")}),
                           tools::option({QStringLiteral("separator")}, "ЗНАК")});
    if (allowed & kTest)
        parser.addOption(tools::option({QStringLiteral("test")}, "ОТПЕЧАТОК"));
    if (allowed & kReport)
        parser.addOption(tools::option({QStringLiteral("sort")}, "ПОРЯДОК"));
    if (allowed & kFilter)
        parser.addOptions({tools::option({QStringLiteral("from")}, "ДАТА"),
                           tools::option({QStringLiteral("to")}, "ДАТА"),
                           tools::option({QStringLiteral("pupil")}, "ТЕКСТ"),
                           tools::option({QStringLiteral("folder")}, "ТЕКСТ")});
    // The zeros mean no positional arguments: a stray word on the line is a usage error.
    const tools::Arguments parsed = tools::parseArguments(parser, list, help, 0, 0);
    Args a;
    a.exitNow = parsed.exitNow;
    if (a.exitNow)
        return a;
    QString bad; // the fault, named
    // In the order given, so that the report names the selection as the teacher wrote it; an
    // option given twice counts with its last value.
    QHash<QString, qsizetype> seen;
    // optionNames() repeats a name as often as it was given, and seen counts which occurrence this
    // is. For "--from A --pupil B --from C" the second "from" reads index 1 of its values and gets
    // C. A switch without a value has an empty list, and value() then gives an empty string.
    for (const QString& name : parser.optionNames()) {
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
            // The word stands for a tab character, which is awkward to type in a shell; a real tab
            // is accepted as well. Limiting the separator to one character is what lets
            // exportAttempts() take just the first one.
            a.separator = value == QStringLiteral("tab") ? QStringLiteral("\t") : value;
            if (a.separator != QStringLiteral(";") && a.separator != QStringLiteral(",") &&
                a.separator != QStringLiteral("\t"))
                bad = QCoreApplication::translate("quiz-results", "разделитель — «;», «,» или tab, а не «%1»")
                          .arg(value);
        } else if (name == QStringLiteral("test")) {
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
            // The upper bound is the start of the following day: "--to 2024-05-10" gives local
            // midnight of 2024-05-11, so attempts begun at any hour of the 10th lie before it. The
            // day is added to the date, not as 24 hours to the time, because a day on which the
            // clocks change is longer or shorter.
            if (from)
                a.filter.from = t;
            else
                a.filter.to = QDate::fromString(value, Qt::ISODate).addDays(1).startOfDay().toUTC();
            // An invalid date may already stand in the filter here, but a fault makes the function
            // return kUsage, so no command gets to use it.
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
    // A later fault overwrites an earlier one, so one message is printed, followed by the usage
    // line taken from the top of the help text.
    if (!bad.isEmpty()) {
        print(stderr, QCoreApplication::translate("quiz-results", "%1\n%2\nПодробнее: --help\n")
                          .arg(bad, help.section(u'\n', 0, 0)));
        a.exitNow = kUsage;
    }
    return a;
}

// Puts a command's help together from its own text and the shared parts that match its option
// bits. Commands without kSource get just the line about --settings, which kSourceHelp otherwise
// contains.
QString helpWith(const char* text, unsigned options)
{
    // Each part is marked for translation where it is written.
    QString h = QCoreApplication::translate("quiz-results", text);
    if (options & kFilter)
        h += QCoreApplication::translate("quiz-results", kFilterHelp);
    if (options & kSource)
        h += QCoreApplication::translate("quiz-results", kSourceHelp);
    else
        h += QCoreApplication::translate(
            "quiz-results", "\n  --settings ФАЙЛ     другой файл настроек вместо файла установки\n");
    return h;
}

// Reads the settings and lets --database replace the local file, but not the kind of store: that
// stays as configured, and load() weighs it separately. Warnings go to stderr, so an export on
// stdout stays clear of them.
results::Settings settingsFor(const Args& a)
{
    const QString file = a.settingsFile.isEmpty() ? runtime::installationSettingsPath() : a.settingsFile;
    results::Settings s = results::readSettings(file);
    if (!a.database.isEmpty())
        s.localFile = a.database;
    for (const QString& w : s.warnings)
        print(stderr,
              QCoreApplication::translate("quiz-results", "quiz-results: настройки %1: %2\n").arg(file, w));
    return s;
}

// The attempts a command goes over, read from the store as they are gone over.
struct Loaded
{
    // Of local and server just one is set, by load(). The order of the members matters: attempts
    // works on *stored, which was made by one of the first two, and members are destroyed from the
    // last to the first, so the users go before what they use.
    std::unique_ptr<results::LocalStore> local;
    std::unique_ptr<results::ServerReader> server;
    std::unique_ptr<results::AttemptSource> stored;
    std::unique_ptr<results::FilteredSource> attempts;
    // Names the store in words, for the heading of the report.
    QString source;
    // A judge records this installation's attempts (or some of these): what it did not record
    // is marked, since its figures are only what a pupil's program said.
    bool judged = false;
};

// The server connection the command reads through, for the advice when the server refuses it.
QString g_reading;

// A teacher's own connection: a libpq service "quiz" in the user's service file, which names
// the teacher's role (its password in ~/.pgpass), so that no call needs --server.
bool hasTeacherService()
{
    // PGSERVICEFILE, if set, takes the place of the default file in the home directory, as it does
    // in libpq itself.
    const QByteArray named = qgetenv("PGSERVICEFILE");
    QFile f(named.isEmpty() ? QDir::homePath() + QStringLiteral("/.pg_service.conf")
                            : QFile::decodeName(named));
    // A file that is missing or cannot be read counts as having no such service, and load() then
    // uses the connection from the settings.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // With the multiline option ^ and $ match at each line, so "[quiz]" has to stand alone on its
    // line, blanks aside: "[quiz2]" and "# [quiz]" do not count. Being static, the expression is
    // compiled once.
    static const QRegularExpression section(QStringLiteral("^\\s*\\[quiz\\]\\s*$"),
                                            QRegularExpression::MultilineOption);
    return section.match(QString::fromUtf8(f.readAll())).hasMatch();
}

// What the teacher is to do when the server refuses the role the command used: the refusal
// alone ("no password supplied", "permission denied") does not say it.
template <int (*Command)(const QStringList&)> int reading(const QStringList& list)
{
    // The command is a template argument, so reading<listAttempts> is itself a plain function with
    // the signature the command table wants. A refusal by the server that can be acted on is
    // replaced by an Exception with advice; others pass through as they came.
    try {
        return Command(list);
    } catch (const results::ServerRefused& e) {
        // Still empty if load() did not get as far as choosing a server, and then there is no role
        // to speak of. A bare throw passes on the same exception with its type.
        if (g_reading.isEmpty())
            throw;
        // The two cases that break out go on to the advice about roles below. A missing database
        // or schema is for the administrator to create, so it gets its own text; the other faults
        // are not about access and are rethrown unchanged.
        switch (e.fault()) {
        case results::ServerFault::Privilege:
        case results::ServerFault::Authentication:
            break;
        case results::ServerFault::NoDatabase:
        case results::ServerFault::NoSchema:
            throw Exception(QCoreApplication::translate(
                                "quiz-results", "на сервере нет базы результатов (%1). Её создаёт "
                                                "quiz-results setup-server, см. docs/administrators.md")
                                .arg(e.message()));
        default:
            throw;
        }
        // Finds the role in a libpq connection string: "host=school user=teacher" gives "teacher",
        // and so does user='teacher'. The key has to be at the start or after a blank, so a longer
        // key that merely ends in "user" is not taken for it.
        static const QRegularExpression user(QStringLiteral("(?:^|\\s)user\\s*=\\s*'?([^'\\s]+)"));
        const QRegularExpressionMatch m = user.match(g_reading);
        // Three cases: a role written in the string, a role that stands in the service file and is
        // not looked up here, and no role named, where libpq by default uses the name of the
        // system account.
        const QString role = m.hasMatch() ? m.captured(1)
                             : g_reading.contains(QStringLiteral("service="))
                                 ? QCoreApplication::translate("quiz-results", "из службы quiz")
                                 : QString::fromLocal8Bit(qgetenv("USER"));
        throw Exception(
            QCoreApplication::translate(
                "quiz-results",
                "сервер не даёт роли «%1» читать результаты (%2). Используйте свою роль: роль учителя "
                "в группе quiz_teacher, записанную в ~/.pg_service.conf как служба [quiz] (host=…, "
                "dbname=quiz, user=ВАША-РОЛЬ; пароль — в ~/.pgpass, 0600), или --server "
                "\"host=… dbname=quiz user=ВАША-РОЛЬ\"; как её получить — в docs/administrators.md")
                .arg(role, e.message()));
    }
}

// Chooses the store, opens it and puts the filter over it. Nothing is read from the attempts yet;
// that happens when the command calls visit(). Failures leave as exceptions, and reading() adds
// advice to the server's.
Loaded load(const Args& a)
{
    const results::Settings s = settingsFor(a);
    Loaded l;
    // A judge named in the exam settings is enough to have unconfirmed attempts marked, even if
    // none in the selection was recorded by one.
    l.judged = !judge::readExamSettings(a.settingsFile.isEmpty() ? runtime::installationSettingsPath()
                                                                 : a.settingsFile)
                    .judge.isEmpty();
    // --server wins over all else. --database alone keeps this empty, so the local file is read
    // even where the settings name a server. With neither, a PostgreSQL installation is read
    // through the teacher's own service if there is one, else through the configured connection.
    QString server = a.server;
    if (server.isEmpty() && a.database.isEmpty() && s.store == results::StoreKind::Postgresql)
        server = hasTeacherService() ? QStringLiteral("service=quiz") : s.connection;
    // Set before the connection is tried, because the constructor below may throw and reading()
    // needs the string then.
    g_reading = server;
    if (!server.isEmpty()) {
        bool hadPassword = false;
        QString error;
        // From here on the string without the password is used, both to connect and as l.source,
        // which goes into the report for others to read.
        const QString conninfo = results::connectionWithoutPassword(server, &hadPassword, &error);
        if (!error.isEmpty())
            throw Exception(QCoreApplication::translate("quiz-results", "строка подключения: %1").arg(error));
        if (hadPassword)
            print(stderr, QCoreApplication::translate(
                              "quiz-results", "quiz-results: пароль в строке подключения не используется; "
                                              "храните его в ~/.pgpass\n"));
        l.server = std::make_unique<results::ServerReader>(conninfo);
        l.stored = l.server->attemptSource();
        l.source = QCoreApplication::translate("quiz-results", "сервер PostgreSQL (%1)").arg(conninfo);
    } else {
        // Looked for first, so that a computer on which no one has finished a quiz gives an
        // explanation rather than an error from the database.
        if (!QFile::exists(s.localFile))
            throw Exception(
                QCoreApplication::translate("quiz-results",
                                            "нет базы результатов %1: на этом компьютере под этой учётной "
                                            "записью ещё никто не закончил опрос")
                    .arg(s.localFile));
        l.local = std::make_unique<results::LocalStore>(s.localFile);
        l.stored = l.local->attemptSource();
        l.source = QCoreApplication::translate("quiz-results", "база SQLite %1").arg(s.localFile);
    }
    // The filter works on *l.stored, an object on the heap, so returning Loaded by value moves the
    // pointers and leaves the reference good.
    l.attempts = std::make_unique<results::FilteredSource>(*l.stored, a.filter);
    return l;
}

// Where a command's output goes: the screen, or a file put in its place only once it is whole,
// as quiz-questions writes: never over a device or a FIFO, nor through a link another account
// may have put.
class Output
{
public:
    // Failures are kept in m_failure instead of being thrown, so the calls have a fixed order:
    // ready() after construction, write() as often as needed, commit() at the end. ready() and
    // commit() print the kept message and return false.
    explicit Output(const QString& file) : m_file(file)
    {
        if (file.isEmpty())
            return;
        try {
            m_writer =
                std::make_unique<questions::ReplacingWriter>(file, questions::ReplacingWriter::Locking::None);
        } catch (const Exception& e) {
            m_failure = e.message();
        }
    }
    // False, with the message printed, when the file cannot be written.
    bool ready() const { return m_file.isEmpty() || m_writer || refused(); }
    void write(QByteArrayView bytes)
    {
        // An empty name means the screen: bytes go to stdout as they come, and commit() has
        // nothing left to do.
        if (m_file.isEmpty()) {
            std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), stdout);
            return;
        }
        // After the first failure later blocks are dropped. The message that is finally printed is
        // thus the original cause, not a consequence of it, and callers can go on writing without
        // checking each block.
        if (!m_writer || !m_failure.isEmpty())
            return;
        try {
            m_writer->write(bytes.data(), bytes.size());
        } catch (const Exception& e) {
            m_failure = e.message();
        }
    }
    bool commit()
    {
        if (m_file.isEmpty())
            return true;
        // Put in place only if no write failed. A failure of the commit itself is caught here and
        // reported the same way through refused().
        if (m_writer && m_failure.isEmpty()) {
            try {
                m_writer->commit();
                return true;
            } catch (const Exception& e) {
                m_failure = e.message();
            }
        }
        return refused();
    }

private:
    // Returns false in any case, so that ready() can end its chain of || with it and commit() can
    // return it directly.
    bool refused() const
    {
        print(stderr, QStringLiteral("quiz-results: %1\n").arg(m_failure));
        return false;
    }

    QString m_file;
    std::unique_ptr<questions::ReplacingWriter> m_writer;
    // Empty as long as nothing has gone wrong; write() and commit() use that as their test.
    QString m_failure;
};

// What a pupil typed, as the teacher's terminal may show it: a control character (an escape
// sequence could rewrite the screen or the window's title) or a direction override (which could
// turn a row's text around) is written as its code, \x{1B}.
QString shown(const QString& text)
{
    // The direction characters listed are the embeddings and overrides U+202A to U+202E, the
    // isolates U+2066 to U+2069 and the three marks. Ordinary Hebrew or Arabic letters are not
    // among them and are shown as they are.
    const auto needsCode = [](QChar c) {
        const char16_t u = c.unicode();
        const bool direction = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
                               u == 0x200F || u == 0x061C;
        // The control characters (Unicode's Cc) are exactly these two ranges.
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        return control || direction;
    };
    // Most texts have none: they are given back as they are, without a copy.
    if (std::none_of(text.begin(), text.end(), needsCode))
        return text;
    QString out;
    // The length of the input is just a starting size: each coded character takes several, and the
    // string grows if need be.
    out.reserve(text.size());
    for (const QChar c : text) {
        // Upper-case hexadecimal, padded to at least two digits: a tab becomes \x{09} and U+202E
        // becomes \x{202E}. The latter is eight characters long, the longest a code can be here
        // and the reason for the factor in kListCellMost.
        if (needsCode(c))
            out += QStringLiteral("\\x{%1}").arg(
                QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0'));
        else
            out += c;
    }
    return out;
}

QString markText(const results::Attempt& a)
{
    // Tested before the mark, so an unfinished attempt reads as unfinished whatever its mark field
    // holds. A finished attempt without a mark gets a dash.
    if (!a.finished)
        return QCoreApplication::translate("quiz-results", "не закончена");
    return a.mark ? QString::number(*a.mark) : QStringLiteral("—");
}

// For the few times that status and quarantine print; rows by the thousand go through localClock()
// instead.
QString localTime(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// "yyyy-MM-dd HH:mm" in local time, as localTime() gives it, or with ":ss" when `withSeconds`, through
// the C library's zone tables, which Qt's conversion also uses: Qt's conversion and formatter
// would cost more than reading the row.
qsizetype localClock(const QDateTime& t, char (&out)[19], bool withSeconds)
{
    // An invalid time gets a harmless 0 here; the check of isValid() below keeps it from being
    // formatted as 1970.
    const qint64 ms = t.isValid() ? t.toMSecsSinceEpoch() : 0;
    // Rounds down to whole seconds, while C++ division rounds towards zero. For -1500 ms the
    // quotient is -1 and the remainder -500, so one more is taken off and the result is -2. For
    // -2000 ms the remainder is 0 and the result stays -2.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    std::tm local{};
    // Years outside 1 to 9999 do not fit the four digits of the fixed layout and go to Qt's
    // formatter below.
    if (t.isValid() && localtime_r(&seconds, &local) && local.tm_year + 1900 >= 1 &&
        local.tm_year + 1900 <= 9999) {
        char* p = out;
        // Writes the digits from the last to the first, padded with zeros, then moves p on past
        // them and the separator. put(5, 2, '-') writes "05-"; a separator of 0 writes none, which
        // ends the text.
        auto put = [&](int v, int digits, char after) {
            for (int i = digits - 1; i >= 0; --i, v /= 10)
                p[i] = static_cast<char>('0' + v % 10);
            p += digits;
            if (after)
                *p++ = after;
        };
        put(local.tm_year + 1900, 4, '-');
        put(local.tm_mon + 1, 2, '-');
        put(local.tm_mday, 2, ' ');
        put(local.tm_hour, 2, ':');
        put(local.tm_min, 2, withSeconds ? ':' : 0);
        if (withSeconds)
            put(local.tm_sec, 2, 0);
        // "2024-05-10 09:07" is 16 characters and ":30" adds three. No terminating zero is
        // written, as 19 characters fill the buffer, so callers have to use the returned length.
        return withSeconds ? 19 : 16;
    }
    // The slow way, for an invalid time, whose text is empty and gives 0, and for years the fast
    // way does not handle.
    const QByteArray text = t.toLocalTime()
                                .toString(withSeconds ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                      : QStringLiteral("yyyy-MM-dd HH:mm"))
                                .toLatin1();
    // Caps the copy at the length of the layout, so that a year with more than four digits cannot
    // run past the buffer.
    const qsizetype n = std::min<qsizetype>(text.size(), withSeconds ? 19 : 16);
    std::memcpy(out, text.constData(), static_cast<size_t>(n));
    return n;
}

// The decimal digits of `v` into `out`; returns how many.
int decimal(int v, char (&out)[12])
{
    // The longest int, -2147483648, takes 11 characters.
    char digits[12];
    int n = 0;
    // The sign is taken off in unsigned arithmetic, where it cannot overflow: negating the
    // smallest int as an int would be undefined, while 0U minus its unsigned value gives
    // 2147483648.
    unsigned u = v < 0 ? 0U - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    // The body runs at least once, so 0 gives "0". Digits come out lowest first and are turned
    // round below: for -40 the array holds '0', '4' and the result is "-40" with a return value of
    // 3.
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    int at = 0;
    if (v < 0)
        out[at++] = '-';
    while (n)
        out[at++] = digits[--n];
    return at;
}

// A cell of the list is cut at this many characters: a forged name of a megabyte would pad every
// row to its width.
constexpr qsizetype kListCellWidth = 60;
// The widest a cut cell can be once its codes are shown, \x{202E} for one character.
constexpr qsizetype kListCellMost = kListCellWidth * 8;
// The header, the cells in listAttempts() and the right-aligned columns 3 and 4 in its printRow
// all depend on this count and order.
constexpr int kListColumns = 6;

// A cell as UTF-8 with its width in UTF-16 units, as QString::size() counts it.
struct ListCell
{
    // Only a view: the text behind it has to outlive the cell. Bytes and width differ outside
    // ASCII: "Когда" is 10 bytes but 5 wide, and padding by bytes would push the columns out of
    // line.
    QByteArrayView bytes;
    qsizetype width = 0;
};
using ListRow = std::array<ListCell, kListColumns>;

// The list's rows as UTF-8, kept until the columns' widths are known: in memory up to a few
// megabytes, beyond that in a temporary file that only the account can read.
class HeldRows
{
public:
    // Copies the row into one flat buffer, so the caller's views may end with the call. For each
    // cell there are two 16-bit numbers, the width and the size in bytes, and then the bytes: "Да"
    // is stored as 2, 4 and its four bytes. parse() reads the same layout back.
    void add(const ListRow& row)
    {
        // One row more than the limit, because the limit is checked after a row has been appended.
        // When the capacity is already there, the test costs next to nothing.
        if (m_buffer.capacity() < kInMemory + kRowMost)
            m_buffer.reserve(static_cast<size_t>(kInMemory + kRowMost));
        for (const ListCell& c : row) {
            // Cells are capped: a width and a size fit in 16 bits each.
            const quint16 head[2] = {static_cast<quint16>(c.width), static_cast<quint16>(c.bytes.size())};
            m_buffer.append(reinterpret_cast<const char*>(head), sizeof head);
            m_buffer.append(c.bytes.data(), static_cast<size_t>(c.bytes.size()));
        }
        // Moves the whole buffer to the temporary file, so rows in the file are older than the
        // rows in the buffer.
        if (static_cast<qsizetype>(m_buffer.size()) >= kInMemory)
            spill();
    }
    // The cell limit, counted in UTF-16 units, also bounds the bytes: a coded character takes at
    // most eight ASCII bytes, and a unit shown as it is at most three in UTF-8. That makes 6 * (4
    // + 480) = 2904 bytes for a row.
    static constexpr qsizetype kRowMost = kListColumns * (4 + kListCellMost);
    // Calls `row` with each row in the order added; its cells are valid during the call.
    template <typename F> void replay(F row)
    {
        // With no file the rows never left memory and are gone over in place.
        if (!m_file) {
            parse(m_buffer, row);
            return;
        }
        // The rows still in the buffer have to join the file before it is read from the start, or
        // the last part of the list would be missing.
        spill();
        m_file->seek(0);
        QByteArray chunk;
        while (!(chunk = m_file->read(1024 * 1024)).isEmpty()) {
            // A chunk can end in the middle of a row. parse() gives back that unfinished piece,
            // and the next chunk is appended to it, so the row is whole the second time. The views
            // handed to the callback point into m_rest, which is replaced only after parse() has
            // returned.
            m_rest.append(chunk.constData(), static_cast<size_t>(chunk.size()));
            m_rest = parse(m_rest, row);
        }
    }

private:
    // A hundred thousand rows stay in memory; the buffer is reserved whole so that it never
    // doubles.
    static constexpr qsizetype kInMemory = 16 * 1024 * 1024;

    void spill()
    {
        // The file is created by the first spill, so short lists never touch the disk. Later
        // spills append to it.
        if (!m_file) {
            m_file = std::make_unique<QTemporaryFile>();
            if (!m_file->open())
                throw Exception(QCoreApplication::translate("quiz-results", "не создать временный файл: %1")
                                    .arg(m_file->errorString()));
        }
        // A short write and the error value -1 both differ from the size asked for, so either ends
        // the command instead of losing rows from the list.
        if (m_file->write(m_buffer.data(), static_cast<qint64>(m_buffer.size())) !=
            static_cast<qint64>(m_buffer.size()))
            throw Exception(QCoreApplication::translate("quiz-results", "не записать временный файл: %1")
                                .arg(m_file->errorString()));
        // The storage normally stays reserved for the next rows; if it did not, the check in add()
        // would reserve it again.
        m_buffer.clear();
    }
    // Gives every whole row in `bytes`; returns what is left of a row cut by the chunk's end.
    template <typename F> static std::string parse(const std::string& bytes, F& row)
    {
        // Here at marks the start of the current row and p runs ahead through its cells. Only
        // after six whole cells is the row given out and at moved on, so a cut in the fourth cell
        // returns the row from its first cell on. At an exact end the loop stops at cell 0 and an
        // empty string comes back.
        const qsizetype size = static_cast<qsizetype>(bytes.size());
        ListRow cells;
        qsizetype at = 0;
        for (;;) {
            qsizetype p = at;
            int c = 0;
            for (; c < kListColumns; ++c) {
                quint16 head[2];
                if (size - p < static_cast<qsizetype>(sizeof head))
                    break;
                // Copied out rather than read through a pointer, since texts of odd lengths leave
                // the numbers at unaligned addresses.
                std::memcpy(head, bytes.data() + p, sizeof head);
                p += sizeof head;
                if (size - p < head[1])
                    break;
                // The order is swapped on purpose: the buffer holds the width first, while
                // ListCell holds the bytes first.
                cells[static_cast<size_t>(c)] = {QByteArrayView(bytes.data() + p, head[1]), head[0]};
                p += head[1];
            }
            if (c < kListColumns)
                return bytes.substr(static_cast<size_t>(at));
            row(cells);
            at = p;
        }
    }

    // Standard strings: QByteArray's append costs more per call than the rest of a row.
    std::string m_buffer;
    // The unfinished row between two chunks of replay().
    std::string m_rest;
    std::unique_ptr<QTemporaryFile> m_file;
};

// Goes through the attempts once, turning each into cells and noting the widest cell of each
// column, and then replays the held rows with the final widths. The header can be printed only
// after the first pass, so nothing appears until all attempts are read.
int listAttempts(const QStringList& list)
{
    const unsigned options = kFilter | kSource;
    const Args a = parseArgs(list, helpWith(kListHelp, options), options);
    if (a.exitNow)
        return *a.exitNow;
    const Loaded l = load(a);
    // POSIX lets localtime_r() leave the zone setting unread, so it is read here once, before
    // localClock() is called for the rows.
    tzset();
    const std::array<QString, kListColumns> header{QCoreApplication::translate("quiz-results", "Когда"),
                                                   QCoreApplication::translate("quiz-results", "Ученик"),
                                                   QCoreApplication::translate("quiz-results", "Компьютер"),
                                                   QCoreApplication::translate("quiz-results", "Задано"),
                                                   QCoreApplication::translate("quiz-results", "Верно"),
                                                   QCoreApplication::translate("quiz-results", "Оценка")};
    // Owns the bytes that headerRow's views point to, so it has to stay alive until the header is
    // printed.
    std::array<QByteArray, kListColumns> headerBytes;
    ListRow headerRow;
    std::array<qsizetype, kListColumns> widths{};
    for (size_t c = 0; c < kListColumns; ++c) {
        headerBytes[c] = header[c].toUtf8();
        headerRow[c] = {headerBytes[c], header[c].size()};
        // Columns start as wide as their headings; the rows can only widen them.
        widths[c] = header[c].size();
    }
    // Converted once for all rows. It relies on a default-made Attempt having finished set to
    // false, since markText() looks at that first.
    const QByteArray unfinished = markText(results::Attempt()).toUtf8();
    const QByteArray noMark = QStringLiteral("—").toUtf8();
    HeldRows rows;
    qsizetype count = 0;
    // Which rows a judge recorded: known for all only once they are read, and shown after the
    // last cell, which nothing follows, so the widths stand.
    std::vector<bool> byJudge;
    // Like byJudge it gets one entry for each row, in the same order, so that one index serves
    // both during the replay.
    std::vector<QByteArray> notes;
    // Starts from the settings and turns true at the first row that a judge recorded. It may
    // change at the last row, which is another reason to print only afterwards.
    bool judged = l.judged;
    // Passes false because this callback never looks at an attempt's questions; the answers export
    // and the report, which do, pass true.
    l.attempts->visit(false, [&](const results::Attempt& x) {
        byJudge.push_back(results::recordedByJudge(x));
        judged = judged || byJudge.back();
        // Builds for example "Анна (7Б) [anna]". The class is left out if it is empty, and the
        // login if the text so far is already the login itself.
        QString who = x.pupil();
        if (!x.pupilClass.isEmpty()) {
            who += QLatin1StringView(" (");
            who += x.pupilClass;
            who += u')';
        }
        if (who != x.login) {
            who += QLatin1StringView(" [");
            who += x.login;
            who += u']';
        }
        // Cut first, then its codes shown: a cut never falls inside a code.
        who = shown(results::cutText(who, kListCellWidth));
        // Cut and coded like the name, since this text too comes from the record and not from the
        // program.
        const QString host = shown(results::cutText(x.host, kListCellWidth));
        const QByteArray whoBytes = who.toUtf8(), hostBytes = host.toUtf8();
        char when[19];
        const qsizetype whenSize = localClock(x.started, when, false);
        char numbers[2][12];
        const int asked = decimal(x.asked, numbers[0]);
        const int right = decimal(x.right, numbers[1]);
        // These buffers are declared outside the branches because markBytes is only a view and is
        // used after them. The width of 1 fits the dash, which is one character but three bytes in
        // UTF-8.
        char mark[12];
        QByteArrayView markBytes;
        qsizetype markWidth = 1;
        QByteArray timedOut;
        // Unfinished comes first, then an attempt ended by time, whose text depends on its mark
        // and has to be made for the row. Plain marks, the usual case, are written as digits
        // without making a QString.
        if (!x.finished) {
            markBytes = unfinished;
            markWidth = markText(x).size();
        } else if (x.endedByTime) {
            const QString text = markText(x) + QCoreApplication::translate("quiz-results", ", время вышло");
            timedOut = text.toUtf8();
            markBytes = timedOut;
            markWidth = text.size();
        } else if (x.mark) {
            markWidth = decimal(*x.mark, mark);
            markBytes = QByteArrayView(mark, markWidth);
        } else {
            markBytes = noMark;
        }
        // The options the attempt ran under follow the last cell, as the judge's mark does.
        notes.push_back(x.examOptions.isEmpty()
                            ? QByteArray()
                            : (QCoreApplication::translate("quiz-results", "  условия: ") +
                               shown(results::cutText(x.examOptions, kListCellWidth)))
                                  .toUtf8());
        // The same order as the header. Times and numbers are plain ASCII, so one value serves as
        // both size and width.
        const ListRow cells{ListCell{QByteArrayView(when, whenSize), whenSize},
                            ListCell{whoBytes, who.size()},
                            ListCell{hostBytes, host.size()},
                            ListCell{QByteArrayView(numbers[0], asked), asked},
                            ListCell{QByteArrayView(numbers[1], right), right},
                            ListCell{markBytes, markWidth}};
        for (size_t c = 0; c < kListColumns; ++c)
            widths[c] = std::max(widths[c], cells[c].width);
        rows.add(cells);
        ++count;
    });

    // Columns apart by two blanks, the numbers to the right; nothing after the last cell.
    std::string out;
    // A stock of blanks to take the padding from. It covers the widest cell plus the gap of two,
    // so a single append is enough for any column.
    const std::string blanks(kListCellMost + 2, ' ');
    const QByteArray unchecked =
        QStringLiteral("  ").toUtf8() + QCoreApplication::translate("quiz-results", "не проверено").toUtf8();
    auto printRow = [&](const ListRow& r, bool markUnchecked, const QByteArray& note) {
        // In a column 8 wide, a cell of 5 leaves a pad of 3. On the left-aligned side the cell is
        // followed by 3 + 2 blanks; a number gets its 3 blanks in front and 2 behind. The last
        // column gets none behind it, so lines have no trailing blanks.
        for (size_t c = 0; c < kListColumns; ++c) {
            const qsizetype pad = widths[c] - r[c].width;
            const bool right = c >= 3 && c <= 4;
            // No cell is wider than kListCellMost, nor than its header.
            if (right)
                out.append(blanks, 0, static_cast<size_t>(pad));
            out.append(r[c].bytes.data(), static_cast<size_t>(r[c].bytes.size()));
            if (c + 1 < kListColumns)
                out.append(blanks, 0, static_cast<size_t>(right ? 2 : pad + 2));
        }
        if (markUnchecked)
            out.append(unchecked.constData(), static_cast<size_t>(unchecked.size()));
        out.append(note.constData(), static_cast<size_t>(note.size()));
        out += '\n';
        // Output is gathered and written in pieces of about 64 KB; what is left after the last row
        // is written after the replay.
        if (out.size() >= 64 * 1024) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    };
    printRow(headerRow, false, QByteArray());
    size_t at = 0;
    // Rows come back in the order they were added, which is what makes at the right index for
    // byJudge and notes.
    rows.replay([&](const ListRow& r) {
        // Rows are marked as unchecked only if a judge is at work at all; on an installation
        // without one the remark would stand on each line and say nothing.
        printRow(r, judged && !byJudge[at], notes[at]);
        ++at;
    });
    std::fwrite(out.data(), 1, out.size(), stdout);
    print(stdout, QCoreApplication::translate("quiz-results", "Попыток: %1\n").arg(count));
    return kOk;
}

// Decides how --test is read: exactly 64 hexadecimal digits are a fingerprint, anything else is a
// path. A file with such a name can still be given as "./" and the name.
bool isSha256(const QString& s)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex.match(s).hasMatch();
}

// --test: the attempts of one test, named by its fingerprint or by its questions file as it is
// now. False, with the message printed, when the file cannot be read.
bool selectTest(Args& a, QString* testFile)
{
    // Without --test the filter is left open to all tests.
    if (a.test.isEmpty())
        return true;
    if (isSha256(a.test)) {
        // Brought to lower case, the form that toHex() gives in grantAttempt(), so a fingerprint
        // typed in capitals still matches. testFile stays empty, which tells writeReport() that
        // there is no file to take answer texts from.
        a.filter.test = a.test.toLower();
        // The report's words: not translated.
        a.selection << QStringLiteral("тест %1").arg(a.filter.test.left(12));
        return true;
    }
    // The hash is of the file's present content. If it was edited after the attempts, it names
    // another test and they are not found. An empty result means the file could not be read.
    a.filter.test = results::fileSha256(a.test);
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

// CSV rows as UTF-8, written out in blocks of some kilobytes as they are made. Each cell is
// converted once into the block and looked at there: QString's searches and copies per cell cost
// more than reading the row.
class CsvRows
{
public:
    // The output is held by reference and has to outlive the rows. Its failures do not show here:
    // Output keeps them until commit().
    CsvRows(char separator, Output& out) : m_separator(separator), m_out(out)
    {
        // The block is flushed only at the end of a row, so it can run past its nominal size by
        // one row; the margin spares most rows a new allocation.
        m_block.reserve(kBlock + 4096);
    }
    void text(QStringView v)
    {
        // requiredSpace() gives an upper bound, not the length, so the real size is taken from the
        // end pointer that the encoder returns. The scratch string is reused from cell to cell.
        m_scratch.resize(static_cast<size_t>(m_encoder.requiredSpace(v.size())));
        const char* end = m_encoder.appendToBuffer(m_scratch.data(), v);
        cell(m_scratch.data(), static_cast<size_t>(end - m_scratch.data()));
    }
    // Copies the bytes as they are, so it is meant for ASCII such as an attempt's id: other
    // Latin-1 bytes would not be valid UTF-8.
    void latin1(QByteArrayView v) { cell(v.data(), static_cast<size_t>(v.size())); }
    // Still writes the separator before it, so that the cells after it stay under their headings.
    void empty() { cell(nullptr, 0); }
    void header(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            text(QString::fromUtf8(name));
        end();
    }
    // Local time as "yyyy-MM-dd HH:mm:ss", which spreadsheets take for a date and time.
    void time(const QDateTime& t)
    {
        // An attempt without an end has no valid time there and gets an empty cell.
        if (!t.isValid()) {
            cell(nullptr, 0);
            return;
        }
        char text[19];
        cell(text, static_cast<size_t>(localClock(t, text, true)));
    }
    void number(int v)
    {
        char digits[12];
        cell(digits, static_cast<size_t>(decimal(v, digits)));
    }
    void end()
    {
        // CR LF is the row end that CSV readers expect on each platform. Resetting the count keeps
        // the next row from starting with a separator.
        m_block += "\r\n";
        m_cells = 0;
        if (m_block.size() >= kBlock)
            flush();
    }
    // The last rows stay in the block until this is called, and there is no destructor to do it,
    // so the export calls it once after exportRows().
    void flush()
    {
        m_out.write(QByteArrayView(m_block.data(), static_cast<qsizetype>(m_block.size())));
        m_block.clear();
    }

private:
    static constexpr size_t kBlock = 64 * 1024;

    void cell(const char* p, size_t n)
    {
        // The separator is written before each cell except the first, and the cell counts even if
        // it is empty. The empty cell leaves right after, so p is not looked at when it is null.
        if (m_cells++ > 0)
            m_block += m_separator;
        if (n == 0)
            return;
        // A cell a spreadsheet would take for a formula (a tab or a carriage return first is one
        // to some) is kept as text.
        const bool formula = p[0] != '\0' && std::strchr("=+-@\t\r", p[0]);
        // Both possible separators and the tab ask for quotes, whichever one is in use, so the
        // file also reads correctly in a program that assumes another one.
        bool quote = false;
        for (size_t i = 0; i < n && !quote; ++i)
            quote = p[i] == ',' || p[i] == ';' || p[i] == '\t' || p[i] == '"' || p[i] == '\n' || p[i] == '\r';
        if (quote)
            m_block += '"';
        // The apostrophe goes inside the quotes, as part of the cell's text: =1;2 is written as
        // "'=1;2".
        if (formula)
            m_block += '\'';
        if (!quote) {
            m_block.append(p, n);
            return;
        }
        // A quote inside a quoted cell is doubled: a"b is written as "a""b".
        for (size_t i = 0; i < n; ++i) {
            if (p[i] == '"')
                m_block += '"';
            m_block += p[i];
        }
        m_block += '"';
    }

    char m_separator;
    Output& m_out;
    // Stateless, so that nothing from one cell, such as half of a surrogate pair at its end, is
    // carried over into the next.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::string m_block;
    std::string m_scratch;
    // Cells written so far in the current row; only whether it is zero matters.
    int m_cells = 0;
};

// The same cells as a spreadsheet file: numbers as numbers, times as dates.
class XlsxRows
{
public:
    // The sheet's name, like the headers, is the file's Russian: not translated.
    XlsxRows() : m_sheet(QStringLiteral("попытки")) {}
    // The methods bear the same names as in CsvRows because exportRows() is a template over the
    // two; a method added to one is needed in the other as soon as exportRows() calls it.
    void text(const QString& v) { m_sheet.text(v); }
    void latin1(QByteArrayView v) { m_sheet.text(QString::fromLatin1(v)); }
    void number(int v) { m_sheet.number(v); }
    void time(const QDateTime& t) { m_sheet.time(t); }
    void empty() { m_sheet.empty(); }
    void header(std::initializer_list<const char*> names) { m_sheet.header(names); }
    void end() { m_sheet.endRow(); }
    // Copies the finished file to `out` a block at a time.
    bool finishInto(Output& out)
    {
        // finish() gives the name of the finished file, which is read back here. The sheet has to
        // be complete before its first byte can go to the output, so this is called after
        // exportRows() and not during it.
        QFile f(m_sheet.finish());
        if (!f.open(QIODevice::ReadOnly)) {
            print(stderr, QCoreApplication::translate(
                              "quiz-results", "quiz-results: не прочитать записанную таблицу %1: %2\n")
                              .arg(f.fileName(), f.errorString()));
            return false;
        }
        QByteArray block(64 * 1024, Qt::Uninitialized);
        // The last block is usually shorter, so the number of bytes read is passed on and not the
        // size of the buffer.
        for (qint64 n; (n = f.read(block.data(), block.size())) > 0;)
            out.write(QByteArrayView(block.constData(), n));
        return true;
    }

private:
    results::XlsxSheet m_sheet;
};

// The rows of an export, the same in every format.
template <class Rows> qsizetype exportRows(Rows& rows, const Loaded& l, bool answers)
{
    auto header = [&](std::initializer_list<const char*> names) { rows.header(names); };
    // Counts attempts, not rows: with answers an attempt of ten questions gives ten rows and adds
    // one here.
    qsizetype count = 0;
    if (answers) {
        // The file's own headers, which spreadsheets and scripts read: not translated.
        header({"попытка", "начало", "учётная запись", "ученик", "класс", "№ вопроса", "№ записи",
                "хэш записи", "первая строка", "правильный ответ", "ответ", "верно"});
        // Needs the questions, hence true. The order of the calls below has to match the twelve
        // headings above one for one, since a cell knows nothing of its column.
        l.attempts->visit(true, [&](const results::Attempt& x) {
            ++count;
            // Made once before the loop, together with the name, as they are the same for all rows
            // of an attempt.
            const QByteArray id = x.id.toByteArray(QUuid::WithoutBraces);
            const QString pupil = x.pupil();
            for (const results::AskedQuestion& q : x.questions) {
                rows.latin1(id);
                rows.time(x.started);
                rows.text(x.login);
                rows.text(pupil);
                rows.text(x.pupilClass);
                rows.number(q.seq);
                rows.number(q.recordNo);
                rows.text(q.recordHash);
                rows.text(q.firstLine);
                rows.number(q.rightAnswer);
                // An answer of 0 stands for none given, and the cell is left empty so that it is
                // not taken for a choice.
                if (q.answer)
                    rows.number(q.answer);
                else
                    rows.empty();
                rows.number(q.right ? 1 : 0);
                rows.end();
            }
        });
    } else {
        // Not translated, as above.
        header({"попытка", "начало", "конец", "учётная запись", "полное имя", "ученик", "класс", "компьютер",
                "папка вопросов", "отпечаток вопросов", "задано", "верно", "оценка", "закончена",
                "отпечаток теста", "записал", "условия", "время вышло"});
        // Eighteen cells for eighteen headings. Here the name fields are written one by one as
        // stored, where the answers table has the single pupil().
        l.attempts->visit(false, [&](const results::Attempt& x) {
            ++count;
            rows.latin1(x.id.toByteArray(QUuid::WithoutBraces));
            rows.time(x.started);
            rows.time(x.ended);
            // Pointers, so that the seven strings are not copied for each attempt. Their order is
            // that of the headings from the login to the questions' fingerprint.
            for (const QString* v : {&x.login, &x.fullName, &x.pupilName, &x.pupilClass, &x.host,
                                     &x.questionsFolder, &x.fingerprint})
                rows.text(*v);
            rows.number(x.asked);
            rows.number(x.right);
            // No mark gives an empty cell instead of 0, which a spreadsheet would count into an
            // average.
            if (x.mark)
                rows.number(*x.mark);
            else
                rows.empty();
            rows.number(x.finished ? 1 : 0);
            rows.text(x.testSha256);
            // What the attempt says of its recorder is passed on only if a judge did record it;
            // otherwise the cell holds the fixed text for unchecked attempts.
            rows.text(results::recordedByJudge(x) ? x.recordedBy : results::uncheckedText());
            rows.text(x.examOptions);
            rows.number(x.endedByTime ? 1 : 0);
            rows.end();
        });
    }
    return count;
}

// All checks of the arguments come before the store is opened, and the output is opened after it,
// so neither wrong usage nor a missing database touches the output file.
int exportAttempts(const QStringList& list)
{
    const unsigned options = kFilter | kSource | kCsv | kOutput | kTest;
    Args a = parseArgs(list, helpWith(kExportHelp, options), options);
    if (a.exitNow)
        return *a.exitNow;
    // Equal means both or neither, and a.csv then tells which of the two messages fits.
    if (a.csv == a.xlsx) {
        print(stderr, QCoreApplication::translate("quiz-results", "%1\n%2\nПодробнее: --help\n")
                          .arg(a.csv ? QCoreApplication::translate("quiz-results",
                                                                   "нужен один формат: --csv или --xlsx")
                                     : QCoreApplication::translate("quiz-results", "нужен --csv или --xlsx"),
                               helpWith(kExportHelp, options).section(u'\n', 0, 0)));
        return kUsage;
    }
    // An .xlsx file is binary, so it is not sent to the terminal; CSV without -o is.
    if (a.xlsx && a.output.isEmpty()) {
        print(stderr, QCoreApplication::translate(
                          "quiz-results",
                          "нужен -o ФАЙЛ: таблица .xlsx не выводится на экран\n%1\nПодробнее: --help\n")
                          .arg(helpWith(kExportHelp, options).section(u'\n', 0, 0)));
        return kUsage;
    }
    QString testFile;
    if (!selectTest(a, &testFile))
        return kFailed;
    const Loaded l = load(a);
    Output out(a.output);
    if (!out.ready())
        return kFailed;
    qsizetype count = 0;
    if (a.xlsx) {
        // The table is first completed in a file of its own and then copied to the output, while
        // the CSV branch writes as it reads.
        XlsxRows rows;
        count = exportRows(rows, l, a.answers);
        if (!rows.finishInto(out))
            return kFailed;
    } else {
        // The byte order mark in UTF-8. It goes directly to the output and has to come before the
        // first block of rows.
        out.write(QByteArrayView("\xEF\xBB\xBF", 3));
        // front() relies on parseArgs() having let through just the three one-character
        // separators.
        CsvRows rows(a.separator.front().toLatin1(), out);
        count = exportRows(rows, l, a.answers);
        rows.flush();
    }
    // Also the place where a failed write from any earlier block is reported.
    if (!out.commit())
        return kFailed;
    if (!a.output.isEmpty())
        print(stderr, QCoreApplication::translate("quiz-results", "Записано попыток: %1 в %2\n")
                          .arg(count)
                          .arg(a.output));
    return kOk;
}

// Describes the installation and does not judge it: once the arguments are accepted it returns
// kOk, even if the server does not answer. Trouble reading the local store leaves as an exception.
int showStatus(const QStringList& list)
{
    const Args a = parseArgs(
        list, helpWith(kStatusHelp, 0) + QCoreApplication::translate("quiz-results", kDatabaseOption),
        kSource);
    if (a.exitNow)
        return *a.exitNow;
    const results::Settings s = settingsFor(a);
    print(stdout, QCoreApplication::translate("quiz-results", "Файл настроек: %1\n")
                      .arg(a.settingsFile.isEmpty() ? runtime::installationSettingsPath() : a.settingsFile));
    switch (s.store) {
    case results::StoreKind::Off:
        print(stdout, QCoreApplication::translate("quiz-results",
                                                  "Результаты не записываются (results/store=off).\n"));
        break;
    case results::StoreKind::Sqlite:
        print(stdout,
              QCoreApplication::translate("quiz-results", "Результаты записываются в базу SQLite %1\n")
                  .arg(s.localFile));
        break;
    case results::StoreKind::Postgresql:
        print(stdout,
              QCoreApplication::translate("quiz-results", "Результаты отправляются на сервер PostgreSQL: %1\n"
                                                          "Пока сервер недоступен, они ждут в %2\n")
                  .arg(s.connection.isEmpty()
                           ? QCoreApplication::translate("quiz-results", "(строка подключения не задана)")
                           : s.connection,
                       s.localFile));
        // Said from a real connection, not from the settings alone.
        if (!s.connection.isEmpty()) {
            try {
                // Constructing the reader is the whole test: it connects, throws if it cannot, and
                // is dropped at the end of the block without reading any attempts.
                results::ServerReader probe(s.connection);
                print(stdout,
                      QCoreApplication::translate("quiz-results", "Сервер отвечает: подключение есть.\n"));
            } catch (const results::ServerRefused& e) {
                // A server that answered and refused is not a server that is down.
                switch (e.fault()) {
                // The server was reached but does not let this role in, so the text speaks of the
                // role and not of the network.
                case results::ServerFault::Authentication:
                case results::ServerFault::Privilege:
                    print(stdout, QCoreApplication::translate(
                                      "quiz-results", "Сервер отвечает, но не принимает эту роль: %1\n")
                                      .arg(e.message()));
                    break;
                case results::ServerFault::NoDatabase:
                case results::ServerFault::NoSchema:
                    print(stdout,
                          QCoreApplication::translate(
                              "quiz-results", "Сервер отвечает, но базы результатов на нём нет (её создаёт "
                                              "quiz-results setup-server): %1\n")
                              .arg(e.message()));
                    break;
                // The remaining faults, like the plain exceptions caught below, are told as a
                // server that does not answer, with the cause added.
                default:
                    print(stdout, QCoreApplication::translate("quiz-results", "Сервер не отвечает: %1\n")
                                      .arg(e.message()));
                    break;
                }
            } catch (const Exception& e) {
                print(
                    stdout,
                    QCoreApplication::translate("quiz-results", "Сервер не отвечает: %1\n").arg(e.message()));
            }
        }
        break;
    }
    print(stdout, QCoreApplication::translate("quiz-results", "Спрашивать имя и класс: %1\n")
                      .arg(s.askName ? QCoreApplication::translate("quiz-results", "да")
                                     : QCoreApplication::translate("quiz-results", "нет")));
    // Returns before the store is opened. Damaged databases are listed here as well, since one may
    // have been set aside with no new one begun.
    if (!QFile::exists(s.localFile)) {
        print(stdout, QCoreApplication::translate("quiz-results",
                                                  "Локальной базы ещё нет: попыток и сбоев не было.\n"));
        for (const QString& copy : results::LocalStore::damagedCopies(s.localFile))
            print(stdout,
                  QCoreApplication::translate("quiz-results", "Повреждённая база отложена: %1\n").arg(copy));
        return kOk;
    }
    results::LocalStore store(s.localFile);
    print(stdout,
          QCoreApplication::translate("quiz-results", "Сохранено попыток: %1\n").arg(store.keptCount()));
    print(stdout, QCoreApplication::translate("quiz-results", "Ждут отправки: %1\n")
                      .arg(results::Outbox(store).pendingCount()));
    print(stdout, QCoreApplication::translate("quiz-results", "На карантине (сервер не принял): %1\n")
                      .arg(results::Outbox(store).quarantineCount()));
    // The time and the text of the last failure are printed only when the count is above 0, as
    // without a failure there is nothing for them to hold.
    const results::FailureSummary f = store.failures();
    if (f.count == 0)
        print(stdout, QCoreApplication::translate("quiz-results", "Сбоев записи: 0\n"));
    else
        print(stdout, QCoreApplication::translate("quiz-results", "Сбоев записи: %1, последний %2: %3\n")
                          .arg(f.count)
                          .arg(localTime(f.last), f.lastMessage));
    for (const QString& copy : results::LocalStore::damagedCopies(s.localFile))
        print(stdout,
              QCoreApplication::translate("quiz-results", "Повреждённая база отложена: %1\n").arg(copy));
    return kOk;
}

// A send that did not go through: the reason, and what still waits.
int sendFailed(const Exception& e, results::LocalStore& store)
{
    // The count is asked for after the failure, so it leaves out attempts that got through before
    // it. The return value lets callers end with a single return.
    print(stderr,
          QCoreApplication::translate("quiz-results", "quiz-results: не отправить: %1. Ждут отправки: %2.\n")
              .arg(e.message())
              .arg(results::Outbox(store).pendingCount()));
    return kFailed;
}

int sendNow(const QStringList& list)
{
    const Args a = parseArgs(
        list, helpWith(kSendHelp, 0) + QCoreApplication::translate("quiz-results", kDatabaseOption), kSource);
    if (a.exitNow)
        return *a.exitNow;
    const results::Settings s = settingsFor(a);
    // Sending needs both the PostgreSQL store and a connection string; an installation that keeps
    // results locally is told so and gets a failure code.
    if (s.store != results::StoreKind::Postgresql || s.connection.isEmpty()) {
        print(stderr, QCoreApplication::translate("quiz-results",
                                                  "quiz-results: сервер не задан (results/store=postgresql и "
                                                  "results/connection в настройках); отправлять некуда\n"));
        return kFailed;
    }
    // No local database means nothing was ever waiting, which is success with two zeros and not an
    // error.
    if (!QFile::exists(s.localFile)) {
        print(stdout,
              QCoreApplication::translate("quiz-results", "Отправлено попыток: 0. Ждут отправки: 0.\n"));
        return kOk;
    }
    results::LocalStore store(s.localFile);
    try {
        // The counts that follow are read anew from the store, so they also include attempts added
        // while sending went on.
        const results::SendSummary sent = results::Outbox(store).send(s.connection);
        print(stdout,
              QCoreApplication::translate("quiz-results", "Отправлено попыток: %1. Ждут отправки: %2.\n")
                  .arg(sent.sent)
                  .arg(results::Outbox(store).pendingCount()));
        // Attempts the server would not take are neither sent nor waiting, so without this line
        // they would be missing from both numbers above.
        const int aside = results::Outbox(store).quarantineCount();
        if (aside > 0)
            print(stdout,
                  QCoreApplication::translate(
                      "quiz-results", "На карантине (сервер не принял): %1; quiz-results quarantine покажет "
                                      "причины.\n")
                      .arg(aside));
        return kOk;
    } catch (const Exception& e) {
        return sendFailed(e, store);
    }
}

int showQuarantine(const QStringList& rawList)
{
    // parseArgs() does not know --retry and would refuse it, so the switch is taken out of a copy
    // first. removeAll() returns how many it removed, so giving it twice does no harm.
    QStringList list = rawList;
    const bool retry = list.removeAll(QStringLiteral("--retry")) > 0;
    const Args a = parseArgs(
        list, helpWith(kQuarantineHelp, 0) + QCoreApplication::translate("quiz-results", kDatabaseOption),
        kSource);
    if (a.exitNow)
        return *a.exitNow;
    const results::Settings s = settingsFor(a);
    if (!QFile::exists(s.localFile)) {
        print(stdout, QCoreApplication::translate("quiz-results", "На карантине: 0\n"));
        return kOk;
    }
    results::LocalStore store(s.localFile);
    // Read before anything is released: the list and the count below show the quarantine as the
    // command found it, with or without --retry.
    const std::vector<results::Quarantined> aside = store.quarantined();
    for (const results::Quarantined& q : aside)
        print(stdout, QCoreApplication::translate("quiz-results", "%1  %2  %3  отложена %4: %5\n")
                          .arg(q.attempt.id.toString(QUuid::WithoutBraces), localTime(q.attempt.started),
                               q.attempt.pupil(), localTime(q.at), q.reason));
    print(stdout, QCoreApplication::translate("quiz-results", "На карантине: %1\n").arg(aside.size()));
    if (!retry)
        return kOk;
    // Puts the attempts back in the queue in the local store. This holds even if the sending below
    // fails, and a later send picks them up.
    const int released = store.release();
    print(stdout, QCoreApplication::translate("quiz-results", "Снова в очереди: %1\n").arg(released));
    // Without a server to send to, being queued again is all that can be done, and the command has
    // succeeded.
    if (s.store != results::StoreKind::Postgresql || s.connection.isEmpty())
        return kOk;
    try {
        // An attempt the server refuses again goes back to quarantine, so the second number shows
        // how many are still not accepted.
        const results::SendSummary sent = results::Outbox(store).send(s.connection);
        print(stdout,
              QCoreApplication::translate("quiz-results", "Отправлено попыток: %1. На карантине: %2.\n")
                  .arg(sent.sent)
                  .arg(results::Outbox(store).quarantineCount()));
        return kOk;
    } catch (const Exception& e) {
        return sendFailed(e, store);
    }
}

// Summarises the attempts in one pass, then adds the answer texts, then writes the page. The texts
// come after the pass because which tests there are is known only by then.
int writeReport(const QStringList& list)
{
    const unsigned options = kFilter | kSource | kOutput | kReport | kTest;
    Args a = parseArgs(list, helpWith(kReportHelp, options), options);
    if (a.exitNow)
        return *a.exitNow;
    if (a.output.isEmpty()) {
        print(stderr, QCoreApplication::translate("quiz-results", "нужен -o ФАЙЛ\n%1\nПодробнее: --help\n")
                          .arg(helpWith(kReportHelp, options).section(u'\n', 0, 0)));
        return kUsage;
    }
    results::SummaryOptions summary;
    summary.order = a.order;
    QString testFile;
    if (!selectTest(a, &testFile))
        return kFailed;
    const Loaded l = load(a);
    // The attempts are summarised as they are read, never held: a section keeps a compact row
    // per pupil and running sums, and the page is written as it is made.
    results::Summariser summariser(a.order);
    // Passes true because a summary needs the questions and answers of each attempt.
    l.attempts->visit(true, [&](const results::Attempt& x) { summariser.add(x); });
    const qsizetype count = summariser.count();
    // Only a named test makes an empty selection an error. Without --test a report with no
    // attempts is still written. Stopping here, before Output is created, leaves an existing
    // report alone.
    if (!a.test.isEmpty() && count == 0) {
        print(stderr, QCoreApplication::translate("quiz-results",
                                                  "quiz-results: попыток теста %1 нет%2; отчёт не записан\n")
                          .arg(a.filter.test,
                               testFile.isEmpty()
                                   ? QString()
                                   : QCoreApplication::translate("quiz-results",
                                                                 " (файл %1 с тех пор изменён или в этих "
                                                                 "попытках его не открывали)")
                                         .arg(testFile)));
        return kFailed;
    }
    // Answer texts: from the file named, else from each test's own file where it is still the
    // same file it was.
    if (testFile.isEmpty())
        results::addAnswerTextsOfTests(summariser.testFolders(), summary);
    else
        results::addAnswerTexts(testFile, a.filter.test, summary);
    // Opened only now, when there is something to write.
    Output out(a.output);
    if (!out.ready())
        return kFailed;
    summary.order = a.order;
    // Needs the answer texts in summary, so it has to follow the two calls above.
    const std::vector<results::Summary> sections = summariser.finish(summary);
    // The second argument fills in the heading: the source, the selection in words, the time of
    // the report, the order of pupils and whether unchecked attempts are marked. Parts of the page
    // go to the output as they are made, and a failed write is kept there until commit().
    results::writeHtmlReport(sections,
                             {l.source, a.selection.join(QStringLiteral(", ")),
                              QDateTime::currentDateTimeUtc(), a.order, l.judged},
                             [&](QByteArrayView part) { out.write(part); });
    if (!out.commit())
        return kFailed;
    print(stdout, QCoreApplication::translate("quiz-results", "Отчёт записан: %1 (попыток: %2)\n")
                      .arg(a.output)
                      .arg(count));
    return kOk;
}

// Reads its arguments in a loop of its own, because it takes an account name as a positional
// argument, while parseArgs() allows none.
int grantAttempt(const QStringList& list)
{
    QString login, questionsFile, settingsFile = runtime::installationSettingsPath();
    // The judge's database, not the installation's local one from the settings: attempts are
    // counted and limited there.
    QString database = QStringLiteral("/var/lib/velt-quiz/judge/results.sqlite");
    bool bad = false;
    for (int i = 0; i < list.size(); ++i) {
        const QString& s = list[i];
        // An option at the very end has no value; it then fails the branches that want one, starts
        // with a dash and so ends up as bad usage.
        const bool hasValue = i + 1 < list.size();
        // Help wins as soon as the loop reaches it, even if something wrong stood before it.
        if (s == QStringLiteral("--help") || s == QStringLiteral("-h")) {
            print(stdout, QCoreApplication::translate("quiz-results", kGrantHelp));
            return kOk;
        } else if (s == QStringLiteral("--questions") && hasValue) {
            questionsFile = list[++i];
        } else if (s == QStringLiteral("--database") && hasValue) {
            database = list[++i];
        } else if (s == QStringLiteral("--settings") && hasValue) {
            // The questions file is looked up after the loop, so it makes no difference whether
            // --settings comes before or after the other arguments.
            settingsFile = list[++i];
        } else if (login.isEmpty() && !s.startsWith(u'-') && !s.trimmed().isEmpty()) {
            // The first word that is neither blank nor an option. A second such word finds login
            // taken and counts as bad usage, so an account name with a blank in it has to be
            // quoted.
            login = s;
        } else {
            bad = true;
        }
    }
    if (bad || login.isEmpty()) {
        print(stderr, QCoreApplication::translate("quiz-results", kGrantHelp));
        return kUsage;
    }
    // An explicit --questions is kept; otherwise the file comes from the settings in effect, the
    // installation's or those given.
    if (questionsFile.isEmpty())
        questionsFile = questions::questionsFileName(settingsFile);
    QFile test(questionsFile);
    if (!test.open(QIODevice::ReadOnly)) {
        print(stderr, QCoreApplication::translate("quiz-results", "quiz-results: не прочитать %1: %2\n")
                          .arg(questionsFile, test.errorString()));
        return kFailed;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the open file to its end piece by piece; false means that reading failed on the way,
    // and no grant is made for half a file.
    if (!hash.addData(&test)) {
        print(stderr, QCoreApplication::translate("quiz-results", "quiz-results: не прочитать %1\n")
                          .arg(questionsFile));
        return kFailed;
    }
    const QString sha = QString::fromLatin1(hash.result().toHex());
    // Checked before the store is opened, so that a mistyped path is reported and not taken as a
    // database.
    if (!QFile::exists(database)) {
        print(stderr,
              QCoreApplication::translate("quiz-results", "quiz-results: базы службы проверки %1 нет\n")
                  .arg(database));
        return kFailed;
    }
    results::LocalStore store(database);
    // The grant is tied to the account and the hash of the content. If the teacher then changes
    // the questions file, its hash changes too, and this grant does not count for the new version.
    store.grant(login, sha);
    // Both numbers are read back after the grant, so the teacher sees the new state: attempts made
    // on this test and all extra ones given so far.
    print(stdout,
          QCoreApplication::translate("quiz-results", "%1: попыток на этом тесте %2, дано сверх предела %3\n")
              .arg(login)
              .arg(store.attemptsOn(login, sha))
              .arg(store.grantsOn(login, sha)));
    return kOk;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const runtime::Translations language;
    if (runtime::versionRequested(argc, argv))
        return runtime::printVersion("quiz-results");
    // The three commands that go through load() are wrapped in reading(), which turns a refusal by
    // the server into advice. status and the sending commands talk to the server in their own way
    // and report its refusals themselves.
    return tools::runSubcommand("quiz-results", QCoreApplication::arguments().mid(1),
                                {{"list", reading<listAttempts>},
                                 {"export", reading<exportAttempts>},
                                 {"status", showStatus},
                                 {"send", sendNow},
                                 {"quarantine", showQuarantine},
                                 {"report", reading<writeReport>},
                                 {"grant", grantAttempt},
                                 {"setup-server", tools::setupServer}},
                                kMainHelp);
}
