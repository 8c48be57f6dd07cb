// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The attempts the Results page shows, one row each, filtered and sorted over every attempt
// read, but handed to the view a batch at a time (canFetchMore/fetchMore), so a store of
// 100,000 attempts opens at once and scrolls as it is read. Only what the table shows is held,
// a row of numbers per attempt with its texts pooled once; the answers stay in the store.

#include "core/results/Attempt.h"
#include "core/results/TextPool.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

namespace teacher {

// What the teacher narrows the attempts to; an empty field does not filter.
struct AttemptFilter
{
    results::Filter core; // dates, pupil, test (by the questions file's SHA-256)
    QString group;        // the class, exactly
};

bool passes(const AttemptFilter& filter, const results::Attempt& attempt);

// The attempts as the table shows them, without their answers.
class AttemptRows
{
public:
    static constexpr qint32 kNoMark = -1;
    struct Row
    {
        QUuid id;
        qint64 started = 0; // ms since the epoch, UTC
        // In the pool; `pupil` the account's own name, `typed` a name typed beside it.
        quint32 login = 0, fullName = 0, pupilName = 0, pupil = 0, typed = 0, group = 0, host = 0, folder = 0,
                test = 0, recordedBy = 0, options = 0;
        qint32 asked = 0, right = 0, mark = kNoMark;
        bool finished = false, judged = false, endedByTime = false;
    };

    void add(const results::Attempt& attempt);
    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const Row& row(size_t i) const { return m_rows[i]; }
    const QString& text(quint32 at) const { return m_pool.text(at); }
    // The attempt without its questions, as a filter sees it.
    results::Attempt head(size_t i) const;
    // Whether a judge recorded any of them.
    bool anyJudged() const { return m_anyJudged; }
    // Whether any ran under exam options or was ended by the time limit.
    bool anyConditions() const { return m_anyConditions; }
    // Whether any has a typed name beside its account's.
    bool anyTyped() const { return m_anyTyped; }

private:
    quint32 pooled(const QString& text) { return m_pool.id(text); }

    std::vector<Row> m_rows;
    results::TextPool m_pool;
    bool m_anyJudged = false;
    bool m_anyConditions = false;
    bool m_anyTyped = false;
};

class AttemptModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        Started,
        Pupil, // the account's own name
        Typed, // a name typed in the name dialog beside it, when it names someone else
        Group,
        Login,
        Host,
        Test,
        Asked,
        Right,
        Mark,
        Checked,    // who recorded it, or that no judge did
        Conditions, // the exam options it ran under, and an end by time
        ColumnCount
    };
    // Rows handed to the view at a time.
    static constexpr int kBatch = 500;

    explicit AttemptModel(QObject* parent = nullptr);

    // `judged`: a judge records this installation's attempts, so those it did not are marked.
    void setRows(std::shared_ptr<const AttemptRows> rows, bool judged);
    const AttemptRows& rows() const { return *m_all; }
    bool marksUnchecked() const { return m_judged || m_all->anyJudged(); }
    // The columns the table shows: who recorded an attempt only where a judge records some, the
    // conditions only where some attempt had any, a typed name only where some attempt has one.
    bool shows(int column) const;
    void setFilter(const AttemptFilter& filter);
    const AttemptFilter& filter() const { return m_filter; }

    // Every attempt the filter lets through, in the order shown, fetched or not.
    int shownCount() const { return static_cast<int>(m_rows.size()); }
    const AttemptRows::Row& shown(int row) const;
    results::Attempt shownHead(int row) const;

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

private:
    void rebuild();

    std::shared_ptr<const AttemptRows> m_all;
    bool m_judged = false;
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
