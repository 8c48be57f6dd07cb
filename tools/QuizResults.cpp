// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-results: the attempts the quiz has kept, for the teacher. Reads the school's server when
// the installation sends results there, otherwise the local database. Exit codes: 0 done,
// 1 failed, 2 wrong usage.

#include "core/questions/QuestionsFolder.h"
#include "core/questions/ReplacingWriter.h"
#include "core/results/Attempt.h"
#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/results/Report.h"
#include "core/results/ServerStore.h"
#include "core/results/Settings.h"
#include "core/runtime/Failures.h"
#include "core/runtime/Installation.h"
#include "core/runtime/Version.h"
#include "tools/Command.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <optional>

namespace {

using tools::kFailed;
using tools::kOk;
using tools::kUsage;
using tools::print;

const char* const kMainHelp =
    "Использование: quiz-results КОМАНДА [ПАРАМЕТРЫ]\n"
    "Результаты опросов: каждая попытка ученика сохраняется.\n"
    "\n"
    "  list [ОТБОР]                    таблица попыток: когда, кто, компьютер, задано, верно, оценка\n"
    "  export --csv [-o ФАЙЛ] [ОТБОР]  попытки в CSV (UTF-8, строка заголовков)\n"
    "  status                          куда идут результаты, сколько ждёт отправки, последний сбой\n"
    "  send                            отправить ждущие попытки на сервер сейчас\n"
    "  quarantine [--retry]            попытки, которые сервер не принял, и почему; --retry — снова\n"
    "                                  поставить их в очередь на отправку\n"
    "  report -o ФАЙЛ.html [ОТБОР]     отчёт одной страницей: оценки, вопросы, надёжность теста\n"
    "\n"
    "quiz-results КОМАНДА --help рассказывает о каждой.\n";

const char* const kSourceHelp =
    "\n"
    "Откуда читать (по умолчанию — как в настройках установки):\n"
    "  --database ФАЙЛ     локальная база SQLite\n"
    "  --server СТРОКА     сервер PostgreSQL, строка подключения libpq, например\n"
    "                      \"host=school dbname=quiz user=teacher\" (пароль — в ~/.pgpass)\n"
    "  --settings ФАЙЛ     другой файл настроек вместо файла установки\n";

const char* const kFilterHelp =
    "\n"
    "Отбор:\n"
    "  --from ДАТА         начатые в этот день (ГГГГ-ММ-ДД) и позже\n"
    "  --to ДАТА           начатые в этот день и раньше\n"
    "  --pupil ТЕКСТ       ученик: часть учётной записи, полного или введённого имени\n"
    "  --folder ТЕКСТ      часть пути к папке с файлом вопросов\n";

const char* const kListHelp = "Использование: quiz-results list [ОТБОР] [ИСТОЧНИК]\n"
                              "Выводит попытки по порядку начала: когда, кто, компьютер, сколько задано "
                              "вопросов,\nсколько верных ответов и оценку.\n";

const char* const kExportHelp =
    "Использование: quiz-results export --csv [-o ФАЙЛ] [--answers] [--separator ЗНАК] [ОТБОР] [ИСТОЧНИК]\n"
    "Записывает попытки в CSV: UTF-8 с меткой порядка байтов и строкой заголовков, чтобы\n"
    "таблица открылась с русскими буквами. Без -o — на экран.\n"
    "  --answers           строка на каждый заданный вопрос, а не на попытку\n"
    "  --separator ЗНАК    разделитель: \";\" (по умолчанию, его ждут таблицы с русскими\n"
    "                      настройками), \",\" или \"tab\"\n";

const char* const kStatusHelp = "Использование: quiz-results status [--settings ФАЙЛ] [--database ФАЙЛ]\n"
                                "Сообщает, куда записываются результаты, сколько попыток ждёт отправки на "
                                "сервер,\nсколько их на карантине (сервер их не принял), сколько было сбоев "
                                "записи\nи последний из них, и повреждённые базы, отложенные в сторону.\n";

const char* const kQuarantineHelp =
    "Использование: quiz-results quarantine [--retry] [--settings ФАЙЛ] [--database ФАЙЛ]\n"
    "Показывает попытки, которые сервер отказался принять, с его причиной. Они отложены,\n"
    "чтобы не задерживать остальные, и хранятся в локальной базе.\n"
    "  --retry             снова поставить их в очередь и сразу отправить (например, когда\n"
    "                      администратор исправил сервер)\n";

const char* const kSendHelp = "Использование: quiz-results send [--settings ФАЙЛ] [--database ФАЙЛ]\n"
                              "Отправляет на сервер попытки, которые ждут отправки. Каждая попадает на "
                              "сервер\nодин раз, сколько бы раз её ни отправляли.\n";

// status and send read only the local database, never the server.
const QString kDatabaseOption = QStringLiteral("  --database ФАЙЛ     другая локальная база\n");

const char* const kReportHelp = "Использование: quiz-results report -o ФАЙЛ.html [ОТБОР] [ИСТОЧНИК]\n"
                                "Составляет отчёт одной страницей HTML, которая открывается в любом "
                                "браузере без сети:\nтаблица попыток, распределение оценок, для каждого "
                                "вопроса лёгкость, различение\nи выбор ответов, надёжность теста "
                                "(KR-20), отмеченные вопросы.\n";

struct Args
{
    QString output;
    QString database;
    QString server;
    QString settingsFile;
    QString separator = QStringLiteral(";");
    bool csv = false;
    bool answers = false;
    results::Filter filter;
    QStringList selection; // the filter in words
    std::optional<int> exitNow;
};

enum Options : unsigned
{
    kOutput = 1,
    kFilter = 2,
    kSource = 4,
    kCsv = 8,
};

QDateTime dayStart(const QString& text, bool* ok)
{
    const QDate d = QDate::fromString(text, Qt::ISODate);
    *ok = d.isValid();
    return d.startOfDay().toUTC();
}

Args parseArgs(const QStringList& list, const QString& help, unsigned allowed)
{
    Args a;
    bool bad = false, wantHelp = false;
    for (int i = 0; i < list.size(); ++i) {
        const QString& s = list[i];
        const bool hasValue = i + 1 < list.size();
        auto takes = [&](unsigned option, const char* name) {
            return (allowed & option) && s == QLatin1StringView(name) && hasValue;
        };
        if (s == QStringLiteral("--help") || s == QStringLiteral("-h")) {
            wantHelp = true;
        } else if (takes(kOutput, "-o")) {
            a.output = list[++i];
        } else if (takes(kSource, "--database")) {
            a.database = list[++i];
        } else if (takes(kSource, "--server")) {
            a.server = list[++i];
        } else if (s == QStringLiteral("--settings") && hasValue) {
            a.settingsFile = list[++i];
        } else if ((allowed & kCsv) && s == QStringLiteral("--csv")) {
            a.csv = true;
        } else if ((allowed & kCsv) && s == QStringLiteral("--answers")) {
            a.answers = true;
        } else if (takes(kCsv, "--separator")) {
            const QString v = list[++i];
            a.separator = v == QStringLiteral("tab") ? QStringLiteral("\t") : v;
            bad |= a.separator != QStringLiteral(";") && a.separator != QStringLiteral(",") &&
                   a.separator != QStringLiteral("\t");
        } else if (takes(kFilter, "--from") || takes(kFilter, "--to")) {
            bool ok = false;
            const bool from = s == QStringLiteral("--from");
            const QString value = list[++i];
            const QDateTime t = dayStart(value, &ok);
            if (from)
                a.filter.from = t;
            else
                a.filter.to = QDate::fromString(value, Qt::ISODate).addDays(1).startOfDay().toUTC();
            bad |= !ok;
            a.selection << QStringLiteral("%1 %2").arg(from ? QStringLiteral("с") : QStringLiteral("по"),
                                                       value);
        } else if (takes(kFilter, "--pupil")) {
            a.filter.pupil = list[++i];
            a.selection << QStringLiteral("ученик «%1»").arg(a.filter.pupil);
        } else if (takes(kFilter, "--folder")) {
            a.filter.folder = list[++i];
            a.selection << QStringLiteral("папка «%1»").arg(a.filter.folder);
        } else {
            bad = true;
        }
    }
    if (wantHelp) {
        print(stdout, help);
        a.exitNow = kOk;
    } else if (bad) {
        print(stderr, help);
        a.exitNow = kUsage;
    }
    return a;
}

QString helpWith(const char* text, unsigned options)
{
    QString h = QString::fromUtf8(text);
    if (options & kFilter)
        h += QString::fromUtf8(kFilterHelp);
    if (options & kSource)
        h += QString::fromUtf8(kSourceHelp);
    else
        h += QStringLiteral("\n  --settings ФАЙЛ     другой файл настроек вместо файла установки\n");
    return h;
}

results::Settings settingsFor(const Args& a)
{
    const QString file = a.settingsFile.isEmpty() ? runtime::installationSettingsPath() : a.settingsFile;
    results::Settings s = results::readSettings(file);
    if (!a.database.isEmpty())
        s.localFile = a.database;
    for (const QString& w : s.warnings)
        print(stderr, QStringLiteral("quiz-results: настройки %1: %2\n").arg(file, w));
    return s;
}

struct Loaded
{
    std::vector<results::Attempt> attempts;
    QString source;
};

Loaded load(const Args& a)
{
    const results::Settings s = settingsFor(a);
    Loaded l;
    QString server = a.server;
    if (server.isEmpty() && a.database.isEmpty() && s.store == results::StoreKind::Postgresql)
        server = s.connection;
    if (!server.isEmpty()) {
        bool hadPassword = false;
        QString error;
        const QString conninfo = results::connectionWithoutPassword(server, &hadPassword, &error);
        if (!error.isEmpty())
            throw Exception(QStringLiteral("строка подключения: %1").arg(error));
        if (hadPassword)
            print(stderr, QStringLiteral("quiz-results: пароль в строке подключения не используется; "
                                         "храните его в ~/.pgpass\n"));
        results::ServerStore store(conninfo);
        l.attempts = store.attempts();
        l.source = QStringLiteral("сервер PostgreSQL (%1)").arg(conninfo);
    } else {
        if (!QFile::exists(s.localFile))
            throw Exception(QStringLiteral("нет базы результатов %1: на этом компьютере под этой учётной "
                                           "записью ещё никто не закончил опрос")
                                .arg(s.localFile));
        results::LocalStore store(s.localFile);
        l.attempts = store.kept();
        for (results::Attempt& p : results::Outbox(store).pending())
            l.attempts.push_back(std::move(p));
        std::stable_sort(
            l.attempts.begin(), l.attempts.end(),
            [](const results::Attempt& x, const results::Attempt& y) { return x.started < y.started; });
        l.source = QStringLiteral("база SQLite %1").arg(s.localFile);
    }
    l.attempts = results::filtered(std::move(l.attempts), a.filter);
    return l;
}

// Puts `bytes` in `path`'s place only when they are whole, as quiz-questions writes: never over a
// device or a FIFO, nor through a link another account may have put.
bool writeOutput(const QString& path, const QByteArray& bytes)
{
    try {
        questions::ReplacingWriter out(path, questions::ReplacingWriter::Locking::None);
        out.write(bytes);
        out.commit();
        return true;
    } catch (const Exception& e) {
        print(stderr, QStringLiteral("quiz-results: %1\n").arg(e.message()));
        return false;
    }
}

// What a pupil typed, as the teacher's terminal may show it: a control character (an escape
// sequence could rewrite the screen or the window's title) or a direction override (which could
// turn a row's text around) is written as its code, \x{1B}.
QString shown(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool direction = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
                               u == 0x200F || u == 0x061C;
        if (c.category() == QChar::Other_Control || direction)
            out += QStringLiteral("\\x{%1}").arg(QString::number(u, 16).toUpper().rightJustified(2, u'0'));
        else
            out += c;
    }
    return out;
}

QString markText(const results::Attempt& a)
{
    if (!a.finished)
        return QStringLiteral("не закончен");
    return a.mark ? QString::number(*a.mark) : QStringLiteral("—");
}

QString localTime(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

int listAttempts(const QStringList& list)
{
    const unsigned options = kFilter | kSource;
    const Args a = parseArgs(list, helpWith(kListHelp, options), options);
    if (a.exitNow)
        return *a.exitNow;
    const Loaded l = load(a);
    struct Row
    {
        QStringList cells;
    };
    std::vector<QStringList> rows;
    rows.push_back({QStringLiteral("Когда"), QStringLiteral("Ученик"), QStringLiteral("Компьютер"),
                    QStringLiteral("Задано"), QStringLiteral("Верно"), QStringLiteral("Оценка")});
    for (const results::Attempt& x : l.attempts) {
        QString who = x.pupil();
        if (!x.pupilClass.isEmpty())
            who += QStringLiteral(" (%1)").arg(x.pupilClass);
        if (who != x.login)
            who += QStringLiteral(" [%1]").arg(x.login);
        rows.push_back({localTime(x.started), shown(who), shown(x.host), QString::number(x.asked),
                        QString::number(x.right), markText(x)});
    }
    std::vector<qsizetype> widths(6, 0);
    for (const QStringList& r : rows)
        for (int c = 0; c < 6; ++c)
            widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], r[c].size());
    for (const QStringList& r : rows) {
        QString line;
        for (int c = 0; c < 6; ++c) {
            const qsizetype w = widths[static_cast<size_t>(c)];
            line += (c >= 3 && c <= 4) ? r[c].rightJustified(w) : r[c].leftJustified(w);
            line += c < 5 ? QStringLiteral("  ") : QString();
        }
        print(stdout, line.trimmed() + u'\n');
    }
    print(stdout, QStringLiteral("Попыток: %1\n").arg(l.attempts.size()));
    return kOk;
}

QString csvCell(QString v, const QString& separator)
{
    // A cell a spreadsheet would take for a formula is kept as text.
    if (!v.isEmpty() && QStringLiteral("=+-@\t\r").contains(v.front()))
        v.prepend(u'\'');
    if (v.contains(separator) || v.contains(u'"') || v.contains(u'\n') || v.contains(u'\r'))
        v = u'"' + v.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return v;
}

int exportCsv(const QStringList& list)
{
    const unsigned options = kFilter | kSource | kCsv | kOutput;
    const Args a = parseArgs(list, helpWith(kExportHelp, options), options);
    if (a.exitNow)
        return *a.exitNow;
    if (!a.csv) {
        print(stderr, helpWith(kExportHelp, options));
        return kUsage;
    }
    const Loaded l = load(a);
    QString text;
    auto row = [&](const QStringList& cells) {
        QStringList out;
        for (const QString& c : cells)
            out << csvCell(c, a.separator);
        text += out.join(a.separator) + QStringLiteral("\r\n");
    };
    if (a.answers) {
        row({QStringLiteral("попытка"), QStringLiteral("начало (UTC)"), QStringLiteral("учётная запись"),
             QStringLiteral("ученик"), QStringLiteral("класс"), QStringLiteral("№ вопроса"),
             QStringLiteral("№ записи"), QStringLiteral("хэш записи"), QStringLiteral("первая строка"),
             QStringLiteral("правильный ответ"), QStringLiteral("ответ"), QStringLiteral("верно")});
        for (const results::Attempt& x : l.attempts)
            for (const results::AskedQuestion& q : x.questions)
                row({x.id.toString(QUuid::WithoutBraces), results::isoTime(x.started), x.login, x.pupil(),
                     x.pupilClass, QString::number(q.seq), QString::number(q.recordNo), q.recordHash,
                     q.firstLine, QString::number(q.rightAnswer),
                     q.answer ? QString::number(q.answer) : QString(),
                     q.right ? QStringLiteral("1") : QStringLiteral("0")});
    } else {
        row({QStringLiteral("попытка"), QStringLiteral("начало (UTC)"), QStringLiteral("конец (UTC)"),
             QStringLiteral("учётная запись"), QStringLiteral("полное имя"), QStringLiteral("ученик"),
             QStringLiteral("класс"), QStringLiteral("компьютер"), QStringLiteral("папка вопросов"),
             QStringLiteral("отпечаток вопросов"), QStringLiteral("задано"), QStringLiteral("верно"),
             QStringLiteral("оценка"), QStringLiteral("закончен")});
        for (const results::Attempt& x : l.attempts)
            row({x.id.toString(QUuid::WithoutBraces), results::isoTime(x.started), results::isoTime(x.ended),
                 x.login, x.fullName, x.pupilName, x.pupilClass, x.host, x.questionsFolder, x.fingerprint,
                 QString::number(x.asked), QString::number(x.right),
                 x.mark ? QString::number(*x.mark) : QString(),
                 x.finished ? QStringLiteral("1") : QStringLiteral("0")});
    }
    const QByteArray bytes = "\xEF\xBB\xBF" + text.toUtf8();
    if (a.output.isEmpty()) {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        return kOk;
    }
    if (!writeOutput(a.output, bytes))
        return kFailed;
    print(stderr, QStringLiteral("Записано попыток: %1 в %2\n").arg(l.attempts.size()).arg(a.output));
    return kOk;
}

int showStatus(const QStringList& list)
{
    const Args a = parseArgs(list, helpWith(kStatusHelp, 0) + kDatabaseOption, kSource);
    if (a.exitNow)
        return *a.exitNow;
    const results::Settings s = settingsFor(a);
    print(stdout, QStringLiteral("Файл настроек: %1\n")
                      .arg(a.settingsFile.isEmpty() ? runtime::installationSettingsPath() : a.settingsFile));
    switch (s.store) {
    case results::StoreKind::Off:
        print(stdout, QStringLiteral("Результаты не записываются (results/store=off).\n"));
        break;
    case results::StoreKind::Sqlite:
        print(stdout, QStringLiteral("Результаты записываются в базу SQLite %1\n").arg(s.localFile));
        break;
    case results::StoreKind::Postgresql:
        print(stdout, QStringLiteral("Результаты отправляются на сервер PostgreSQL: %1\n"
                                     "Пока сервер недоступен, они ждут в %2\n")
                          .arg(s.connection.isEmpty() ? QStringLiteral("(строка подключения не задана)")
                                                      : s.connection,
                               s.localFile));
        break;
    }
    print(stdout, QStringLiteral("Спрашивать имя и класс: %1\n")
                      .arg(s.askName ? QStringLiteral("да") : QStringLiteral("нет")));
    if (!QFile::exists(s.localFile)) {
        print(stdout, QStringLiteral("Локальной базы ещё нет: попыток и сбоев не было.\n"));
        for (const QString& copy : results::LocalStore::damagedCopies(s.localFile))
            print(stdout, QStringLiteral("Повреждённая база отложена: %1\n").arg(copy));
        return kOk;
    }
    results::LocalStore store(s.localFile);
    print(stdout, QStringLiteral("Сохранено попыток: %1\n").arg(store.keptCount()));
    print(stdout, QStringLiteral("Ждут отправки: %1\n").arg(results::Outbox(store).pendingCount()));
    print(stdout, QStringLiteral("На карантине (сервер не принял): %1\n")
                      .arg(results::Outbox(store).quarantineCount()));
    const results::FailureSummary f = store.failures();
    if (f.count == 0)
        print(stdout, QStringLiteral("Сбоев записи: 0\n"));
    else
        print(stdout, QStringLiteral("Сбоев записи: %1, последний %2: %3\n")
                          .arg(f.count)
                          .arg(localTime(f.last), f.lastMessage));
    for (const QString& copy : results::LocalStore::damagedCopies(s.localFile))
        print(stdout, QStringLiteral("Повреждённая база отложена: %1\n").arg(copy));
    return kOk;
}

int sendNow(const QStringList& list)
{
    const Args a = parseArgs(list, helpWith(kSendHelp, 0) + kDatabaseOption, kSource);
    if (a.exitNow)
        return *a.exitNow;
    const results::Settings s = settingsFor(a);
    if (s.store != results::StoreKind::Postgresql || s.connection.isEmpty()) {
        print(stderr, QStringLiteral("quiz-results: сервер не задан (results/store=postgresql и "
                                     "results/connection в настройках); отправлять некуда\n"));
        return kFailed;
    }
    if (!QFile::exists(s.localFile)) {
        print(stdout, QStringLiteral("Отправлено попыток: 0. Ждут отправки: 0.\n"));
        return kOk;
    }
    results::LocalStore store(s.localFile);
    try {
        const results::SendSummary sent = results::Outbox(store).send(s.connection);
        print(stdout, QStringLiteral("Отправлено попыток: %1. Ждут отправки: %2.\n")
                          .arg(sent.sent)
                          .arg(results::Outbox(store).pendingCount()));
        const int aside = results::Outbox(store).quarantineCount();
        if (aside > 0)
            print(stdout,
                  QStringLiteral("На карантине (сервер не принял): %1; quiz-results quarantine покажет "
                                 "причины.\n")
                      .arg(aside));
        return kOk;
    } catch (const Exception& e) {
        print(stderr, QStringLiteral("quiz-results: не отправить: %1. Ждут отправки: %2.\n")
                          .arg(e.message())
                          .arg(results::Outbox(store).pendingCount()));
        return kFailed;
    }
}

int showQuarantine(const QStringList& rawList)
{
    QStringList list = rawList;
    const bool retry = list.removeAll(QStringLiteral("--retry")) > 0;
    const Args a = parseArgs(list, helpWith(kQuarantineHelp, 0) + kDatabaseOption, kSource);
    if (a.exitNow)
        return *a.exitNow;
    const results::Settings s = settingsFor(a);
    if (!QFile::exists(s.localFile)) {
        print(stdout, QStringLiteral("На карантине: 0\n"));
        return kOk;
    }
    results::LocalStore store(s.localFile);
    const std::vector<results::Quarantined> aside = store.quarantined();
    for (const results::Quarantined& q : aside)
        print(stdout, QStringLiteral("%1  %2  %3  отложена %4: %5\n")
                          .arg(q.attempt.id.toString(QUuid::WithoutBraces), localTime(q.attempt.started),
                               q.attempt.pupil(), localTime(q.at), q.reason));
    print(stdout, QStringLiteral("На карантине: %1\n").arg(aside.size()));
    if (!retry)
        return kOk;
    const int released = store.release();
    print(stdout, QStringLiteral("Снова в очереди: %1\n").arg(released));
    if (s.store != results::StoreKind::Postgresql || s.connection.isEmpty())
        return kOk;
    try {
        const results::SendSummary sent = results::Outbox(store).send(s.connection);
        print(stdout, QStringLiteral("Отправлено попыток: %1. На карантине: %2.\n")
                          .arg(sent.sent)
                          .arg(results::Outbox(store).quarantineCount()));
        return kOk;
    } catch (const Exception& e) {
        print(stderr, QStringLiteral("quiz-results: не отправить: %1. Ждут отправки: %2.\n")
                          .arg(e.message())
                          .arg(results::Outbox(store).pendingCount()));
        return kFailed;
    }
}

int writeReport(const QStringList& list)
{
    const unsigned options = kFilter | kSource | kOutput;
    const Args a = parseArgs(list, helpWith(kReportHelp, options), options);
    if (a.exitNow)
        return *a.exitNow;
    if (a.output.isEmpty()) {
        print(stderr, helpWith(kReportHelp, options));
        return kUsage;
    }
    const Loaded l = load(a);
    const QByteArray page = results::htmlReport(
        l.attempts, {l.source, a.selection.join(QStringLiteral(", ")), QDateTime::currentDateTimeUtc()});
    if (!writeOutput(a.output, page))
        return kFailed;
    print(stdout, QStringLiteral("Отчёт записан: %1 (попыток: %2)\n").arg(a.output).arg(l.attempts.size()));
    return kOk;
}

} // namespace

int main(int argc, char** argv)
{
    if (runtime::versionRequested(argc, argv))
        return runtime::printVersion("quiz-results");
    QCoreApplication app(argc, argv);
    return tools::runSubcommand("quiz-results", QCoreApplication::arguments().mid(1),
                                {{"list", listAttempts},
                                 {"export", exportCsv},
                                 {"status", showStatus},
                                 {"send", sendNow},
                                 {"quarantine", showQuarantine},
                                 {"report", writeReport}},
                                kMainHelp);
}
