// quiz-password: sets the password that opens the question editor. Only a salted hash is
// written, to the installation's settings file; the password itself is never stored or shown.

#include "preparation/Passphrase.h"
#include "preparation/PasswordCheck.h"
#include "runtime/Failures.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <sodium.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

void usage(FILE* out)
{
    std::fputs("Usage: quiz-password [--random | --is-set | --help]\n"
               "Sets the password that opens the quiz program's question editor.\n"
               "\n"
               "  (no option)  read the new password: at a terminal twice, without echo;\n"
               "               otherwise one line from standard input\n"
               "  --random     set a random passphrase (four groups of letters) and print it once\n"
               "  --is-set     exit 0 when a password is set, 1 when none is\n"
               "  --help       show this text\n"
               "\n"
               "Only a salted hash is stored, in the installation's settings file\n"
               "(<first of $XDG_CONFIG_DIRS, or /etc/xdg>/velt/quiz.ini).\n",
               out);
}

// One line without its line end; false at the end of the input.
bool readLine(std::string* line)
{
    line->clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line->push_back(static_cast<char>(c));
    }
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return any;
}

bool readHidden(const char* prompt, std::string* line)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    const bool ok = readLine(line);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
    return ok;
}

void wipe(std::string* s)
{
    if (!s->empty())
        sodium_memzero(s->data(), s->size());
    s->clear();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args == QStringList{QStringLiteral("--help")}) {
            usage(stdout);
            return 0;
        }
        if (args == QStringList{QStringLiteral("--is-set")})
            return preparation::passwordIsSet() ? 0 : 1;
        if (args == QStringList{QStringLiteral("--random")}) {
            const QString password = preparation::randomPassphrase();
            preparation::storePassword(password);
            std::printf("%s\n", password.toLatin1().constData());
            return 0;
        }
        if (!args.isEmpty()) {
            usage(stderr);
            return 2;
        }

        std::string first, second;
        if (isatty(STDIN_FILENO)) {
            if (!readHidden("New password: ", &first) || !readHidden("Once more: ", &second))
                return 1;
            if (first != second) {
                wipe(&first);
                wipe(&second);
                std::fputs("quiz-password: the two passwords differ; nothing was changed\n", stderr);
                return 1;
            }
        } else {
            readLine(&first);
        }
        wipe(&second);
        if (first.empty()) {
            std::fputs("quiz-password: an empty password is refused; nothing was changed\n", stderr);
            return 1;
        }
        preparation::storePassword(QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size())));
        wipe(&first);
        std::fprintf(stderr, "Password set (%s).\n", qPrintable(preparation::passwordSettingsFile()));
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "quiz-password: %s\n", e.what());
        return 1;
    }
}
