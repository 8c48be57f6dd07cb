// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests' PostgreSQL server wrote of itself (tests/support/pg-test-server.sh): its
// connection strings and folders, one KEY='VALUE' a line in the file QUIZ_PG_STATE names.

#include <QByteArray>
#include <QFile>
#include <QString>

inline QString stateValue(const char* key)
{
    QFile f(QStringLiteral(QUIZ_PG_STATE));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray prefix = QByteArray(key) + '=';
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            QByteArray v = line.mid(prefix.size());
            if (v.startsWith('\'') && v.endsWith('\''))
                v = v.mid(1, v.size() - 2);
            return QString::fromUtf8(v);
        }
    }
    return QString();
}
