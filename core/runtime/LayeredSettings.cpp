// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/LayeredSettings.h"

#include "core/runtime/OsErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace runtime {
namespace {

Q_LOGGING_CATEGORY(settingsLog, "quiz.settings")

// Said once a process: every reader of a key passes through here again.
void warnOnce(const QString& file, int error)
{
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (told.contains(file))
        return;
    told.insert(file);
    qCWarning(settingsLog, "%s",
              qPrintable(
                  QCoreApplication::translate("LayeredSettings", "%1: файл настроек %2 не прочитан: %3")
                      .arg(QString::fromLocal8Bit(program_invocation_short_name), file, systemCause(error))));
}

// Whether the file can be read; a file that is there and cannot (its mode, a link to nowhere,
// a folder by that name) is told of, so that an administrator's setting is not lost unseen.
bool readable(const QString& file, bool mayBeAbsent)
{
    const QByteArray name = QFile::encodeName(file);
    // Not held up by a pipe put there; a folder opens, but a read of it fails.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        char byte;
        if (::pread(fd, &byte, 1, 0) < 0)
            error = errno;
        ::close(fd);
    }
    if (error == 0)
        return true;
    if (!(mayBeAbsent && error == ENOENT))
        warnOnce(file, error);
    return false;
}

} // namespace

QString dropInFolder(const QString& settingsFile)
{
    return settingsFile + QStringLiteral(".d");
}

QStringList settingsLayers(const QString& settingsFile)
{
    if (settingsFile.isEmpty())
        return {};
    QStringList layers;
    if (readable(settingsFile, true))
        layers << settingsFile;
    const QDir folder(dropInFolder(settingsFile));
    if (DIR* d = ::opendir(QFile::encodeName(folder.path()).constData()))
        ::closedir(d);
    else if (errno != ENOENT)
        warnOnce(folder.path(), errno);
    // Links to nowhere are listed too (System), to be told of.
    QStringList names = folder.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::System);
    // Name order as the C locale sorts (byte order), as run-parts and systemd do.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    for (const QString& name : names) {
        if (readable(folder.filePath(name), false))
            layers << folder.filePath(name);
    }
    return layers;
}

QVariant layeredValue(const QString& settingsFile, const QString& key, const QVariant& fallback)
{
    const QStringList layers = settingsLayers(settingsFile);
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        const QSettings ini(*it, QSettings::IniFormat);
        if (ini.contains(key))
            return ini.value(key);
    }
    return fallback;
}

std::optional<QString> lastLayerValue(const QString& settingsFile,
                                      const std::function<std::optional<QString>(const QString& file)>& read)
{
    const QStringList layers = settingsLayers(settingsFile);
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        if (std::optional<QString> value = read(*it))
            return value;
    }
    return std::nullopt;
}

} // namespace runtime
