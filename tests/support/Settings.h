#pragma once
// A settings file of its own for one test, in a fresh folder; the code under test is given its
// path (the program itself reads only the installation's file).

#include <QTemporaryDir>

class TempSettings
{
public:
    QString file() const { return m_dir.filePath(QStringLiteral("velt/quiz.ini")); }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
