// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a pupil is told to do when the questions file fails: one plain Russian line for each I/O
// code, shown under the failure's own English message. The table in docs/teachers.md lists them.

#include "core/runtime/Failures.h"

#include <QString>

namespace questions {

// `fileName` is the questions file as the windows attach it (a bare name is in the current folder).
QString adviceFor(runtime::IoCode code, const QString& fileName);

} // namespace questions
