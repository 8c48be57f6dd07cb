// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting for a program's local socket to listen. Its file appears when it is bound, a moment
// before it listens, and a client connecting in between is refused; the kernel's table of Unix
// sockets says when it listens, without a connection of the test's own that the server would
// count among its clients.

#include <QFile>
#include <QString>
#include <QThread>

inline bool listeningAt(const QString& path)
{
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return QFile::exists(path);
    const QByteArray name = QFile::encodeName(path);
    for (const QByteArray& line : table.readAll().split('\n')) {
        // Num RefCount Protocol Flags Type St Inode Path; Flags 00010000: accepting connections.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields[7] == name && fields[3] == "00010000")
            return true;
    }
    return false;
}

// Up to five seconds.
inline bool waitUntilListening(const QString& path)
{
    for (int i = 0; i < 500; ++i) {
        if (listeningAt(path))
            return true;
        QThread::msleep(10);
    }
    return false;
}
