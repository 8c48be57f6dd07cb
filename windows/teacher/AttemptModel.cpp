// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/AttemptModel.h"

#include <algorithm>

namespace teacher {

QString safeText(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        const bool direction = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
                               u == 0x200F || u == 0x061C;
        if (c.category() != QChar::Other_Control && !direction)
            out += c;
    }
    return out;
}

AttemptModel::AttemptModel(QObject* parent)
    : QAbstractTableModel(parent), m_all(std::make_shared<std::vector<results::Attempt>>())
{
}

void AttemptModel::setAttempts(std::shared_ptr<const std::vector<results::Attempt>> attempts)
{
    m_all = std::move(attempts);
    rebuild();
}

void AttemptModel::setFilter(const AttemptFilter& filter)
{
    m_filter = filter;
    rebuild();
}

const results::Attempt& AttemptModel::shown(int row) const
{
    return (*m_all)[static_cast<size_t>(m_rows[static_cast<size_t>(row)])];
}

std::vector<results::Attempt> AttemptModel::shownAttempts() const
{
    std::vector<results::Attempt> out;
    out.reserve(m_rows.size());
    for (const int i : m_rows)
        out.push_back((*m_all)[static_cast<size_t>(i)]);
    return out;
}

bool AttemptModel::passes(const AttemptFilter& filter, const results::Attempt& attempt)
{
    return results::matches(filter.core, attempt) &&
           (filter.group.isEmpty() || attempt.pupilClass == filter.group);
}

void AttemptModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    for (size_t i = 0; i < m_all->size(); ++i) {
        const results::Attempt& a = (*m_all)[i];
        if (passes(m_filter, a))
            m_rows.push_back(static_cast<int>(i));
    }
    m_fetched = 0;
    endResetModel();
    sort(m_sortColumn, m_sortOrder);
}

int AttemptModel::rowCount(const QModelIndex& parent) const
{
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
    const int more = std::min(kBatch, shownCount() - m_fetched);
    if (more <= 0)
        return;
    beginInsertRows({}, m_fetched, m_fetched + more - 1);
    m_fetched += more;
    endInsertRows();
}

QString AttemptModel::columnTitle(int column)
{
    switch (column) {
    case Started:
        return QStringLiteral("Начало");
    case Pupil:
        return QStringLiteral("Ученик");
    case Group:
        return QStringLiteral("Класс");
    case Login:
        return QStringLiteral("Учётная запись");
    case Host:
        return QStringLiteral("Компьютер");
    case Test:
        return QStringLiteral("Тест");
    case Asked:
        return QStringLiteral("Задано");
    case Right:
        return QStringLiteral("Верно");
    case Mark:
        return QStringLiteral("Оценка");
    }
    return {};
}

QVariant AttemptModel::value(int row, int column) const
{
    const results::Attempt& a = shown(row);
    switch (column) {
    case Started:
        return a.started.toLocalTime();
    case Pupil:
        return safeText(a.pupil());
    case Group:
        return safeText(a.pupilClass);
    case Login:
        return safeText(a.login);
    case Host:
        return safeText(a.host);
    case Test:
        return a.testSha256.left(12);
    case Asked:
        return a.asked;
    case Right:
        return a.right;
    case Mark:
        return a.finished && a.mark ? QVariant(*a.mark) : QVariant();
    }
    return {};
}

QVariant AttemptModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_fetched)
        return {};
    if (role == Qt::DisplayRole) {
        const QVariant v = value(index.row(), index.column());
        if (index.column() == Started)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        if (index.column() == Mark && !v.isValid())
            return shown(index.row()).finished ? QStringLiteral("—") : QStringLiteral("не закончена");
        return v;
    }
    if (role == Qt::TextAlignmentRole &&
        (index.column() == Asked || index.column() == Right || index.column() == Mark))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == Test)
        return shown(index.row()).testSha256;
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
    m_sortColumn = column;
    m_sortOrder = order;
    const auto& all = *m_all;
    auto key = [&](int i) -> const results::Attempt& { return all[static_cast<size_t>(i)]; };
    auto less = [&](int x, int y) {
        const results::Attempt &a = key(x), &b = key(y);
        switch (column) {
        case Pupil:
            return a.pupil().localeAwareCompare(b.pupil()) < 0;
        case Group:
            return a.pupilClass.localeAwareCompare(b.pupilClass) < 0;
        case Login:
            return a.login < b.login;
        case Host:
            return a.host < b.host;
        case Test:
            return a.testSha256 < b.testSha256;
        case Asked:
            return a.asked < b.asked;
        case Right:
            return a.right < b.right;
        case Mark:
            // Unfinished and unmarked below every mark.
            return (a.finished && a.mark ? *a.mark : 0) < (b.finished && b.mark ? *b.mark : 0);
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
