// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Each text once, by number, for tables of many rows that share few texts (pupils' names,
// classes, computers): a row holds numbers, and 0 is the empty text.

#include <QHash>
#include <QString>
#include <vector>

namespace results {

class TextPool
{
public:
    quint32 id(const QString& text)
    {
        if (text.isEmpty())
            return 0;
        const auto it = m_ids.constFind(text);
        if (it != m_ids.constEnd())
            return *it;
        const auto n = static_cast<quint32>(m_texts.size());
        m_ids.insert(text, n);
        m_texts.push_back(text);
        return n;
    }
    const QString& text(quint32 n) const { return m_texts[n]; }
    const std::vector<QString>& texts() const { return m_texts; }
    size_t size() const { return m_texts.size(); }
    // Once no text is added any more: the texts stay, their index goes.
    void dropIndex() { m_ids = {}; }

private:
    QHash<QString, quint32> m_ids;
    std::vector<QString> m_texts{QString()};
};

} // namespace results
