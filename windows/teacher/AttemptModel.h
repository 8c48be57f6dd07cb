// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The attempts the Results page shows, one row each, filtered and sorted over every attempt
// read, but handed to the view a batch at a time (canFetchMore/fetchMore), so a store of
// 100,000 attempts opens at once and scrolls as it is read.

#include "core/results/Attempt.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace teacher {

// What the teacher narrows the attempts to; an empty field does not filter.
struct AttemptFilter
{
    results::Filter core; // dates, pupil, test (by the questions file's SHA-256)
    QString group;        // the class, exactly
};

class AttemptModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Started,
        Pupil,
        Group,
        Login,
        Host,
        Test,
        Asked,
        Right,
        Mark,
        ColumnCount
    };
    // Rows handed to the view at a time.
    static constexpr int kBatch = 500;

    explicit AttemptModel(QObject* parent = nullptr);

    void setAttempts(std::shared_ptr<const std::vector<results::Attempt>> attempts);
    void setFilter(const AttemptFilter& filter);
    const AttemptFilter& filter() const { return m_filter; }

    // Every attempt the filter lets through, in the order shown, fetched or not.
    int shownCount() const { return static_cast<int>(m_rows.size()); }
    const results::Attempt& shown(int row) const;
    std::vector<results::Attempt> shownAttempts() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order) override;

    // A cell as the table and the exports give it: numbers as numbers, times as local times,
    // an empty mark as an invalid variant.
    QVariant value(int row, int column) const;
    static QString columnTitle(int column);
    static bool passes(const AttemptFilter& filter, const results::Attempt& attempt);

private:
    void rebuild();

    std::shared_ptr<const std::vector<results::Attempt>> m_all;
    AttemptFilter m_filter;
    std::vector<int> m_rows; // indexes into m_all, filtered and sorted
    int m_fetched = 0;
    int m_sortColumn = Started;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// The text of a pupil's name as the window shows it: direction marks and control characters a
// pupil typed are dropped, so a name cannot turn the text after it round.
QString safeText(const QString& typed);

} // namespace teacher
