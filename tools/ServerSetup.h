// SPDX-License-Identifier: GPL-3.0-or-later
// quiz-results setup-server: the school's results database made in one run by its owner.
#pragma once

#include <QStringList>

namespace tools {

int setupServer(const QStringList& args);

} // namespace tools
