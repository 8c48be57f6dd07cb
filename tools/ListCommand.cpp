// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ListCommand.h"

#include "core/results/AttemptWords.h"
#include "tools/Cells.h"
#include "tools/Command.h"
#include "tools/HeldRows.h"
#include "tools/ResultsOptions.h"
#include "tools/ResultsSource.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace tools {
namespace {

// Reads the attempts once and prints them as a table whose columns are as wide as their widest
// cell. Widths are known only after the last attempt, so listAttempts works in two passes: the
// visit callback builds the cells, widens the columns and puts each row into rows, then replay
// hands the rows to printRow. What follows the last cell is kept outside the rows, in byJudge and
// notes, one entry per attempt, matched by position. Nothing of the table is printed if reading
// throws.
const char* const kListHelp = QT_TRANSLATE_NOOP(
    "quiz-results", "Использование: quiz-results list [ОТБОР] [ИСТОЧНИК]\n"
                    "Выводит попытки по порядку начала: когда, кто, компьютер, сколько задано "
                    "вопросов,\nсколько верных ответов и оценку. Ученик и компьютер длиннее 60 "
                    "знаков\nобрезаются знаком «…».\n");

} // namespace

int listAttempts(const QStringList& list)
{
    const unsigned options = kFilter | kSource;
    const ResultsArgs a = parseResultsArgs(list, helpWith(kListHelp, options), options);
    if (a.exitNow)
        return *a.exitNow;
    const Loaded l = loadAttempts(a);
    // localtime_r need not read TZ by itself, so the zone is set once here, before the rows' times
    // are formatted.
    tzset();
    using results::AttemptWord;
    const std::array<QString, kListColumns> header{QCoreApplication::translate("quiz-results", "Когда"),
                                                   results::attemptWord(AttemptWord::Pupil),
                                                   results::attemptWord(AttemptWord::Computer),
                                                   results::attemptWord(AttemptWord::Asked),
                                                   results::attemptWord(AttemptWord::Right),
                                                   results::attemptWord(AttemptWord::Mark)};
    std::array<QByteArray, kListColumns> headerBytes;
    ListRow headerRow;
    std::array<qsizetype, kListColumns> widths{};
    // Width and bytes are kept apart: «Когда» is 5 characters wide but 10 bytes in UTF-8, and
    // padding by bytes would skew the columns. The header sets the least width of each column.
    for (size_t c = 0; c < kListColumns; ++c) {
        headerBytes[c] = header[c].toUtf8();
        headerRow[c] = {headerBytes[c], header[c].size()};
        widths[c] = header[c].size();
    }
    const QString unfinishedText = results::attemptWord(AttemptWord::Unfinished);
    const QByteArray unfinished = unfinishedText.toUtf8();
    const QByteArray noMark = QStringLiteral("—").toUtf8();
    HeldRows rows;
    qsizetype count = 0;
    // Which rows a judge recorded: known for all only once they are read, and shown after the
    // last cell, which nothing follows, so the widths stand.
    std::vector<bool> byJudge;
    std::vector<QByteArray> notes;
    bool judged = l.judged;
    l.attempts->visit(false, [&](const results::Attempt& x) {
        byJudge.push_back(results::recordedByJudge(x));
        judged = judged || byJudge.back();
        // The account's name first, a name typed beside it: a cut takes from the typed one first.
        QString who = results::pupilWord(x);
        if (!x.pupilClass.isEmpty()) {
            who += QLatin1StringView(" (");
            who += x.pupilClass;
            who += u')';
        }
        // With class 7А and a typed login petrov that differs from the account name, the cell ends
        // in « (7А) [petrov]»; equal names are not repeated.
        if (x.accountName() != x.login) {
            who += QLatin1StringView(" [");
            who += x.login;
            who += u']';
        }
        // Cut first, then its codes shown: a cut never falls inside a code.
        who = terminalText(results::cutText(who, kListCellWidth));
        const QString host = terminalText(results::cutText(x.host, kListCellWidth));
        const QByteArray whoBytes = who.toUtf8(), hostBytes = host.toUtf8();
        char when[19];
        const qsizetype whenSize = localClock(x.started, when, false);
        // The longest 32-bit int, -2147483648, takes 11 characters, so 12 are enough; the returned
        // length is used, not a terminator.
        char numbers[2][12];
        const int asked = decimal(x.asked, numbers[0]);
        const int right = decimal(x.right, numbers[1]);
        char mark[12];
        QByteArrayView markBytes;
        qsizetype markWidth = 1;
        // markBytes only views its text, so timedOut lives outside the branch that fills it, until
        // rows.add has taken the cells.
        QByteArray timedOut;
        // The order matters: unfinished wins over a time-out, and a time-out is tested before the
        // plain mark, which would otherwise be shown without its time-up wording. A finished
        // attempt with no mark keeps markWidth 1, for the dash is one character though three
        // bytes.
        if (!x.finished) {
            markBytes = unfinished;
            markWidth = unfinishedText.size();
        } else if (x.endedByTime) {
            const QString text = results::markTimeUp(results::markWord(x.finished, x.mark));
            timedOut = text.toUtf8();
            markBytes = timedOut;
            markWidth = text.size();
        } else if (x.mark) {
            markWidth = decimal(*x.mark, mark);
            markBytes = QByteArrayView(mark, markWidth);
        } else {
            markBytes = noMark;
        }
        // The options the attempt ran under follow the last cell, as the judge's mark does.
        notes.push_back(x.examOptions.isEmpty()
                            ? QByteArray()
                            : (QCoreApplication::translate("quiz-results", "  условия: ") +
                               terminalText(results::cutText(x.examOptions, kListCellWidth)))
                                  .toUtf8());
        const ListRow cells{ListCell{QByteArrayView(when, whenSize), whenSize},
                            ListCell{whoBytes, who.size()},
                            ListCell{hostBytes, host.size()},
                            ListCell{QByteArrayView(numbers[0], asked), asked},
                            ListCell{QByteArrayView(numbers[1], right), right},
                            ListCell{markBytes, markWidth}};
        for (size_t c = 0; c < kListColumns; ++c)
            widths[c] = std::max(widths[c], cells[c].width);
        rows.add(cells);
        ++count;
    });

    // Columns apart by two blanks, the numbers to the right; nothing after the last cell.
    std::string out;
    const std::string blanks(kListCellMost + 2, ' ');
    const QByteArray unchecked =
        QStringLiteral("  ").toUtf8() + results::attemptWord(AttemptWord::Unchecked).toUtf8();
    auto printRow = [&](const ListRow& r, bool markUnchecked, const QByteArray& note) {
        for (size_t c = 0; c < kListColumns; ++c) {
            // In a column 6 wide, a 2-wide number gets 4 blanks before it and 2 after; a 2-wide
            // name gets 6 after it.
            const qsizetype pad = widths[c] - r[c].width;
            const bool right = c >= 3 && c <= 4;
            // No cell is wider than kListCellMost, nor than its header.
            if (right)
                out.append(blanks, 0, static_cast<size_t>(pad));
            out.append(r[c].bytes.data(), static_cast<size_t>(r[c].bytes.size()));
            if (c + 1 < kListColumns)
                out.append(blanks, 0, static_cast<size_t>(right ? 2 : pad + 2));
        }
        if (markUnchecked)
            out.append(unchecked.constData(), static_cast<size_t>(unchecked.size()));
        out.append(note.constData(), static_cast<size_t>(note.size()));
        out += '\n';
        // The text goes out in pieces of about 64 KiB, so a long list is not built whole in out;
        // the rest is written after replay.
        if (out.size() >= 64 * 1024) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    };
    printRow(headerRow, false, QByteArray());
    size_t at = 0;
    // replay must give the rows in the order they were added, or marks and notes would land on
    // other attempts.
    rows.replay([&](const ListRow& r) {
        printRow(r, judged && !byJudge[at], notes[at]);
        ++at;
    });
    std::fwrite(out.data(), 1, out.size(), stdout);
    // With no attempts the header and a count of 0 are still printed, and the exit code is kOk.
    print(stdout, QCoreApplication::translate("quiz-results", "Попыток: %1\n").arg(count));
    return kOk;
}

} // namespace tools
