// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The installation's password, asked of a teacher about to edit a test any account of the
// computer may change: the system keeps no one out of such a test, so the workspace does.

#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace teacher {

// Asks until the right password is given or the teacher chooses the view. Returns empty once
// it is given; else why the test is only viewed (also when no password is set at all).
QString askInstallationPassword(QWidget* parent);

} // namespace teacher
