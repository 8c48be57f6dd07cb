// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures of one test's attempts as the Results page shows them: the summary in words, the
// marks' distribution as a chart, the item analysis as a table and each question's facility as
// a chart beside it, the questions marked for the teacher in a colour of their own. The page
// lays the views out; this draws into them.

#include "core/results/Statistics.h"

#include <QObject>

QT_BEGIN_NAMESPACE
class QBarCategoryAxis;
class QBarSet;
class QChartView;
class QLabel;
class QTableWidget;
class QValueAxis;
QT_END_NAMESPACE

namespace teacher {

class ResultsFigures : public QObject
{
    Q_OBJECT
public:
    ResultsFigures(QLabel* summary, QChartView* marks, QTableWidget* items, QChartView* facility,
                   QObject* parent = nullptr);

    void show(const results::Summary& summary, const results::SummaryOptions& texts);
    // No test chosen: `note` in place of the summary, the tables and charts empty.
    void clear(const QString& note);

private:
    void showFacility(const results::Summary* summary);

    QLabel* m_summary;
    QTableWidget* m_items;
    QBarSet *m_marks, *m_facility, *m_flagged;
    QValueAxis* m_countAxis;
    QBarCategoryAxis* m_questionsAxis;
};

} // namespace teacher
