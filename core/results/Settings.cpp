// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Settings.h"

#include "core/runtime/LayeredSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <libpq-fe.h>
#include <memory>
#include <optional>

namespace results {
namespace {

// Gathers the "results" keys from the layered settings files into a Settings value; what it finds
// unusable becomes a warning and the reading goes on. Most keys come through
// runtime::layeredValue, but the connection string is taken as written by rawValue, with QSettings
// stepping in for a quoted value. That string then goes through libpq's parser and is written
// back, option by option, without its password. No connection is made here.
QString quoted(const QString& value)
{
    QString v = value;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // for a quote would itself be doubled. The value it's becomes 'it\'s'.
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + v + u'\'';
}

// The value of `key` in `[group]` as written, to the end of its line. QSettings reads a ";" as the
// start of a comment and a "," as a list, and both belong in libpq values ("options='-c a=1,b'").
// A value in double quotes is QSettings' own form and is left to it.
std::optional<QString> rawValue(const QString& iniFile, const QString& group, const QString& key)
{
    QFile f(iniFile);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QString> value;
    QString section;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.sliced(1, line.size() - 2).trimmed();
            continue;
        }
        // Only the first "=" divides the line, so "connection=host=db dbname=quiz" has the value
        // "host=db dbname=quiz". A line commented out with ";" fails the comparison, since the
        // mark stays part of its key.
        const qsizetype eq = line.indexOf(u'=');
        if (section != group || eq < 0 || line.first(eq).trimmed() != key)
            continue;
        const QString v = line.sliced(eq + 1).trimmed();
        // The last matching line wins: a quoted one also wipes out a plain value found above it,
        // and the caller then turns to QSettings. An empty value is still a value, not an absence.
        value = v.startsWith(u'"') ? std::optional<QString>() : v;
    }
    return value;
}

} // namespace

QString defaultLocalFile()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative path is passed over, since the database's place would then depend on the working
    // directory.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/velt/results.sqlite");
}

QString connectionWithoutPassword(const QString& conninfo, bool* hadPassword, QString* error)
{
    *hadPassword = false;
    char* message = nullptr;
    const QByteArray text = conninfo.toUtf8();
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
        PQconninfoParse(text.constData(), &message), PQconninfoFree);
    // `error` is written on this path alone, so the caller has to pass it in empty to tell success
    // from failure. libpq leaves no message when it runs out of memory, hence the text of our own.
    if (!options) {
        *error = message ? QString::fromUtf8(message).trimmed()
                         : QCoreApplication::translate("Results", "не хватает памяти");
        PQfreemem(message);
        return QString();
    }
    QStringList parts;
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
        // Options that the string did not set have no value and are left out, so libpq's defaults
        // still apply when connecting.
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        if (key == QStringLiteral("password")) {
            *hadPassword = true;
            continue;
        }
        parts << key + u'=' + quoted(QString::fromUtf8(o->val));
    }
    return parts.join(u' ');
}

Settings readSettings(const QString& iniFile)
{
    Settings s;
    s.localFile = defaultLocalFile();
    const auto value = [&iniFile](const char* key, const QVariant& fallback = {}) {
        return runtime::layeredValue(iniFile, QStringLiteral("results/") + QLatin1String(key), fallback);
    };
    const QString store = value("store", QStringLiteral("sqlite")).toString().trimmed();
    if (store.compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0) {
        s.store = StoreKind::Off;
    } else if (store.compare(QStringLiteral("postgresql"), Qt::CaseInsensitive) == 0) {
        s.store = StoreKind::Postgresql;
    } else if (store.compare(QStringLiteral("sqlite"), Qt::CaseInsensitive) != 0) {
        // `store` is left at the struct's default, Sqlite, which is also how a plain "sqlite" is
        // handled.
        s.warnings << QCoreApplication::translate(
                          "Results",
                          "results/store=%1 — не sqlite, не postgresql и не off; результаты пойдут в sqlite")
                          .arg(store);
    }
    const QVariant askName = value("askName", false);
    s.askName = askName.toBool();

    // Per file: the text as written, else QSettings' reading of a quoted value.
    const QString connection =
        runtime::lastLayerValue(iniFile, [](const QString& file) -> std::optional<QString> {
            if (std::optional<QString> raw =
                    rawValue(file, QStringLiteral("results"), QStringLiteral("connection")))
                return raw;
            const QSettings ini(file, QSettings::IniFormat);
            const QString key = QStringLiteral("results/connection");
            // The check tells a file that lacks the key from one that sets it to nothing.
            return ini.contains(key) ? std::optional<QString>(ini.value(key).toString().trimmed())
                                     : std::nullopt;
        }).value_or(QString());
    if (!connection.isEmpty()) {
        bool hadPassword = false;
        QString error;
        // An unreadable string comes back empty, so with the PostgreSQL store it earns the warning
        // about a missing connection as well.
        s.connection = connectionWithoutPassword(connection, &hadPassword, &error);
        if (hadPassword)
            s.warnings << QCoreApplication::translate(
                "Results",
                "в results/connection есть пароль, и он не используется: храните его в файле паролей "
                "libpq или входите так, как проверяет сам сервер");
        if (!error.isEmpty())
            s.warnings
                << QCoreApplication::translate("Results", "results/connection не прочитать: %1").arg(error);
    }
    // The store is not switched to Sqlite here: it stays Postgresql with an empty connection.
    if (s.store == StoreKind::Postgresql && s.connection.isEmpty())
        s.warnings << QCoreApplication::translate(
                          "Results", "results/store=postgresql, а годной results/connection нет; попытки "
                                     "ждут в %1")
                          .arg(s.localFile);
    return s;
}

} // namespace results
