// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/JudgeProbe.h"

#include "core/runtime/Installation.h"
#include "tools/Command.h"

#include <QCoreApplication>
#include <QFile>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tools {
namespace {

// As debian/velt-quiz.velt-quiz-judge.service sets them.
const char* const kJudgeUser = "velt-quiz";
// Both looked at by the probe's own checks and given to the child's libpq as PGPASSFILE.
const char* const kPassFile = "/etc/velt/judge.pgpass";
// Used when the account doesn't exist; otherwise an installed build takes the home from the
// account's entry.
const char* const kJudgeHome = "/var/lib/velt-quiz/judge";

// The tests' builds may name another account and files, since the tests' computer has no judge.
QString setting(const char* testVariable, const char* installed)
{
    // An installed build ignores the variable altogether; in a test build an unset or empty one
    // falls back to the installed value.
    const QString test = runtime::isTestBuild() ? qEnvironmentVariable(testVariable) : QString();
    return test.isEmpty() ? QString::fromLatin1(installed) : test;
}

// Check `exists` before using the ids: for a missing account they stay 0, which is root's.
struct Account
{
    bool exists = false;
    uid_t uid = 0;
    gid_t gid = 0;
    QString home;
};

// Returns an Account with `exists` false when the lookup finds nothing, so callers need no error
// path.
Account judgeAccount(const QString& name)
{
    Account a;
    const QByteArray n = name.toLocal8Bit();
    if (const passwd* pw = ::getpwnam(n.constData())) {
        // The fields are copied at once, as getpwnam's result lies in static storage that a later
        // lookup, such as ownerName's, may overwrite.
        a = {true, pw->pw_uid, pw->pw_gid, QFile::decodeName(pw->pw_dir)};
    }
    return a;
}

// A file can belong to an id that no account has any more; the number is shown then.
QString ownerName(uid_t uid)
{
    const passwd* pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

// The value of `keyword` in a libpq connection string, or empty.
QString conninfoValue(const QString& conninfo, const char* keyword)
{
    char* error = nullptr;
    const QByteArray text = conninfo.toUtf8();
    // Gives null for a string it can't parse; the loop then does nothing, freeing null is
    // harmless, and the result is empty, as for a keyword that the string doesn't set.
    PQconninfoOption* options = PQconninfoParse(text.constData(), &error);
    PQfreemem(error);
    QString out;
    for (PQconninfoOption* o = options; o && o->keyword; ++o)
        if (qstrcmp(o->keyword, keyword) == 0 && o->val)
            out = QString::fromUtf8(o->val);
    PQconninfoFree(options);
    return out;
}

// Connects as the judge would, in a child process with the judge's identity; its answer, empty
// when the server took the connection.
QString connectAs(const Account& account, const QString& conninfo, const QString& passFile,
                  const QString& home, bool* refusedRole)
{
    // The pipe brings the child's error text back; the exit status alone says whether it
    // connected.
    int out[2];
    if (::pipe(out) != 0)
        return QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    // Encoded before the fork, so that the child has the strings ready for setenv and libpq.
    const QByteArray text = conninfo.toUtf8(), pass = QFile::encodeName(passFile),
                     dir = QFile::encodeName(home);
    // The identity is changed in a child because giving up root can't be undone, and the command
    // itself must go on with its own rights.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        // The order matters: groups first and the user last, since after setuid the process may no
        // longer change its groups. Status 3 keeps a failure here apart from a refused connection,
        // which is 1. Without the account the child stays who the caller is.
        if (account.exists &&
            (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0))
            ::_exit(3);
        ::setenv("PGPASSFILE", pass.constData(), 1);
        ::setenv("HOME", dir.constData(), 1);
        ::unsetenv("PGPASSWORD");
        // The child leaves through _exit, which skips the exit handlers and the output buffers
        // copied from the parent; a plain exit could print buffered text twice.
        PGconn* c = PQconnectdb(text.constData());
        const bool ok = PQstatus(c) == CONNECTION_OK;
        const QByteArray message = ok ? QByteArray() : QByteArray(PQerrorMessage(c)).trimmed();
        (void)!::write(out[1], message.constData(), static_cast<size_t>(message.size()));
        ::_exit(ok ? 0 : 1);
    }
    ::close(out[1]);
    // Reading ends only when no write end is open, which is why the parent has closed its own. It
    // reads before it waits: a child blocked on a full pipe would never exit.
    QByteArray message;
    char buffer[1024];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status to read, so it is reported here together with
    // status 3.
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 3)
        return QCoreApplication::translate("quiz-results",
                                           "не удалось стать учётной записью службы проверки");
    // Empty means connected, and the caller relies on that.
    if (WEXITSTATUS(status) == 0)
        return QString();
    // The wording decides `refusedRole`: a wrong or missing password, a role that doesn't exist or
    // a missing pg_hba.conf entry sets it, while a server that can't be reached doesn't. It only
    // chooses the sentence before the server's own text.
    const QString why = QString::fromUtf8(message);
    *refusedRole = why.contains(QLatin1StringView("password authentication failed")) ||
                   why.contains(QLatin1StringView("no password supplied")) ||
                   why.contains(QLatin1StringView("does not exist")) ||
                   why.contains(QLatin1StringView("no pg_hba.conf entry")) ||
                   why.contains(QLatin1StringView("permission denied"));
    // A failure without a text still needs a non-empty answer, or the caller would report a
    // connection.
    return why.isEmpty() ? QCoreApplication::translate("quiz-results", "причина не названа") : why;
}

} // namespace

// Prints what can be seen wrong with the password file and the root certificate, then tries the
// connection whatever was found, so the teacher gets the likely cause and the actual answer
// together. It returns nothing; the findings go to stdout.
void probeJudgeConnection(const QString& conninfo)
{
    const QString user = setting("QUIZ_TEST_JUDGE_USER", kJudgeUser);
    const QString passFile = setting("QUIZ_TEST_JUDGE_PGPASS", kPassFile);
    const Account account = judgeAccount(user);
    // A test build keeps to its own home setting even if the account exists.
    const QString home = account.exists && !runtime::isTestBuild()
                             ? account.home
                             : setting("QUIZ_TEST_JUDGE_HOME", kJudgeHome);
    print(stdout,
          QCoreApplication::translate("quiz-results", "Подключение службы проверки (от %1, PGPASSFILE=%2):\n")
              .arg(account.exists
                       ? user
                       : QCoreApplication::translate("quiz-results", "root: учётной записи %1 нет").arg(user),
                   passFile));
    struct stat st
    {
    };
    const QByteArray pass = QFile::encodeName(passFile);
    if (::stat(pass.constData(), &st) != 0) {
        print(stdout,
              QCoreApplication::translate(
                  "quiz-results", "  Файла паролей %1 нет: создайте его владельцем %2 с правами 0600.\n")
                  .arg(passFile, user));
    } else {
        // Any right for group or others counts: 0640 & 077 is 040, so it is reported. The mask
        // 07777 drops the file type, and the octal "640" is padded to "0640".
        if (st.st_mode & (S_IRWXG | S_IRWXO))
            print(stdout, QCoreApplication::translate(
                              "quiz-results",
                              "  Файл паролей %1 открыт группе или всем (права %2): libpq его не читает; "
                              "нужны права 0600.\n")
                              .arg(passFile, QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0')));
        // Checked apart from the rights, so a file with both faults gets both lines.
        if (account.exists && st.st_uid != account.uid)
            print(stdout, QCoreApplication::translate(
                              "quiz-results",
                              "  Файл паролей %1 принадлежит %2, а не %3: служба проверки его не прочтёт.\n")
                              .arg(passFile, ownerName(st.st_uid), user));
    }
    const QString sslmode = conninfoValue(conninfo, "sslmode");
    // These two modes check the server's certificate against a root certificate; with the others,
    // or with no sslmode in the string, there is no such file to look for here.
    if (sslmode == QLatin1StringView("verify-ca") || sslmode == QLatin1StringView("verify-full")) {
        const QString rootCert = conninfoValue(conninfo, "sslrootcert");
        if (rootCert.isEmpty()) {
            // libpq's usual place for the root certificate, looked up in the judge's home and not
            // in that of whoever runs the command.
            const QString own = home + QStringLiteral("/.postgresql/root.crt");
            if (!QFile::exists(own))
                print(stdout, QCoreApplication::translate(
                                  "quiz-results",
                                  "  В строке подключения нет sslrootcert, а у службы нет %1: при sslmode=%2 "
                                  "сервер не будет проверен; укажите sslrootcert=ФАЙЛ.\n")
                                  .arg(own, sslmode));
        } else if (!QFile::exists(rootCert)) {
            print(stdout, QCoreApplication::translate(
                              "quiz-results",
                              "  Нет сертификата центра %1 (sslrootcert): положите его туда, права 0644.\n")
                              .arg(rootCert));
        }
    }
    // Must start as false: connectAs sets it only after a failed connection, not when the pipe or
    // the change of identity fails.
    bool refusedRole = false;
    const QString answer = connectAs(account, conninfo, passFile, home, &refusedRole);
    if (answer.isEmpty())
        print(stdout,
              QCoreApplication::translate("quiz-results", "  Служба проверки подключается к серверу.\n"));
    else if (refusedRole)
        print(stdout,
              QCoreApplication::translate("quiz-results", "  Сервер не принимает роль службы проверки: %1\n")
                  .arg(answer));
    else
        print(stdout,
              QCoreApplication::translate("quiz-results", "  Служба проверки не подключается к серверу: %1\n")
                  .arg(answer));
}

} // namespace tools
