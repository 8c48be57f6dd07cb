// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/PupilTexts.h"

#include <QTimeZone>

namespace results {

// Builds a full PupilRow on demand from a compact stored row whose texts are numbers into one
// shared pool, so a name or folder that repeats is kept once.
PupilRows::PupilRows() = default;

PupilRow PupilRows::operator[](size_t i) const
{
    const Row& x = m_rows[i];
    const std::vector<QString>& t = m_texts->pool.texts();
    PupilRow r;
    r.name = t[x.name];
    r.typed = t[x.typed];
    r.group = t[x.group];
    r.login = t[x.login];
    r.host = t[x.host];
    r.folder = t[x.folder];
    if (x.started != kNoTime)
        r.started = QDateTime::fromMSecsSinceEpoch(x.started, Qt::UTC);
    r.asked = x.asked;
    r.right = x.right;
    if (x.mark != kNoMark)
        r.mark = x.mark;
    r.finished = x.finished;
    r.judged = x.judged;
    r.examOptions = t[x.options];
    r.endedByTime = x.endedByTime;
    // Cells may be stored for fewer rows than there are; a row past their end keeps empty cells.
    if (i < m_cells.size())
        r.cells = m_cells[i];
    r.attempt = x.attempt;
    return r;
}

} // namespace results
