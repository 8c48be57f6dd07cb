// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/AppTitle.h"

namespace runtime {

// Derives a display title from a path: "/opt/TEST.v2.bin" gives "Test", and a path without a
// separator is used whole, since lastIndexOf's -1 becomes 0.
QString applicationTitle(const QString& executablePath, QChar separator)
{
    QString name = executablePath.mid(executablePath.lastIndexOf(separator) + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

} // namespace runtime
