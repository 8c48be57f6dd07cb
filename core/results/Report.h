// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The teacher's report as one self-contained HTML page: no scripts, no fonts, pictures or
// styles from elsewhere; the charts are inline SVG. It holds the attempts, the marks'
// distribution, each question's facility, discrimination and answer choices, the test's
// KR-20, and the questions marked for a look.

#include "core/results/Attempt.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace results {

struct ReportInfo
{
    QString source;    // where the attempts came from
    QString selection; // the filter, in words; empty for all
    QDateTime made;    // UTC
    // A judge records here: attempts it did not record are marked «не проверено» (so they are
    // also when some of the attempts are a judge's).
    bool judged = false;
};

QByteArray htmlReport(const std::vector<Attempt>& attempts, const ReportInfo& info);

} // namespace results
