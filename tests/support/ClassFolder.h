// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A class folder made as the package makes it: root's, in the teachers' group, which may write it,
// with the set-group-ID bit, so that what a teacher makes there stays the group's; inside a folder
// every account may enter.

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

class ClassFolder
{
public:
    explicit ClassFolder(uid_t owner = 0, gid_t group = kTeachers, mode_t mode = 02775)
    {
        const QByteArray base = QFile::encodeName(m_base.path());
        ::chmod(base.constData(), 0755);
        m_path = m_base.file(QStringLiteral("class"));
        const QByteArray path = QFile::encodeName(m_path);
        if (::mkdir(path.constData(), 0700) != 0 || ::chown(path.constData(), owner, group) != 0 ||
            ::chmod(path.constData(), mode) != 0)
            qFatal("cannot make a class folder");
    }

    QString path() const { return m_path; }
    QString file(const QString& name) const { return QDir(m_path).filePath(name); }
    // Beside the class folder, out of the teachers' reach: what an attacker would point at.
    QString outside(const QString& name) const { return m_base.file(name); }

    // A file of the class folder as a teacher's command leaves it: root's, rw for the group.
    void write(const QString& name, const QByteArray& bytes, mode_t mode = 0664) const
    {
        QFile f(file(name));
        const QByteArray path = QFile::encodeName(file(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
            ::chown(path.constData(), 0, kTeachers) != 0 || ::chmod(path.constData(), mode) != 0)
            qFatal("cannot write a fixture");
    }
    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    TempFolder m_base;
    QString m_path;
};
