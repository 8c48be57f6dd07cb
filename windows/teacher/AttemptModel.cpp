// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/AttemptModel.h"

#include "core/results/AttemptWords.h"

#include <algorithm>

namespace teacher {

// Stores attempts compactly and presents them as a table that can be filtered and sorted.
// AttemptRows keeps texts as numbers from a shared pool, and AttemptModel keeps m_rows, a list of
// indices into those rows in display order. New rows or a new filter go through rebuild, which
// picks the indices and then calls sort; the view receives them in batches through fetchMore.
// value gives a cell's content and data turns it into what is displayed. Stored texts stay as they
// came, and safeText drops control and direction characters when they are shown.
QString safeText(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        // These are the embeddings and overrides, the isolates, and the left-to-right,
        // right-to-left and Arabic letter marks. They take no room themselves but can make the
        // text around them read in another order.
        const bool direction = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
                               u == 0x200F || u == 0x061C;
        // Tabs and line breaks are control characters as well, so they go too.
        if (c.category() != QChar::Other_Control && !direction)
            out += c;
    }
    return out;
}

bool passes(const AttemptFilter& filter, const results::Attempt& attempt)
{
    // The class must match exactly, letter case included; an empty group lets every class through.
    return results::matches(filter.core, attempt) &&
           (filter.group.isEmpty() || attempt.pupilClass == filter.group);
}

void AttemptRows::add(const results::Attempt& a)
{
    Row r;
    r.id = a.id;
    // A start that is not valid is kept as 0.
    r.started = a.started.isValid() ? a.started.toMSecsSinceEpoch() : 0;
    r.login = pooled(a.login);
    r.fullName = pooled(a.fullName);
    r.pupilName = pooled(a.pupilName);
    // Both names are worked out once here, so that showing and sorting need not build an Attempt
    // again.
    r.pupil = pooled(a.accountName());
    r.typed = pooled(a.typedName());
    m_anyTyped = m_anyTyped || r.typed != 0; // 0: the empty text
    r.group = pooled(a.pupilClass);
    r.host = pooled(a.host);
    r.folder = pooled(a.questionsFolder);
    r.test = pooled(a.testSha256);
    r.recordedBy = pooled(a.recordedBy);
    r.asked = a.asked;
    r.right = a.right;
    // The optional mark is flattened to a plain number with a reserved value for none; head()
    // turns it back.
    r.mark = a.mark ? *a.mark : kNoMark;
    r.finished = a.finished;
    r.judged = results::recordedByJudge(a);
    // This flag and its two companions are never cleared: a single row is enough to set one for
    // the whole set.
    m_anyJudged = m_anyJudged || r.judged;
    r.options = pooled(a.examOptions);
    r.endedByTime = a.endedByTime;
    m_anyConditions = m_anyConditions || !a.examOptions.isEmpty() || a.endedByTime;
    m_rows.push_back(r);
}

results::Attempt AttemptRows::head(size_t i) const
{
    const Row& r = m_rows[i];
    // Undoes what add() did, except that `questions` stays empty, since add() stores none. The
    // result serves for filtering and for facts about the attempt as a whole, not for its separate
    // answers.
    results::Attempt a;
    a.id = r.id;
    a.started = QDateTime::fromMSecsSinceEpoch(r.started, Qt::UTC);
    a.login = m_pool.text(r.login);
    a.fullName = m_pool.text(r.fullName);
    a.pupilName = m_pool.text(r.pupilName);
    a.pupilClass = m_pool.text(r.group);
    a.host = m_pool.text(r.host);
    a.questionsFolder = m_pool.text(r.folder);
    a.testSha256 = m_pool.text(r.test);
    a.recordedBy = m_pool.text(r.recordedBy);
    a.asked = r.asked;
    a.right = r.right;
    if (r.mark != kNoMark)
        a.mark = r.mark;
    a.finished = r.finished;
    a.examOptions = m_pool.text(r.options);
    a.endedByTime = r.endedByTime;
    return a;
}

AttemptModel::AttemptModel(QObject* parent)
    : QAbstractTableModel(parent), m_all(std::make_shared<AttemptRows>())
{
}

bool AttemptModel::shows(int column) const
{
    if (column == Checked)
        return marksUnchecked();
    // Asked of all the stored rows, not just the filtered ones, so a change of filter does not
    // make this column or the next one come and go.
    if (column == Conditions)
        return m_all->anyConditions();
    if (column == Typed)
        return m_all->anyTyped();
    return column >= 0 && column < ColumnCount;
}

void AttemptModel::setRows(std::shared_ptr<const AttemptRows> rows, bool judged)
{
    m_all = std::move(rows);
    m_judged = judged;
    // The indices in m_rows belong to the previous rows, so they must be rebuilt before a cell is
    // read.
    rebuild();
}

void AttemptModel::setFilter(const AttemptFilter& filter)
{
    m_filter = filter;
    rebuild();
}

const AttemptRows::Row& AttemptModel::shown(int row) const
{
    // `row` is a place in the table, not in the store: with m_rows holding 4, 0, 7, row 2 is
    // stored attempt 7. The range is not checked here, so the caller must pass a row that exists.
    return m_all->row(static_cast<size_t>(m_rows[static_cast<size_t>(row)]));
}

results::Attempt AttemptModel::shownHead(int row) const
{
    return m_all->head(static_cast<size_t>(m_rows[static_cast<size_t>(row)]));
}

void AttemptModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    // With no filter set, the loop below skips head(), which would build a full Attempt for every
    // row just to accept it.
    const bool all = m_filter.core.from.isNull() && m_filter.core.to.isNull() &&
                     m_filter.core.pupil.isEmpty() && m_filter.core.folder.isEmpty() &&
                     m_filter.core.test.isEmpty() && m_filter.group.isEmpty();
    for (size_t i = 0; i < m_all->size(); ++i)
        if (all || passes(m_filter, m_all->head(i)))
            m_rows.push_back(static_cast<int>(i));
    // The table starts empty again and the view asks for its first batch; sort() below keeps this
    // zero.
    m_fetched = 0;
    endResetModel();
    // The indices were gathered in storage order, so the last chosen order is applied again.
    sort(m_sortColumn, m_sortOrder);
}

int AttemptModel::rowCount(const QModelIndex& parent) const
{
    // Counts the rows handed out so far, not those that passed the filter. A valid parent is a
    // cell, and cells in a table have no children.
    return parent.isValid() ? 0 : m_fetched;
}

int AttemptModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool AttemptModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_fetched < shownCount();
}

void AttemptModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    // The last batch is whatever remains, which may be less than kBatch.
    const int more = std::min(kBatch, shownCount() - m_fetched);
    if (more <= 0)
        return;
    // Both ends are inclusive, hence the minus one: 10 rows fetched and 5 more gives rows 10 to
    // 14. The count may change only between the begin and end calls.
    beginInsertRows({}, m_fetched, m_fetched + more - 1);
    m_fetched += more;
    endInsertRows();
}

QString AttemptModel::columnTitle(int column)
{
    switch (column) {
    case Started:
        return tr("Начало");
    case Pupil:
        return results::attemptWord(results::AttemptWord::Pupil);
    case Typed:
        return tr("Введённое имя");
    case Group:
        return tr("Класс");
    case Login:
        return tr("Учётная запись");
    case Host:
        return results::attemptWord(results::AttemptWord::Computer);
    case Test:
        return tr("Тест");
    case Asked:
        return results::attemptWord(results::AttemptWord::Asked);
    case Right:
        return results::attemptWord(results::AttemptWord::Right);
    case Mark:
        return results::attemptWord(results::AttemptWord::Mark);
    case Checked:
        return tr("Проверено");
    case Conditions:
        return tr("Условия");
    }
    return {};
}

QVariant AttemptModel::value(int row, int column) const
{
    const AttemptRows::Row& r = shown(row);
    const AttemptRows& all = *m_all;
    switch (column) {
    case Started:
        // Returned as a date and time rather than text; data() chooses the format.
        return QDateTime::fromMSecsSinceEpoch(r.started, Qt::UTC).toLocalTime();
    case Pupil:
        return safeText(all.text(r.pupil));
    case Typed:
        return safeText(all.text(r.typed));
    case Group:
        return safeText(all.text(r.group));
    case Login:
        return safeText(all.text(r.login));
    case Host:
        return safeText(all.text(r.host));
    case Test:
        // The first 12 characters are enough for the column, and the tooltip gives the whole text.
        return all.text(r.test).left(12);
    case Asked:
        return r.asked;
    case Right:
        return r.right;
    case Mark:
        // An unfinished attempt shows no mark even if one is stored. The invalid value tells
        // data() to put a word there instead.
        return r.finished && r.mark != AttemptRows::kNoMark ? QVariant(r.mark) : QVariant();
    case Checked:
        // As `quiz-results list` marks them: only where a judge records, an attempt it did not
        // record is one whose figures no one checked.
        if (r.judged)
            return safeText(all.text(r.recordedBy));
        return marksUnchecked() ? results::attemptWord(results::AttemptWord::Unchecked) : QString();
    case Conditions:
        // As `quiz-results list` says them: the options, and the end by time after them.
        return results::conditionsWord(all.text(r.options), r.endedByTime);
    }
    return {};
}

QVariant AttemptModel::data(const QModelIndex& index, int role) const
{
    // Rows past m_fetched may exist in m_rows, but the view has not been told of them yet.
    if (!index.isValid() || index.row() >= m_fetched)
        return {};
    if (role == Qt::DisplayRole) {
        const QVariant v = value(index.row(), index.column());
        if (index.column() == Started)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        if (index.column() == Mark && !v.isValid())
            return results::markWord(shown(index.row()).finished, std::nullopt);
        return v;
    }
    if (role == Qt::TextAlignmentRole &&
        (index.column() == Asked || index.column() == Right || index.column() == Mark))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == Test)
        return m_all->text(shown(index.row()).test);
    if (role == Qt::ToolTipRole && index.column() == Checked && !shown(index.row()).judged &&
        marksUnchecked())
        return tr("Эту попытку записала программа ученика, а не служба проверки: её баллы "
                  "никто не проверил.");
    return {};
}

QVariant AttemptModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void AttemptModel::sort(int column, Qt::SortOrder order)
{
    // Remembered so that rebuild() can repeat the same order after new rows or a new filter.
    m_sortColumn = column;
    m_sortOrder = order;
    const AttemptRows& all = *m_all;
    auto row = [&](int i) -> const AttemptRows::Row& { return all.row(static_cast<size_t>(i)); };
    auto textOf = [&](const AttemptRows::Row& r) -> quint32 {
        switch (column) {
        case Pupil:
            return r.pupil;
        case Typed:
            return r.typed;
        case Group:
            return r.group;
        case Login:
            return r.login;
        case Host:
            return r.host;
        case Test:
            return r.test;
        case Conditions:
            return r.options;
        default:
            // Among the text columns this is Checked.
            return r.recordedBy;
        }
    };
    // A text column is sorted by each distinct text's rank, worked out once: a name shared by a
    // thousand attempts is compared once, not a thousand times.
    std::vector<quint32> rank;
    const bool byText = column == Pupil || column == Typed || column == Group || column == Login ||
                        column == Host || column == Test || column == Checked || column == Conditions;
    if (byText) {
        std::vector<quint32> texts;
        std::vector<bool> seen;
        for (const int i : m_rows) {
            const quint32 t = textOf(row(i));
            // Pool numbers index `seen` directly, and a number may be larger than those met so
            // far, so the list grows on demand.
            if (t >= seen.size())
                seen.resize(t + 1, false);
            if (!seen[t]) {
                seen[t] = true;
                texts.push_back(t);
            }
        }
        // Names and classes follow the alphabet of the user's locale; the other texts compare by
        // plain character codes, which is cheaper.
        const bool locale = column == Pupil || column == Typed || column == Group;
        std::sort(texts.begin(), texts.end(), [&](quint32 x, quint32 y) {
            return locale ? all.text(x).localeAwareCompare(all.text(y)) < 0 : all.text(x) < all.text(y);
        });
        // If text 5 is "Борис" and text 2 is "Анна", `texts` becomes 2, 5, so rank[2] is 0 and
        // rank[5] is 1. Numbers that do not occur in m_rows keep an unused 0.
        rank.resize(seen.size());
        for (size_t k = 0; k < texts.size(); ++k)
            rank[texts[k]] = static_cast<quint32>(k);
    }
    auto less = [&](int x, int y) {
        const AttemptRows::Row &a = row(x), &b = row(y);
        if (byText)
            return rank[textOf(a)] < rank[textOf(b)];
        switch (column) {
        case Asked:
            return a.asked < b.asked;
        case Right:
            return a.right < b.right;
        case Mark:
            // Unfinished and unmarked below every mark.
            return (a.finished && a.mark != AttemptRows::kNoMark ? a.mark : 0) <
                   (b.finished && b.mark != AttemptRows::kNoMark ? b.mark : 0);
        // Started, and also a column number that matches none of the cases.
        default:
            return a.started < b.started;
        }
    };
    // A reset rather than a layout change: the rows fetched stay as many, and no selection is
    // left on another attempt.
    const int fetched = m_fetched;
    beginResetModel();
    if (order == Qt::AscendingOrder)
        std::stable_sort(m_rows.begin(), m_rows.end(), less);
    else
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](int x, int y) { return less(y, x); });
    m_fetched = fetched;
    endResetModel();
}

} // namespace teacher
