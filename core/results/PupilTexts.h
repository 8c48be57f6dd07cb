// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts a summary's pupil rows share (PupilRows, core/results/Statistics.h), with the keys
// that sort them as a Russian reader expects.

#include "core/results/Statistics.h"
#include "core/results/TextPool.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <optional>
#include <vector>

namespace results {

inline QCollator russianCollator()
{
    QCollator c{QLocale(QLocale::Russian)};
    c.setNumericMode(true); // "9Б" before "10А"
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// Each text once, by number; 0 is the empty text. The collation keys are made when first
// compared, once per text.
struct PupilRows::Texts
{
    TextPool pool;
    mutable std::vector<std::optional<QCollatorSortKey>> keys;
    QCollator collator = russianCollator();

    quint32 id(const QString& text) { return pool.id(text); }
    const QCollatorSortKey& key(quint32 n) const
    {
        if (n >= keys.size())
            keys.resize(pool.size());
        if (!keys[n])
            keys[n] = collator.sortKey(pool.text(n));
        return *keys[n];
    }
};

} // namespace results
