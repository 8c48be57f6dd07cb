#pragma once
// Points the installation's settings at a fresh folder for one test.

#include <QSettings>
#include <QTemporaryDir>

class TempSettings
{
public:
    TempSettings() { QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_dir.path()); }
    QString path() const { return m_dir.path(); }
    QString file() const { return m_dir.filePath(QStringLiteral("velt/quiz.ini")); }

private:
    QTemporaryDir m_dir;
};
