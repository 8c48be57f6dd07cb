// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ServerSetup.h"

#include "tools/Command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <memory>
#include <optional>

namespace tools {

namespace {

// The folder named is this build's.
const char* const kHelp = QT_TRANSLATE_NOOP(
    "quiz-results",
    "Использование: quiz-results setup-server [--server СТРОКА] [--port ПОРТ] [--dbname ИМЯ]\n"
    "                                         [--host ИМЯ] [--network СЕТЬ] [--sql ПАПКА]\n"
    "Один раз, от владельца сервера PostgreSQL (например, от учётной записи postgres):\n"
    "создаёт базу результатов, её схему и роли quiz_pupil, quiz_judge и\n"
    "quiz_teacher, или приводит к текущей версии базу, сделанную раньше, и выводит строки\n"
    "для pg_hba.conf и настройки компьютеров. Запуск ещё раз ничего не портит.\n"
    "  --server СТРОКА     как подключиться, строка libpq (по умолчанию — локальный сокет\n"
    "                      от имени этой учётной записи)\n"
    "  --port ПОРТ         порт сервера (по умолчанию — из --server или 5432)\n"
    "  --dbname ИМЯ        имя базы (по умолчанию quiz)\n"
    "  --host ИМЯ          имя сервера, как его видят компьютеры, для выведенных настроек\n"
    "  --network СЕТЬ      сеть компьютеров школы для pg_hba.conf, например 192.168.1.0/24\n"
    "  --sql ПАПКА         папка schema.sql, roles.sql и migrate-*.sql (по умолчанию\n"
    "                      %1)\n");

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// Where the computers keep the certificate of the authority that signed the server's, readable by
// the judge (its unit sees /etc) and by every teacher.
const char* const kServerCa = "/etc/velt/quiz-server-ca.crt";

// Copies the text out at once, because libpq keeps it in the connection and a later call on that
// connection replaces it. The trimming removes the newline libpq ends its messages with.
QString serverError(PGconn* c)
{
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

// Runs `sql` (one statement or a whole script); the first value of its last result, or
// nullopt with the server's message in `error`.
std::optional<QString> exec(PGconn* c, const QByteArray& sql, QString* error)
{
    // PQexec runs a script of several statements as one transaction unless the script has its own
    // BEGIN or COMMIT, stops at the first error and returns only the last result. It may return
    // null, for example when memory runs out, which the next line counts as a fatal error.
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(c, sql.constData()), PQclear);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    // Only these two statuses count as success, so a script file with no statements in it, which
    // libpq reports as an empty query, is a failure too.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        *error = serverError(c);
        return std::nullopt;
    }
    if (status == PGRES_TUPLES_OK && PQntuples(r.get()) > 0 && !PQgetisnull(r.get(), 0, 0))
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    // Success without a value: a command, no rows, or a null in the first field. Callers must tell
    // this empty string from nullopt, which means that the statement failed.
    return QString();
}

// Opens one connection to the database named, whatever database conninfo names. With conninfo
// empty, libpq's defaults decide the rest. A failed attempt also comes back as a connection
// object, which holds the error message, so the caller must check PQstatus before using it.
Connection connect(const QString& conninfo, const QString& dbname)
{
    // A keyword given again wins in libpq's form, so the database named here is the one used.
    const QByteArray text = (conninfo + QStringLiteral(" dbname='%1'").arg(dbname)).toUtf8();
    return Connection(PQconnectdb(text.constData()), PQfinish);
}

// The port the connection reached, as the computers must name it.
QString connectedPort(PGconn* c)
{
    // Asked of the connection itself, so a port from --port, from --server or from libpq's own
    // environment and defaults is reported alike.
    const QString port = QString::fromUtf8(PQport(c));
    return port.isEmpty() ? QStringLiteral("5432") : port;
}

// Quotes a value for use inside a statement. The result includes its own quotes, so the statement
// must not add any: O'Neil becomes 'O''Neil'. The connection is needed because the quoting depends
// on its encoding, and libpq allocates the result, which must go back through PQfreemem.
QString literal(PGconn* c, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    char* quoted = PQescapeLiteral(c, utf8.constData(), static_cast<size_t>(utf8.size()));
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

// The same for a name, in double quotes. They also keep the case: without them PostgreSQL would
// fold Quiz to quiz, and the database created would not be the one that connect and the datname
// query look for.
QString identifier(PGconn* c, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    char* quoted = PQescapeIdentifier(c, utf8.constData(), static_cast<size_t>(utf8.size()));
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

} // namespace

// Works in a fixed order: the database, its schema, the roles, then the instructions. Each step
// needs the one before it, and the first failure ends the run, leaving the finished steps in
// place. A later run passes over a database that exists and applies only the migrations above its
// version, while roles.sql is run every time.
int setupServer(const QStringList& args)
{
    QCommandLineParser parser;
    parser.addOptions({option({QStringLiteral("server")}, "СТРОКА"), option({QStringLiteral("port")}, "ПОРТ"),
                       option({QStringLiteral("dbname")}, "ИМЯ"), option({QStringLiteral("host")}, "ИМЯ"),
                       option({QStringLiteral("network")}, "СЕТЬ"),
                       option({QStringLiteral("sql")}, "ПАПКА")});
    const Arguments parsed = parseArguments(
        parser, args, QCoreApplication::translate("quiz-results", kHelp).arg(QStringLiteral(QUIZ_SQL_FOLDER)),
        0, 0);
    if (parsed.exitNow)
        return *parsed.exitNow;
    QString conninfo = parser.value(QStringLiteral("server"));
    if (parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const int port = parser.value(QStringLiteral("port")).toInt(&ok);
        // Text that is not a number leaves ok false, while 0 and 70000 fail the range. All of them
        // end the command before any connection is made.
        if (!ok || port < 1 || port > 65535) {
            print(stderr, QCoreApplication::translate(
                              "quiz-results", "quiz-results setup-server: --port — число от 1 до 65535\n"));
            return kUsage;
        }
        // Given after --server's, so it wins there too.
        conninfo += QStringLiteral(" port=%1").arg(port);
    }
    const QString dbname = parser.isSet(QStringLiteral("dbname")) ? parser.value(QStringLiteral("dbname"))
                                                                  : QStringLiteral("quiz");
    // The host and the network only fill the printed instructions and have no part in connecting.
    // When not given, a placeholder in capitals marks what the reader must put in.
    const QString host = parser.isSet(QStringLiteral("host"))
                             ? parser.value(QStringLiteral("host"))
                             : QCoreApplication::translate("quiz-results", "ИМЯ-СЕРВЕРА");
    const QString network = parser.isSet(QStringLiteral("network"))
                                ? parser.value(QStringLiteral("network"))
                                : QCoreApplication::translate("quiz-results", "СЕТЬ-ШКОЛЫ/МАСКА");
    const QDir sql(parser.isSet(QStringLiteral("sql")) ? parser.value(QStringLiteral("sql"))
                                                       : QStringLiteral(QUIZ_SQL_FOLDER));
    // Reads a whole script into text. On failure it has already printed the reason, so its callers
    // just return kFailed, without going through failed() and printing a second message.
    auto script = [&](const QString& name, QByteArray* text) {
        QFile f(sql.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            print(stderr, QCoreApplication::translate("quiz-results",
                                                      "quiz-results setup-server: не прочитать %1: %2\n")
                              .arg(f.fileName(), f.errorString()));
            return false;
        }
        *text = f.readAll();
        return true;
    };
    // Prints the step with its error and returns the exit code, so a failing step can be reported
    // and left in one statement.
    auto failed = [](const QString& step, const QString& error) {
        print(stderr, QStringLiteral("quiz-results setup-server: %1: %2\n").arg(step, error));
        return kFailed;
    };

    QString error;
    {
        // The database to be made may not exist yet, so the first connection goes to postgres, the
        // maintenance database a server normally has. The block closes this connection before the
        // one to the results database is opened.
        const Connection admin = connect(conninfo, QStringLiteral("postgres"));
        if (PQstatus(admin.get()) != CONNECTION_OK)
            return failed(QCoreApplication::translate(
                              "quiz-results", "не подключиться к серверу (запустите от владельца сервера, "
                                              "например sudo -u postgres quiz-results setup-server)"),
                          serverError(admin.get()));
        // Three outcomes: nullopt when the query failed, an empty string when no row matched, and
        // "1" when the database is there already.
        const auto exists = exec(admin.get(),
                                 QStringLiteral("SELECT 1 FROM pg_database WHERE datname = %1")
                                     .arg(literal(admin.get(), dbname))
                                     .toUtf8(),
                                 &error);
        if (!exists)
            return failed(QCoreApplication::translate("quiz-results", "база %1").arg(dbname), error);
        if (exists->isEmpty()) {
            // PostgreSQL refuses CREATE DATABASE inside a transaction block, so it is sent alone.
            // It accepts an encoding other than the template's only with template0, hence the
            // template named here: template1 may have been made with another encoding.
            if (!exec(admin.get(),
                      QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                          .arg(identifier(admin.get(), dbname))
                          .toUtf8(),
                      &error))
                return failed(QCoreApplication::translate("quiz-results", "не создать базу %1").arg(dbname),
                              error);
            print(stdout, QCoreApplication::translate("quiz-results", "База %1 создана.\n").arg(dbname));
        }
    }
    // A PostgreSQL connection belongs to one database for its whole life, so the schema and the
    // roles need this second one.
    const Connection db = connect(conninfo, dbname);
    if (PQstatus(db.get()) != CONNECTION_OK)
        return failed(QCoreApplication::translate("quiz-results", "не подключиться к базе %1").arg(dbname),
                      serverError(db.get()));
    // The schema, or the steps from the version it has to the newest.
    // A table the query names must exist when it is planned: asked in two steps.
    const auto made = exec(db.get(), "SELECT to_regclass('quiz.schema_version') IS NOT NULL", &error);
    // Without the table the version is "0", which leads to schema.sql below. If the first query
    // failed, nullopt is passed on and error still holds that query's message.
    const auto version = made && *made == QStringLiteral("t")
                             ? exec(db.get(), "SELECT version FROM quiz.schema_version", &error)
                         : made.has_value() ? std::optional<QString>(QStringLiteral("0"))
                                            : std::nullopt;
    if (!version)
        return failed(QCoreApplication::translate("quiz-results", "версия схемы"), error);
    QByteArray text;
    // A table without rows gives an empty string, which toInt turns into 0, so it is treated like
    // a missing table.
    int at = version->toInt();
    if (at == 0) {
        if (!script(QStringLiteral("schema.sql"), &text))
            return kFailed;
        if (!exec(db.get(), text, &error))
            return failed(QStringLiteral("schema.sql"), error);
        // Read back from the database, so that the version printed is the one schema.sql recorded.
        at = exec(db.get(), "SELECT version FROM quiz.schema_version", &error).value_or(QString()).toInt();
        print(
            stdout,
            QCoreApplication::translate("quiz-results", "Схема результатов создана (версия %1).\n").arg(at));
    } else {
        // Goes up one version at a time until the next file is missing. At version 2, with
        // migrate-3.sql and migrate-4.sql in the folder, it runs both and stops at 4. The numbers
        // must have no gap, since a missing migrate-3.sql would end the loop before migrate-4.sql
        // is looked for.
        for (;;) {
            const QString name = QStringLiteral("migrate-%1.sql").arg(at + 1);
            if (!QFile::exists(sql.filePath(name)))
                break;
            if (!script(name, &text))
                return kFailed;
            if (!exec(db.get(), text, &error))
                return failed(name, error);
            // This counts only in memory and the loop writes nothing to quiz.schema_version. Each
            // migration script has to record its own version there, or the next run would start
            // from the old one.
            ++at;
            print(stdout, QCoreApplication::translate("quiz-results", "Схема приведена к версии %1 (%2).\n")
                              .arg(at)
                              .arg(name));
        }
        print(stdout, QCoreApplication::translate("quiz-results", "Схема результатов: версия %1.\n").arg(at));
    }
    // Run for new and existing databases alike, and after the schema scripts, so that it can refer
    // to whatever they have created.
    if (!script(QStringLiteral("roles.sql"), &text))
        return kFailed;
    if (!exec(db.get(), text, &error))
        return failed(QStringLiteral("roles.sql"), error);
    print(stdout, QCoreApplication::translate("quiz-results",
                                              "Роли quiz_pupil, quiz_judge и quiz_teacher готовы.\n"));

    // Only printed: the command edits no configuration file itself. The hostssl lines go above the
    // others because PostgreSQL takes the first line of pg_hba.conf that matches, and the plus
    // sign means any member of the role. With verify-full the client compares the host name with
    // the server's certificate, so the value of --host should be the name that certificate
    // carries. The connection must still be open here, as connectedPort asks it for the port.
    print(
        stdout,
        QCoreApplication::translate(
            "quiz-results",
            "\n"
            "1. В postgresql.conf сервера (затем: systemctl restart postgresql):\n"
            "     listen_addresses = '*'\n"
            "     ssl = on              # ssl_cert_file и ssl_key_file — сертификат сервера\n"
            "   В pg_hba.conf, выше прочих строк host (затем: systemctl reload postgresql):\n"
            "     hostssl  %1  +quiz_judge    %2  scram-sha-256\n"
            "     hostssl  %1  +quiz_pupil    %2  scram-sha-256\n"
            "     hostssl  %1  +quiz_teacher  %2  scram-sha-256\n"
            "\n"
            "2. Роли с входом, каждая со своим паролем (psql -d %1):\n"
            "     CREATE ROLE room12judge LOGIN PASSWORD '…' IN ROLE quiz_judge;  -- служба проверки класса\n"
            "     CREATE ROLE ivanova LOGIN PASSWORD '…' IN ROLE quiz_teacher;    -- по роли на учителя\n"
            "\n"
            "3. На компьютерах класса, в /etc/xdg/velt/quiz.ini (или файле в quiz.ini.d/):\n"
            "     [results]\n"
            "     store=postgresql\n"
            "     connection=host=%3 dbname=%1 user=room12judge port=%4 sslmode=verify-full "
            "sslrootcert=%5\n"
            "   сертификат центра, подписавшего сертификат сервера, — в %5 (0644),\n"
            "   пароль службы проверки — в /etc/velt/judge.pgpass, только для velt-quiz (libpq\n"
            "   не читает файл, открытый группе или всем):\n"
            "     install -m 0600 -o velt-quiz -g velt-quiz /dev/null /etc/velt/judge.pgpass\n"
            "     %3:%4:%1:room12judge:…\n"
            "   затем проверьте: sudo quiz-results status\n"
            "   У каждого учителя — своя роль, в ~/.pg_service.conf (пароль — в ~/.pgpass, 0600):\n"
            "     [quiz]\n"
            "     host=%3\n"
            "     port=%4\n"
            "     dbname=%1\n"
            "     user=ivanova\n"
            "     sslmode=verify-full\n"
            "     sslrootcert=%5\n"
            "   тогда quiz-results list, export и report читают сервер под ней без --server.\n")
            .arg(dbname, network, host, connectedPort(db.get()), QString::fromLatin1(kServerCa)));
    return kOk;
}

} // namespace tools
