// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The teacher's report as one self-contained HTML page: no scripts, no fonts, pictures or
// styles from elsewhere; the charts are inline SVG that scale with the page. A section per test
// holds its figures with their verdicts in words, the marks' distribution, each question's
// facility, discrimination and answers, the pupils and their answers question by question. It
// only formats: every figure comes from results::summariseByTest (core/results/Statistics.h).
// The page and its tables are made here, with the figures' sentences, the charts and the words
// of ReportFigures.h, ReportCharts.h and ReportWords.h.

#include "core/results/Attempt.h"
#include "core/results/ReportWords.h" // russianNumber and plural, for the teacher's window too
#include "core/results/Statistics.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace results {

struct ReportInfo
{
    QString source;    // where the attempts came from
    QString selection; // the filter, in words; empty for all
    QDateTime made;    // UTC
    PupilOrder order = PupilOrder::Name;
    // A judge records here: attempts it did not record are marked «не проверено» (so they are
    // also when some of the attempts are a judge's).
    bool judged = false;
};

QByteArray htmlReport(const std::vector<Summary>& sections, const ReportInfo& info);
// The same page handed to `sink` in parts as it is made, so that it is never held whole.
void writeHtmlReport(const std::vector<Summary>& sections, const ReportInfo& info,
                     const std::function<void(QByteArrayView)>& sink);
// Summarises the attempts by test first.
QByteArray htmlReport(const std::vector<Attempt>& attempts, const ReportInfo& info,
                      const SummaryOptions& options = {});

} // namespace results
