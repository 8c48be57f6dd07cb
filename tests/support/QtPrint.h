// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Readable QString and QByteArray values in GoogleTest's failure messages.

#include <QByteArray>
#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << b.toHex(' ').toStdString();
}
QT_END_NAMESPACE
