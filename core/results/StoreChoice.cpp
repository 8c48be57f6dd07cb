// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/StoreChoice.h"

#include "core/results/LocalStore.h"
#include "core/results/Outbox.h"
#include "core/runtime/Installation.h"
#include "core/runtime/LayeredSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <exception>
#include <unistd.h>

namespace results {

// Settles where results are read from, as a path or a connection string. chooseStore returns at
// the first source that applies, so the order of its tests is the rule itself. Both it and
// judgeOutboxPending find the judge's file through readableJudgeStore, which turns a missing or
// unreadable file into an empty string. Only judgeOutboxPending goes on to open the store.
QString judgeStoreFile(const QString& settingsFile)
{
    if (runtime::isTestBuild())
        return runtime::layeredValue(settingsFile, QStringLiteral("exam/store")).toString().trimmed();
    return installedJudgeStoreFile();
}

QString installedJudgeStoreFile()
{
    // STATE_DIRECTORY may list several directories parted by colons; the first is taken, so
    // "/a:/b" gives /a/results.sqlite.
    const QString state = qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0);
    return (state.isEmpty() ? QStringLiteral("/var/lib/velt-quiz/judge") : state) +
           QStringLiteral("/results.sqlite");
}

bool hasTeacherService()
{
    const QByteArray named = qgetenv("PGSERVICEFILE");
    QFile f(named.isEmpty() ? QDir::homePath() + QStringLiteral("/.pg_service.conf")
                            : QFile::decodeName(named));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // MultilineOption lets ^ and $ match at each line, so the section may stand anywhere in the
    // file. "#[quiz]" does not match.
    static const QRegularExpression section(QStringLiteral("^\\s*\\[quiz\\]\\s*$"),
                                            QRegularExpression::MultilineOption);
    return section.match(QString::fromUtf8(f.readAll())).hasMatch();
}

QString readableJudgeStore(const QString& settingsFile)
{
    const QString file = judgeStoreFile(settingsFile);
    if (file.isEmpty())
        return {};
    // The kernel's word, ACLs included: the teachers read it through its folder's ACL.
    const QByteArray path = QFile::encodeName(file);
    // access() also succeeds on a readable directory, hence isFile().
    return ::access(path.constData(), R_OK) == 0 && QFileInfo(file).isFile() ? file : QString();
}

StoreChoice chooseStore(const Settings& settings, const QString& settingsFile, const QString& server,
                        const QString& database)
{
    if (!server.isEmpty())
        return {ChosenStore::Server, server};
    if (!database.isEmpty())
        return {ChosenStore::LocalFile, database};
    // Postgresql with neither a service nor a connection string falls through to the files below.
    if (settings.store == StoreKind::Postgresql && (hasTeacherService() || !settings.connection.isEmpty()))
        return {ChosenStore::Server,
                hasTeacherService() ? QStringLiteral("service=quiz") : settings.connection};
    const QString judged = readableJudgeStore(settingsFile);
    if (!judged.isEmpty())
        return {ChosenStore::JudgeStore, judged};
    return {ChosenStore::LocalFile, settings.localFile};
}

int judgeOutboxPending(const QString& settingsFile)
{
    const QString file = readableJudgeStore(settingsFile);
    if (file.isEmpty())
        return -1;
    // A store that fails to open or count gives -1, kept apart from 0, an outbox with nothing
    // waiting.
    try {
        LocalStore store(file);
        return Outbox(store).pendingCount();
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace results
