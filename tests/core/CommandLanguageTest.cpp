// SPDX-License-Identifier: GPL-3.0-or-later
// The commands speak the locale's language: English where the locale asks for it (LANGUAGE, then
// LC_ALL over LC_MESSAGES over LANG), Russian under a Russian locale and under any other, C and
// POSIX too, whatever LANGUAGE says there.
// Each case is a message of the command itself or of the core it prints.

#include "support/QtPrint.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// One set of language variables to run the commands under, with the language expected from it.
struct Locale
{
    const char* name;
    QStringList settings; // variables set; LC_ALL, LC_MESSAGES, LANG and LANGUAGE are unset first
    bool english;
};

// The last three entries set two variables that disagree, to show which one wins. With LANG
// Russian, either LC_ALL or LANGUAGE can bring English; with LC_ALL=C, LANGUAGE=en_US changes
// nothing and the messages stay Russian. German stands for a language without a translation, where
// Russian is the answer as well.
const Locale kLocales[] = {
    {"en_US", {QStringLiteral("LANG=en_US.UTF-8")}, true},
    {"ru_RU", {QStringLiteral("LANG=ru_RU.UTF-8")}, false},
    {"de_DE, which has no translation", {QStringLiteral("LANG=de_DE.UTF-8")}, false},
    {"C", {QStringLiteral("LANG=C")}, false},
    {"LC_ALL over LANG", {QStringLiteral("LANG=ru_RU.UTF-8"), QStringLiteral("LC_ALL=en_US.UTF-8")}, true},
    {"LANGUAGE over LANG", {QStringLiteral("LANG=ru_RU.UTF-8"), QStringLiteral("LANGUAGE=en_GB:en")}, true},
    {"C, LANGUAGE aside", {QStringLiteral("LC_ALL=C"), QStringLiteral("LANGUAGE=en_US")}, false},
};

enum class Stream
{
    Out,
    Err
};

// One run of a command and what it must say in both languages; the locale decides which of the two
// texts is compared. Only the named stream is looked at, so output on the other one goes
// unnoticed.
struct Case
{
    const char* program;
    QStringList args;
    QByteArray input;
    Stream stream;
    bool whole; // the whole stream, or a part of it
    const char* russian;
    const char* english;
};

// Runs the program once in a controlled environment and returns the bytes of the chosen stream.
QByteArray run(const char* program, const QStringList& args, const QByteArray& input, Stream stream,
               const Locale& locale, const TempFolder& folder)
{
    // Starts from the test's own environment, so paths and library settings stay, then takes out
    // the language variables, which would otherwise let the machine's locale decide. The display
    // variables go too: the teacher command without arguments is expected to report that there is
    // no display, also when the tests run on a desktop.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Splits at the first equals sign: "LANG=en_US.UTF-8" gives the name LANG and the value
    // en_US.UTF-8. A further equals sign would stay in the value.
    for (const QString& setting : locale.settings)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), folder.file(QStringLiteral("quiz.ini")));
    QProcess p;
    p.setProcessEnvironment(env);
    // Relative names in the arguments, such as part.rec or none.sqlite, are looked up in the
    // temporary folder, and the messages can be compared with the short names.
    p.setWorkingDirectory(folder.path());
    p.start(QString::fromUtf8(program), args);
    p.write(input);
    // Ends the input, so a command reading it meets the end of the file instead of waiting until
    // the time runs out.
    p.closeWriteChannel();
    // The failure is recorded without ending the test, and what has been read so far is still
    // returned. A program that cannot be started ends up here as well.
    if (!p.waitForFinished(20000))
        ADD_FAILURE() << program << " did not finish";
    return stream == Stream::Out ? p.readAllStandardOutput() : p.readAllStandardError();
}

} // namespace

TEST(CommandLanguage, MessagesInTheLocalesLanguage)
{
    TempFolder folder;
    // Plain lines without "ANSWER:", so import cannot recognise the format and says so.
    folder.write(QStringLiteral("foreign.txt"), "hello\nworld\n");
    // Three bytes are less than one record: check has to report the 3 odd bytes and a count of 0
    // questions.
    folder.write(QStringLiteral("part.rec"), "abc");
    // A proper Aiken question, so that the import below gets past reading and fails at the output
    // file.
    folder.write(QStringLiteral("one.txt"), "2 + 2?\nA) 3\nB) 4\nANSWER: B\n");
    // The folder "none" is never created, which makes opening the output fail with the system's
    // "No such file or directory".
    const QString missingFolder = folder.file(QStringLiteral("none/tovi.rec"));
    // The import into the missing folder stands here twice, once for the start of the message and
    // once for its cause, so the changing path of the temporary folder need not be in the expected
    // text. The password command gets a lone line end, which is an empty password, and the date
    // 2026-13-01 fails on its month 13. The same absent database is reported on standard output by
    // status but on standard error by list.
    const Case cases[] = {
        {QUIZ_QUESTIONS_TOOL,
         {QStringLiteral("import"), QStringLiteral("--x")},
         {},
         Stream::Err,
         true,
         "неизвестный параметр --x\n"
         "Использование: quiz-questions import ТЕКСТ [-o ФАЙЛ] [--skip-bad] [--allow-cut]\n"
         "Подробнее: --help\n",
         "unknown option --x\n"
         "Usage: quiz-questions import TEXT [-o FILE] [--skip-bad] [--allow-cut]\n"
         "More: --help\n"},
        {QUIZ_QUESTIONS_TOOL,
         {QStringLiteral("--help")},
         {},
         Stream::Out,
         false,
         "Использование: quiz-questions КОМАНДА [ПАРАМЕТРЫ]\nВопросы опроса в виде текста.\n",
         "Usage: quiz-questions COMMAND [OPTIONS]\nThe quiz's questions as text.\n"},
        {QUIZ_QUESTIONS_TOOL,
         {QStringLiteral("import"), QStringLiteral("foreign.txt")},
         {},
         Stream::Err,
         false,
         "foreign.txt: это не Aiken, не GIFT и не свой текст вопросов: в нём нет ни строки «ANSWER:»",
         "foreign.txt: this is not Aiken, GIFT or the native text: in it there is neither an \"ANSWER:\""},
        {QUIZ_QUESTIONS_TOOL,
         {QStringLiteral("check"), QStringLiteral("part.rec")},
         {},
         Stream::Out,
         true,
         "part.rec: в конце файла 3 байт — часть записи; опрос сочтёт её вопросом и покажет «Read beyond end "
         "of "
         "file»\npart.rec: вопросов: 0\n",
         "part.rec: 3 bytes at the end of the file are part of a record; the quiz will take them for a "
         "question "
         "and show \"Read beyond end of file\"\npart.rec: questions: 0\n"},
        // A cause from the system's error table.
        {QUIZ_QUESTIONS_TOOL,
         {QStringLiteral("import"), QStringLiteral("one.txt"), QStringLiteral("-o"), missingFolder},
         {},
         Stream::Err,
         false,
         "не открыть",
         "cannot open"},
        {QUIZ_QUESTIONS_TOOL,
         {QStringLiteral("import"), QStringLiteral("one.txt"), QStringLiteral("-o"), missingFolder},
         {},
         Stream::Err,
         false,
         ": нет такого файла или папки (No such file or directory)\n",
         ": No such file or directory\n"},
        {QUIZ_QUESTIONS_TOOL,
         {QStringLiteral("--version")},
         {},
         Stream::Out,
         false,
         "Лицензия GPLv3+",
         "License GPLv3+"},
        {QUIZ_PASSWORD_TOOL,
         {},
         "\n",
         Stream::Err,
         true,
         "quiz-password: пароль пуст; ничего не изменено\n",
         "quiz-password: the password is empty; nothing was changed\n"},
        {QUIZ_TEACHER_TOOL,
         {QStringLiteral("--help")},
         {},
         Stream::Out,
         false,
         "Использование: quiz-teacher [ФАЙЛ]\n",
         "Usage: quiz-teacher [FILE]\n"},
        {QUIZ_TEACHER_TOOL,
         {},
         {},
         Stream::Err,
         false,
         "quiz-teacher: нет дисплея",
         "quiz-teacher: no display"},
        {QUIZ_RESULTS_TOOL,
         {QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("2026-13-01")},
         {},
         Stream::Err,
         true,
         "не дата ГГГГ-ММ-ДД: 2026-13-01\nИспользование: quiz-results list [ОТБОР] [ИСТОЧНИК]\nПодробнее: "
         "--help\n",
         "not a date YYYY-MM-DD: 2026-13-01\nUsage: quiz-results list [SELECTION] [SOURCE]\nMore: --help\n"},
        // The help of a subcommand is made of parts, each translated.
        {QUIZ_RESULTS_TOOL,
         {QStringLiteral("list"), QStringLiteral("--help")},
         {},
         Stream::Out,
         false,
         "\nОтбор:\n  --from ДАТА ",
         "\nSelection:\n  --from DATE "},
        {QUIZ_RESULTS_TOOL,
         {QStringLiteral("export")},
         {},
         Stream::Err,
         true,
         "нужен --csv или --xlsx\n"
         "Использование: quiz-results export --csv [-o ФАЙЛ] [--answers] [--separator ЗНАК]\n"
         "Подробнее: --help\n",
         "--csv or --xlsx is needed\n"
         "Usage: quiz-results export --csv [-o FILE] [--answers] [--separator SIGN]\n"
         "More: --help\n"},
        {QUIZ_RESULTS_TOOL,
         {QStringLiteral("status"), QStringLiteral("--database"), QStringLiteral("none.sqlite")},
         {},
         Stream::Out,
         false,
         "Локальной базы ещё нет: попыток и сбоев не было.\n",
         "No local database yet: there have been no attempts and no failures.\n"},
        {QUIZ_RESULTS_TOOL,
         {QStringLiteral("list"), QStringLiteral("--database"), QStringLiteral("none.sqlite")},
         {},
         Stream::Err,
         false,
         "quiz-results: нет базы результатов none.sqlite: на этом компьютере",
         "quiz-results: there is no results database none.sqlite: nobody has finished"},
        {QUIZ_RESULTS_TOOL,
         {QStringLiteral("setup-server"), QStringLiteral("--help")},
         {},
         Stream::Out,
         false,
         "Использование: quiz-results setup-server",
         "Usage: quiz-results setup-server"},
        {QUIZ_JUDGE_TOOL,
         {QStringLiteral("--help")},
         {},
         Stream::Out,
         false,
         "Использование: quiz-judge",
         "Usage: quiz-judge"},
    };
    // Every case runs under every locale, each time as a new process: 7 locales by 17 cases make
    // 119 starts. The cases share one folder, so none of them may leave behind a file that changes
    // a later answer.
    for (const Locale& locale : kLocales) {
        for (const Case& c : cases) {
            // The output is read as UTF-8 under all locales, C included, so Russian text in
            // another encoding or replaced by question marks would not match.
            const QString seen = QString::fromUtf8(run(c.program, c.args, c.input, c.stream, locale, folder));
            const QString wanted = QString::fromUtf8(locale.english ? c.english : c.russian);
            // Names the failing run by the program's file name, its arguments and the locale,
            // since the same check line serves all of them.
            const QString what = QStringLiteral("%1 %2 under %3")
                                     .arg(QString::fromUtf8(c.program).section(u'/', -1), c.args.join(u' '),
                                          QString::fromLatin1(locale.name));
            // A whole comparison also catches extra lines before or after the message; a partial
            // one leaves room for text that is not listed in the case. Both are EXPECT checks, so
            // one wrong message does not hide the rest.
            if (c.whole)
                EXPECT_EQ(seen, wanted) << qPrintable(what);
            else
                EXPECT_TRUE(seen.contains(wanted)) << qPrintable(what) << "\n" << qPrintable(seen);
        }
    }
}
