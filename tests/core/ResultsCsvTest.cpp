// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV writer both exports share, on its own: cells the command's fixtures never hold and
// exports longer than one of its blocks.

#include "core/results/Csv.h"
#include "support/QtPrint.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

using namespace results;

namespace {

const QByteArray kMark("\xEF\xBB\xBF");

// One row of `cells` through text() and again through utf8(), which the Results page uses.
QByteArray rowOf(char separator, const std::vector<QString>& cells, bool encoded)
{
    QByteArray out;
    CsvWriter csv(separator, [&](QByteArrayView block) { out.append(block); });
    for (const QString& c : cells) {
        if (encoded)
            csv.utf8(c.toUtf8());
        else
            csv.text(c);
    }
    csv.endRow();
    csv.flush();
    return out;
}

TEST(ResultsCsv, CellsAreQuotedAndKeptAsTextAlike)
{
    const struct
    {
        const char* cell;
        char separator;
        const char* written;
    } cases[] = {
        // A quote, a separator and a line break in one cell: all of it quoted, the quote doubled.
        {"a \"b\";\r\nc", ';', "\"a \"\"b\"\";\r\nc\""},
        // A formula that also needs its quotes: the guard goes inside them.
        {"=A1,\"x\"", ',', "\"'=A1,\"\"x\"\"\""},
        {"\tпробел", ';', "\"'\tпробел\""},
        {"@ссылка", '\t', "'@ссылка"},
        {"-", ';', "'-"},
        // A separator this file does not use is quoted still, so no spreadsheet splits it.
        {"1,5", '\t', "\"1,5\""},
        {"цена=5", ';', "цена=5"},
        {"", ';', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const QString cell = QString::fromUtf8(c.cell);
        const QByteArray sep(1, c.separator);
        const QByteArray want = kMark + "x" + sep + c.written + sep + "y\r\n";
        for (const bool encoded : {false, true})
            EXPECT_EQ(rowOf(c.separator, {QStringLiteral("x"), cell, QStringLiteral("y")}, encoded), want)
                << (encoded ? "utf8()" : "text()");
    }
}

// The mark comes before any row, even one that is never written; the rows of many blocks come
// out whole and in order.
TEST(ResultsCsv, AnExportOfManyBlocksComesOutWhole)
{
    std::vector<QByteArray> blocks;
    CsvWriter csv(';', [&](QByteArrayView block) { blocks.emplace_back(block.toByteArray()); });
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], kMark);
    QByteArray want = kMark;
    for (int i = 0; i < 20000; ++i) {
        const QString name = QStringLiteral("Ученик %1").arg(i);
        csv.text(name);
        csv.empty();
        csv.utf8(QByteArray::number(i));
        csv.endRow();
        want += name.toUtf8() + ";;" + QByteArray::number(i) + "\r\n";
    }
    csv.flush();
    ASSERT_GT(blocks.size(), 4u) << "the rows span several blocks";
    QByteArray got;
    for (const QByteArray& b : blocks)
        got += b;
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

} // namespace
