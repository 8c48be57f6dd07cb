// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A copy of a test's build of a program that other accounts (nobody, the made-up teachers and
// pupils) may run: the build folder may lie below one that only its owner can enter, such as a
// checkout in a folder of mktemp -d or in a new account's home. The programs link the project's
// libraries statically, so the binary is all they need. The copies go to a folder of /tmp that
// every account may enter, whatever TMPDIR names, and go with it when the test program ends.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <sys/stat.h>

inline QString runnableByOthers(const QString& program)
{
    static QTemporaryDir dir(QStringLiteral("/tmp/quiz-tool-XXXXXX"));
    const QString copy = dir.filePath(QFileInfo(program).fileName());
    if (!QFile::exists(copy)) {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        if (!QFile::copy(program, copy))
            qFatal("cannot copy %s for other accounts to run", qPrintable(program));
        ::chmod(QFile::encodeName(copy).constData(), 0755);
    }
    return copy;
}
