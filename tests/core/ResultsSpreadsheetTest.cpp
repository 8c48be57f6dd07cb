// SPDX-License-Identifier: GPL-3.0-or-later
// The exports as a spreadsheet reads them: real LibreOffice, headless, converts the CSV (with its
// default separators, all at once, and with ";" alone) and the .xlsx to its flat XML, whose cells
// carry their types.

#include "core/results/LocalStore.h"
#include "support/Attempts.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace results;

namespace {

// Stores two attempts in a SQLite database, runs the export tool on it as a separate process, has
// LibreOffice convert the exported files to flat ODS, and compares the cells it stored with the
// attempts still in memory. SetUp writes the settings and the database that export_ names on the
// command line; convert needs the files export_ made, and readFods turns its output into the rows
// that expectAttempts checks. The fixture's temporary directory holds the inputs, the outputs and
// the LibreOffice profile.
struct Cell
{
    QString type;  // "string", "float", "date", or empty
    QString value; // the number or the date as LibreOffice stored it
    // The text as displayed, its paragraphs joined by newlines. For numbers and dates that depends
    // on formatting, so the checks on those use `value`.
    QString text;
};
using Sheet = std::vector<std::vector<Cell>>;

// The first table of a flat ODS file.
Sheet readFods(const QString& file)
{
    QFile f(file);
    // An unreadable file gives the same empty sheet as an empty table; the row count checked in
    // expectAttempts is what reports a conversion that wrote nothing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    Sheet sheet;
    QXmlStreamReader xml(&f);
    Cell cell;
    int repeated = 1;
    bool firstParagraph = true;
    // Characters count only inside a paragraph, so the indentation between the XML elements stays
    // out of the cells.
    bool inParagraph = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // The local name, without its prefix: "p" matches text:p. The attributes below are looked
        // up with their prefixes.
        const auto name = xml.name();
        if (xml.isStartElement()) {
            if (name == QLatin1StringView("table-row")) {
                // A repeated row is entered once, as its repeat count is not read.
                sheet.emplace_back();
            } else if (name == QLatin1StringView("table-cell")) {
                const auto at = xml.attributes();
                // Replacing the whole cell drops the previous one's text. A date is held in an
                // attribute of its own, and a string has neither attribute, so its value stays
                // empty.
                cell = Cell{at.value(QStringLiteral("office:value-type")).toString(),
                            at.hasAttribute(QStringLiteral("office:date-value"))
                                ? at.value(QStringLiteral("office:date-value")).toString()
                                : at.value(QStringLiteral("office:value")).toString(),
                            QString()};
                // Without the attribute toInt gives 0, which max turns into 1: the cell stands for
                // itself.
                repeated = std::max(1, at.value(QStringLiteral("table:number-columns-repeated")).toInt());
                firstParagraph = true;
            } else if (name == QLatin1StringView("p")) {
                if (!firstParagraph)
                    cell.text += u'\n';
                firstParagraph = false;
                inParagraph = true;
            } else if (name == QLatin1StringView("line-break")) {
                cell.text += u'\n';
            } else if (name == QLatin1StringView("tab")) {
                cell.text += u'\t';
            } else if (name == QLatin1StringView("s")) {
                // ODF writes a run of spaces as one element with a count: text:c="3" adds three,
                // and no count adds one.
                cell.text +=
                    QString(std::max(1, xml.attributes().value(QStringLiteral("text:c")).toInt()), u' ');
            }
        } else if (xml.isCharacters() && inParagraph) {
            cell.text += xml.text();
        } else if (xml.isEndElement() && name == QLatin1StringView("p")) {
            inParagraph = false;
        } else if (xml.isEndElement() && name == QLatin1StringView("table-cell") && !sheet.empty()) {
            // The trailing empty cells that fill a row out to the sheet's width are not cells.
            for (int i = 0; i < repeated && repeated < 100; ++i)
                sheet.back().push_back(cell);
        } else if (xml.isEndElement() && name == QLatin1StringView("table")) {
            break;
        }
    }
    // Trimming from the end only keeps the empty cells in the middle, so later cells stay under
    // their headers.
    for (auto& row : sheet)
        while (!row.empty() && row.back().type.isEmpty() && row.back().text.isEmpty())
            row.pop_back();
    // Dropping the empty rows at the end lets the sheet's size be compared with the header plus
    // the attempts.
    while (!sheet.empty() && sheet.back().empty())
        sheet.pop_back();
    return sheet;
}

class ResultsSpreadsheet : public ::testing::Test
{
protected:
    // Declared before the two paths, because members are initialised in order and both paths are
    // built from it. Its destructor removes the directory.
    QTemporaryDir dir;
    QString database = dir.filePath(QStringLiteral("results.sqlite"));
    QString settings = dir.filePath(QStringLiteral("quiz.ini"));
    // Also the expected result, in the order of the exported rows: attempts[r] is compared with
    // sheet[r + 1].
    std::vector<Attempt> attempts;

    // The texts hold what could break a row apart: a comma, a semicolon, quotes, a tab and a line
    // break, besides the Cyrillic letters.
    void SetUp() override
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[results]\nstore=sqlite\n");
        f.close();
        // Local to SetUp, so this store is gone before the export opens the same database from
        // another process.
        LocalStore store(database);
        Attempt a = attemptWith({1, 1, 2}, {}, 5);
        a.login = QStringLiteral("ivanov");
        a.fullName = QStringLiteral("Иванов, Пётр");
        a.pupilName = QStringLiteral("Петя; \"Ив\"");
        a.pupilClass = QStringLiteral("7Б");
        a.host = QStringLiteral("каб.\t12");
        a.questionsFolder = QStringLiteral("/srv/тесты/алгебра, 7 класс");
        // Both attempts need a mark, since expectAttempts dereferences it.
        a.mark = 4;
        Attempt b = attemptWith({2, 0}, {}, 10);
        b.login = QStringLiteral("olga");
        b.fullName = QStringLiteral("Сидорова Ольга\nАндреевна");
        // What a CSV cannot keep as typed: a formula's sign first, and a class of digits alone.
        b.pupilName = QStringLiteral("=Оля+1");
        b.pupilClass = QStringLiteral("1");
        // The start moves first, because the end is counted from it.
        b.started = b.started.addDays(1);
        b.ended = b.started.addSecs(61);
        b.mark = 2;
        attempts = {a, b};
        for (const Attempt& x : attempts)
            store.keep(x);
    }

    // Gives the tool's exit code, or -1 when it did not start or did not finish in 30 seconds. The
    // name ends in an underscore because `export` is a C++ keyword.
    int export_(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Fixes the zone of the exported times whatever the machine's own is; expectAttempts
        // counts on the same three hours.
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Moscow"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUIZ_RESULTS_TOOL), QStringList{QStringLiteral("export")} + args +
                                                       QStringList{QStringLiteral("--settings"), settings,
                                                                   QStringLiteral("--database"), database});
        if (!p.waitForFinished(30000))
            return -1;
        EXPECT_EQ(p.readAllStandardError().count("Записано попыток: 2"), 1);
        return p.exitCode();
    }

    // LibreOffice converts `files` to flat ODS in `out`, with `filter` naming how to read them.
    bool convert(const QStringList& files, const QString& filter, const QString& out)
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty()) {
            ADD_FAILURE() << "LibreOffice (libreoffice-calc-nogui) is not installed: scripts/deps.sh";
            return false;
        }
        // A profile of its own keeps the run apart from the user's settings and from a LibreOffice
        // already open on the usual profile.
        QStringList args{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo")),
                         QStringLiteral("--headless"), QStringLiteral("--norestore")};
        // With no filter named, as for the .xlsx, LibreOffice detects the format itself.
        if (!filter.isEmpty())
            args << QStringLiteral("--infilter=") + filter;
        args << QStringLiteral("--convert-to") << QStringLiteral("fods") << QStringLiteral("--outdir") << out;
        args += files;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        p.setProcessEnvironment(env);
        p.start(soffice, args);
        if (!p.waitForFinished(120000)) {
            // Killed and then waited for, so that the process is not still running when its
            // QProcess and its profile directory go away.
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "LibreOffice did not finish";
            return false;
        }
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // The expectation above only records a failure; the result lets the caller's ASSERT stop
        // the test.
        return p.exitCode() == 0;
    }

    // Every attempt's row as the export wrote it: each cell under its header, typed. A CSV's texts
    // are what a spreadsheet makes of them: a formula's guard shows, and digits become a number.
    void expectAttempts(const Sheet& sheet, bool csv)
    {
        // Guards the indexing below. A failed ASSERT leaves this function only, so the caller
        // still goes on to the next file.
        ASSERT_EQ(sheet.size(), 1 + attempts.size());
        QHash<QString, size_t> column;
        for (size_t c = 0; c < sheet[0].size(); ++c)
            column.insert(sheet[0][c].text, c);
        // The hash keeps one entry per header text, so 19 also means that no two headers are the
        // same.
        ASSERT_EQ(column.size(), 19) << "the header is whole";
        for (size_t r = 0; r < attempts.size(); ++r) {
            const Attempt& x = attempts[r];
            const std::vector<Cell>& row = sheet[r + 1];
            SCOPED_TRACE(x.login.toStdString());
            // At most, not exactly: readFods has trimmed the empty cells at the end of the row.
            EXPECT_LE(row.size(), 19u) << "no cell split in two";
            // An unknown header gives column 99, past the end of the row, and so an empty cell:
            // the check fails with the header's name instead of reading out of bounds.
            auto at = [&](const char* header) {
                const size_t c = column.value(QString::fromUtf8(header), 99);
                return c < row.size() ? row[c] : Cell{};
            };
            const struct
            {
                const char* header;
                QString text;
            } texts[] = {{"попытка", x.id.toString(QUuid::WithoutBraces)},
                         {"учётная запись", x.login},
                         {"полное имя", x.fullName},
                         {"ученик", x.fullName},
                         {"введённое имя", x.pupilName},
                         {"класс", x.pupilClass},
                         {"компьютер", x.host},
                         {"папка вопросов", x.questionsFolder},
                         {"записал", QStringLiteral("не проверено")}};
            for (const auto& t : texts) {
                bool digits = false;
                t.text.toInt(&digits);
                // Only the class "1" comes here: from a CSV it must be the number 1, while from
                // the .xlsx the same text must still be a string.
                if (csv && digits) {
                    EXPECT_EQ(at(t.header).type, QStringLiteral("float")) << t.header;
                    EXPECT_EQ(at(t.header).value, t.text) << t.header;
                    continue;
                }
                // "=Оля+1" must read "'=Оля+1" from a CSV and stay as typed in the .xlsx.
                const bool guarded = csv && t.text.startsWith(u'=');
                EXPECT_EQ(at(t.header).type, QStringLiteral("string")) << t.header;
                EXPECT_EQ(at(t.header).text, guarded ? u'\'' + t.text : t.text) << t.header;
            }
            const struct
            {
                const char* header;
                int value;
            } numbers[] = {{"задано", x.asked},
                           {"верно", x.right},
                           {"оценка", *x.mark},
                           {"закончена", 1},
                           {"время вышло", x.endedByTime ? 1 : 0}};
            for (const auto& n : numbers) {
                EXPECT_EQ(at(n.header).type, QStringLiteral("float")) << n.header;
                EXPECT_EQ(at(n.header).value, QString::number(n.value)) << n.header;
            }
            // Moscow is UTC+3.
            for (const auto& [header, t] : {std::pair{"начало", x.started}, std::pair{"конец", x.ended}}) {
                // The stored date carries no zone, so it is compared as Moscow wall time: a start
                // at 08:05 UTC must read T11:05:00.
                EXPECT_EQ(at(header).type, QStringLiteral("date")) << header;
                EXPECT_EQ(at(header).value,
                          t.toOffsetFromUtc(3 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                    << header;
            }
        }
    }
};

} // namespace

TEST_F(ResultsSpreadsheet, LibreOfficeReadsEveryCellInItsColumnTyped)
{
    const QString semicolon = dir.filePath(QStringLiteral("semicolon.csv"));
    const QString comma = dir.filePath(QStringLiteral("comma.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("attempts.xlsx"));
    // No separator is given here, so the default is tested too: the reading with ";" alone finds
    // 19 columns only if the default is a semicolon.
    ASSERT_EQ(export_({QStringLiteral("--csv"), QStringLiteral("-o"), semicolon}), 0);
    ASSERT_EQ(export_({QStringLiteral("--csv"), QStringLiteral("--separator"), QStringLiteral(","),
                       QStringLiteral("-o"), comma}),
              0);
    ASSERT_EQ(export_({QStringLiteral("--xlsx"), QStringLiteral("-o"), xlsx}), 0);

    // The CSV filter's options: separators (44 ",", 59 ";", 9 tab), the quote, UTF-8, from row 1.
    const QString all = dir.filePath(QStringLiteral("all"));
    ASSERT_TRUE(convert({semicolon, comma}, QStringLiteral("CSV:44/59/9,34,76,1"), all));
    // A converted file keeps its source's base name, so reading semicolon.csv a second time needs
    // another directory.
    const QString only = dir.filePath(QStringLiteral("semicolon-only"));
    ASSERT_TRUE(convert({semicolon}, QStringLiteral("CSV:59,34,76,1"), only));
    const QString book = dir.filePath(QStringLiteral("book"));
    ASSERT_TRUE(convert({xlsx}, QString(), book));

    for (const QString& converted :
         {all + QStringLiteral("/semicolon.fods"), all + QStringLiteral("/comma.fods"),
          only + QStringLiteral("/semicolon.fods"), book + QStringLiteral("/attempts.fods")}) {
        SCOPED_TRACE(converted.toStdString());
        // The path tells the kind: what lies under `book` came from the .xlsx, the rest from a
        // CSV.
        expectAttempts(readFods(converted), !converted.startsWith(book));
    }
}
