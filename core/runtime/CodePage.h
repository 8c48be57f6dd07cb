// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The questions file keeps its texts in windows-1251; the program works in Unicode.

#include <QByteArray>
#include <QString>

namespace runtime {

// One byte per character; a character that windows-1251 cannot hold becomes "?".
QByteArray toCp1251(const QString& text);
QString fromCp1251(QByteArrayView bytes);

} // namespace runtime
