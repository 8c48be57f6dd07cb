// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-password: sets the password that opens the question editor. Only a salted hash is
// written, to the installation's settings file; the password itself is never stored or shown.
// Exit codes: 0 done (for --is-set: a password is set), 1 refused or failed (for --is-set: none is
// set), 2 wrong usage.

#include "core/passwords/Passphrase.h"
#include "core/passwords/PasswordCheck.h"
#include "core/runtime/Failures.h"
#include "core/runtime/Installation.h"
#include "core/runtime/Language.h"
#include "core/runtime/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <sodium.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Sets the editor's password from one of three sources: a generated phrase, a line typed twice on
// a terminal, or a single line piped in. A typed or piped line passes through readLine, which
// bounds its length, and passwordProblem, which must find no fault, before storePassword gets it.
// The command line holds at most one option, and --is-set answers through the exit code alone.
// Messages and prompts go to stderr, so stdout carries just the generated phrase or the requested
// help and version.
constexpr int kOk = 0, kRefused = 1, kUsage = 2;

// A line longer than this many bytes is no password (four bytes a character at most, and a
// line end); reading stops there, so an endless input ends too.
constexpr std::size_t kMaxLineBytes = 4 * passwords::kMaxPasswordLength + 2;

// Serves both as requested help on stdout and as the complaint about wrong arguments on stderr.
// The text names the very file that storePassword's hash belongs to, derived from the same
// settings path.
void usage(FILE* out, const QString& settingsFile)
{
    const QString text = QCoreApplication::translate(
        "quiz-password", "Использование: quiz-password [--random | --is-set | --help | --version]\n"
                         "Задаёт пароль, который открывает редактор вопросов программы Quiz.\n"
                         "\n"
                         "  (без параметров)  прочитать новый пароль: с терминала дважды, без показа\n"
                         "                    на экране; иначе одну строку со стандартного ввода\n"
                         "  --random          задать случайную парольную фразу (четыре группы букв)\n"
                         "                    и один раз показать её\n"
                         "  --is-set          код выхода 0, если пароль задан, 1, если нет\n"
                         "  --help            показать эту справку\n"
                         "  --version         показать версию\n"
                         "\n"
                         "Пароль — текст в UTF-8, который можно набрать в окне пароля: не пустой, без\n"
                         "управляющих знаков, не длиннее %1 знаков. Сохраняется только хеш пароля\n"
                         "с солью (Argon2id), в отдельном файле %2 (права 0644);\n"
                         "записать его может только администратор. Файлы настроек не меняются.\n"
                         "\n"
                         "Код выхода: 0 — готово; 1 — пароль отвергнут или не записан (для --is-set:\n"
                         "пароль не задан); 2 — неверные параметры.\n");
    std::fputs(text.arg(passwords::kMaxPasswordLength)
                   .arg(passwords::passwordHashFile(settingsFile))
                   .toLocal8Bit()
                   .constData(),
               out);
}

// One line without its line end, at most kMaxLineBytes of it (the rest is left unread); false
// at the end of the input.
bool readLine(std::string* line)
{
    line->clear();
    int c;
    bool any = false;
    // The size test comes before fgetc, so no byte is consumed in vain, and it lets the line grow
    // to kMaxLineBytes + 1. That one extra byte is how main recognises a line that is too long
    // instead of accepting its beginning.
    while (line->size() <= kMaxLineBytes && (c = std::fgetc(stdin)) != EOF) {
        // Set before the line end is looked at, so an empty line counts as input and returns true;
        // false means that not one byte came.
        any = true;
        if (c == '\n')
            break;
        line->push_back(static_cast<char>(c));
    }
    // A line from a CRLF text ends in a carriage return once the newline is gone; just one is
    // removed.
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return any;
}

// Turns the terminal's echo off around one readLine and returns its result. The prompt goes to
// stderr, so it shows even when stdout is redirected. The input must be a terminal, which main
// checks with isatty.
bool readHidden(const QString& prompt, std::string* line)
{
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    // Echo is the one flag changed; line editing stays with the terminal, so backspace works as
    // usual.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input the terminal has queued but nobody has read, so keys pressed
    // before the prompt do not become part of the password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    const bool ok = readLine(line);
    // Restored whether or not a line was read; otherwise the user's shell would be left without
    // echo.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The Enter key was not echoed either, so the cursor is moved to a new line here.
    std::fputs("\n", stderr);
    return ok;
}

// clear() alone would leave the characters in memory, and sodium_memzero is made so that the
// overwriting is not optimised away. It must come before clear(), which sets the size to 0.
void wipe(std::string* s)
{
    if (!s->empty())
        sodium_memzero(s->data(), s->size());
    s->clear();
}

// The message says that nothing was changed, so this may be called only before storePassword; both
// callers keep to that.
void fail(const QString& why)
{
    std::fputs(QCoreApplication::translate("quiz-password", "quiz-password: %1; ничего не изменено\n")
                   .arg(why)
                   .toLocal8Bit()
                   .constData(),
               stderr);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const runtime::Translations language;
    if (runtime::versionRequested(argc, argv))
        return runtime::printVersion("quiz-password");
    const QString settingsFile = runtime::installationSettingsPath();
    // One of these options, once, or none.
    QCommandLineParser parser;
    parser.addOptions({QCommandLineOption(QStringLiteral("help")),
                       QCommandLineOption(QStringLiteral("is-set")),
                       QCommandLineOption(QStringLiteral("random"))});
    // Every argument must be one of them ("--" too is none).
    const QStringList arguments = QCoreApplication::arguments();
    // The argument list includes the program name, hence the minus one: "--random" gives 1 option
    // for 1 argument and passes, a stray word or "--" gives 0 for 1, and "--random --random" gives
    // 2, which the last test refuses.
    if (!parser.parse(arguments) || parser.optionNames().size() != arguments.size() - 1 ||
        parser.optionNames().size() > 1) {
        usage(stderr, settingsFile);
        return kUsage;
    }
    // Empty when no option was given, which leads past the three branches to reading a password.
    const QString chosen = parser.optionNames().value(0);
    try {
        if (chosen == QStringLiteral("help")) {
            usage(stdout, settingsFile);
            return kOk;
        }
        if (chosen == QStringLiteral("is-set"))
            return passwords::passwordIsSet(settingsFile) ? kOk : kRefused;
        if (chosen == QStringLiteral("random")) {
            const QString password = passwords::randomPassphrase();
            // Stored before it is shown: if storing throws, the user does not see a phrase that
            // would open nothing.
            passwords::storePassword(settingsFile, password);
            std::printf("%s\n", password.toLatin1().constData());
            return kOk;
        }

        std::string first, second;
        if (isatty(STDIN_FILENO)) {
            // The end of input at the first prompt skips the second, and at either one the command
            // ends with kRefused before anything is stored.
            if (!readHidden(QCoreApplication::translate("quiz-password", "Новый пароль: "), &first) ||
                !readHidden(QCoreApplication::translate("quiz-password", "Ещё раз: "), &second))
                return kRefused;
            if (first != second) {
                wipe(&first);
                wipe(&second);
                fail(QCoreApplication::translate("quiz-password", "два пароля не совпадают"));
                return kRefused;
            }
        } else {
            // The result is not needed: with no input at all the line stays empty and goes through
            // the same check as an empty line.
            readLine(&first);
        }
        // The second entry has served its purpose once the two agree; for piped input it is empty
        // and this changes nothing.
        wipe(&second);
        // The length comes first, since an overlong line was cut off by readLine and checking the
        // rest would judge a different password. fromRawData does not copy, so first must stay
        // untouched until the check returns.
        const QString problem = first.size() > kMaxLineBytes
                                    ? QCoreApplication::translate("quiz-password", "пароль длиннее %1 знаков")
                                          .arg(passwords::kMaxPasswordLength)
                                    : passwords::passwordProblem(QByteArray::fromRawData(
                                          first.data(), static_cast<qsizetype>(first.size())));
        if (!problem.isEmpty()) {
            wipe(&first);
            fail(problem);
            return kRefused;
        }
        // Converted only after the check on the raw bytes, because fromUtf8 would quietly turn
        // invalid sequences into replacement characters.
        passwords::storePassword(settingsFile,
                                 QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size())));
        wipe(&first);
        std::fputs(QCoreApplication::translate("quiz-password", "Пароль задан (%1).\n")
                       .arg(passwords::passwordHashFile(settingsFile))
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        return kOk;
    } catch (const Exception& e) {
        std::fprintf(stderr, "quiz-password: %s\n", e.what());
        return kRefused;
    }
}
