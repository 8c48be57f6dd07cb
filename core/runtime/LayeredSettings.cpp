// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/LayeredSettings.h"

#include <QDir>
#include <QSettings>
#include <algorithm>

namespace runtime {

QString dropInFolder(const QString& settingsFile)
{
    return settingsFile + QStringLiteral(".d");
}

QStringList settingsLayers(const QString& settingsFile)
{
    if (settingsFile.isEmpty())
        return {};
    QStringList layers{settingsFile};
    const QDir folder(dropInFolder(settingsFile));
    QStringList names = folder.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Readable);
    // Name order as the C locale sorts (byte order), as run-parts and systemd do.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    for (const QString& name : names)
        layers << folder.filePath(name);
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
