// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The installation's settings as configuration management keeps them: the main file, then every
// "*.ini" of the drop-in folder beside it (the main file's name + ".d"), in name order; a later
// file's key wins over an earlier one's. The program only reads them: no file here is ever
// rewritten, so an administrator's comments and order stay as written.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace runtime {

// The drop-in folder of a settings file.
QString dropInFolder(const QString& settingsFile);

// The main file and the drop-ins, in the order they are read (the last one read wins).
QStringList settingsLayers(const QString& settingsFile);

// The value of `key` ("group/name") in the last file that has it, else `fallback`.
QVariant layeredValue(const QString& settingsFile, const QString& key, const QVariant& fallback = {});

// The same for a reader of its own (one that reads a file's text itself): asked of each file from
// the last to the first, until one gives a value.
std::optional<QString> lastLayerValue(const QString& settingsFile,
                                      const std::function<std::optional<QString>(const QString& file)>& read);

} // namespace runtime
