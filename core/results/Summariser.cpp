// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Statistics.h"

#include "core/results/AttemptWords.h"
#include "core/results/PupilTexts.h"
#include "core/results/QuestionSums.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numeric>

namespace results {
namespace {

using Row = PupilRows::Row;

// A row the grid may show, with its first answer to each question it was asked (by the
// question's number in Section::cellIds) until the questions' order is known.
struct Held
{
    quint32 row = 0;
    // 1 for right, 0 for wrong; sorted by question number, one entry for each question.
    std::vector<std::pair<quint32, signed char>> cells;
};

// Sums over one class's finished attempts. The mean mark divides by `marked` and the mean share by
// `finished`, as a finished attempt may carry no mark.
struct ClassSums
{
    int finished = 0, marked = 0, markSum = 0;
    // The sum of each attempt's own right/asked, so attempts weigh the same whatever their length:
    // 5 of 10 and 20 of 20 add up to 1.5, a mean of 0.75.
    double share = 0;
};

// Running sums for one test, or for all attempts together. Attempts are folded in one at a time
// and not kept whole; what finish() needs later must be gathered here.
struct Section
{
    QString testSha256;
    int attempts = 0, finished = 0;
    QDateTime from, to;
    // Attempts by the folder's text number, unfinished ones included.
    QHash<quint32, int> folders;
    QSet<quint32> groups;
    // Indexed by the mark itself, so slots 2 to 5 are the ones filled.
    std::array<int, 6> marks{};
    QHash<QString, int> index; // questions met in finished attempts, in the order met
    std::vector<QuestionSums> questions;
    // KR-20 from sums: whether every finished attempt had the first one's question set, and the
    // totals' sum and sum of squares.
    bool sameSet = true;
    // Positions in `questions` for the first finished attempt, ascending, against which later
    // attempts are compared.
    std::vector<int> firstSet;
    qint64 totalSum = 0, totalSquares = 0;
    QHash<quint32, ClassSums> classes;
    std::vector<Row> rows;
    std::vector<Held> held;          // a heap: the last in the order on top
    QHash<QString, quint32> cellIds; // the questions the held rows were asked, finished or not
};

} // namespace

struct Summariser::Impl
{
    PupilOrder order;
    bool byTest;
    // Shared with the pupils' rows of each summary, which hold text numbers and need the pool
    // after the Summariser is gone.
    std::shared_ptr<PupilRows::Texts> texts = std::make_shared<PupilRows::Texts>();
    std::vector<Section> sections;
    // Holds positions and not pointers, since `sections` may move its elements as it grows.
    QHash<QString, size_t> sectionOf;
    std::vector<std::pair<QString, QString>> testFolders;
    QSet<QString> testFolderSeen;
    qsizetype count = 0;

    // Class, then name, then start. Equal numbers mean equal texts and skip the comparison;
    // different texts whose keys compare equal fall through to the next field.
    bool byName(const Row& x, const Row& y) const
    {
        // Pupils with no class come after the classes.
        if ((x.group == 0) != (y.group == 0))
            return y.group == 0;
        if (x.group != y.group)
            if (const int c = texts->key(x.group).compare(texts->key(y.group)))
                return c < 0;
        if (x.name != y.name)
            if (const int c = texts->key(x.name).compare(texts->key(y.name)))
                return c < 0;
        return x.started < y.started;
    }
    // The order asked for; the order met last, as a stable sort leaves it.
    bool before(const Row& x, const Row& y, PupilOrder by) const
    {
        if (by == PupilOrder::Time) {
            if (x.started != y.started)
                return x.started < y.started;
        } else {
            if (by == PupilOrder::Mark) {
                // 99 puts rows without a mark after the marks 2 to 5.
                const int mx = x.mark != PupilRows::kNoMark ? x.mark : 99,
                          my = y.mark != PupilRows::kNoMark ? y.mark : 99;
                if (mx != my)
                    return mx < my;
            }
            // Asked both ways round: when neither row comes first by name, the attempt number
            // below decides.
            if (byName(x, y))
                return true;
            if (byName(y, x))
                return false;
        }
        // Attempt numbers are unique within a section, so no two rows tie. The heap in add() and
        // the plain sort in finish() therefore agree on which rows come first; without this the
        // grid could miss cells for a shown row.
        return x.attempt < y.attempt;
    }

    void add(Section& s, const Attempt& a);
    Summary finish(Section& s, const SummaryOptions& options);
};

Summariser::Summariser(PupilOrder order, bool byTest) : d(std::make_unique<Impl>())
{
    d->order = order;
    d->byTest = byTest;
}

Summariser::~Summariser() = default;

qsizetype Summariser::count() const
{
    return d->count;
}

const std::vector<std::pair<QString, QString>>& Summariser::testFolders() const
{
    return d->testFolders;
}

void Summariser::add(const Attempt& a)
{
    ++d->count;
    if (!a.testSha256.isEmpty() && !a.questionsFolder.isEmpty()) {
        // The pair is joined by a newline into one key; the set drops repeats while the vector
        // keeps the order met.
        const QString key = a.testSha256 + u'\n' + a.questionsFolder;
        if (!d->testFolderSeen.contains(key)) {
            d->testFolderSeen.insert(key);
            d->testFolders.emplace_back(a.testSha256, a.questionsFolder);
        }
    }
    // Without byTest each attempt gets the empty key and so the one section. With it, attempts
    // whose test hash is empty share a section of their own.
    const QString key = d->byTest ? a.testSha256 : QString();
    auto it = d->sectionOf.constFind(key);
    if (it == d->sectionOf.constEnd()) {
        // The size before emplace_back is the new section's position, so the insertion has to come
        // first.
        it = d->sectionOf.insert(key, d->sections.size());
        d->sections.emplace_back();
        d->sections.back().testSha256 = key;
    }
    d->add(d->sections[*it], a);
}

void Summariser::Impl::add(Section& s, const Attempt& a)
{
    // The attempt's number from 0, which is also its position in s.rows, because each call appends
    // exactly one row. The heap finds rows by it.
    const auto place = static_cast<quint32>(s.attempts++);
    if (!s.from.isValid() || a.started < s.from)
        s.from = a.started;
    if (!s.to.isValid() || a.started > s.to)
        s.to = a.started;
    Row r;
    r.judged = recordedByJudge(a);
    // Sorted and grouped by the account: a typed name only stands beside it.
    r.name = texts->id(a.accountName());
    r.typed = texts->id(a.typedName());
    r.group = texts->id(a.pupilClass);
    r.login = texts->id(a.login);
    r.host = texts->id(a.host);
    r.folder = texts->id(a.questionsFolder);
    r.options = texts->id(a.examOptions);
    r.endedByTime = a.endedByTime;
    r.started = a.started.isValid() ? a.started.toMSecsSinceEpoch() : PupilRows::kNoTime;
    r.asked = a.asked;
    r.right = a.right;
    // An unfinished attempt shows no mark even if one is recorded.
    r.mark = a.finished && a.mark ? *a.mark : PupilRows::kNoMark;
    r.finished = a.finished;
    r.attempt = place;
    ++s.folders[r.folder];
    // Group 0 is the empty text, a pupil with no class, and is not listed among the classes.
    if (r.group != 0)
        s.groups.insert(r.group);

    // Unfinished attempts stay out of the statistics, but still get a row and may be held for the
    // grid.
    if (a.finished) {
        ++s.finished;
        // The check keeps the index inside the array. A mark outside 2 to 5 is left out of this
        // count, yet still enters the class's markSum.
        if (a.mark && *a.mark >= 2 && *a.mark <= 5)
            ++s.marks[static_cast<size_t>(*a.mark)];
        // The scores, the first time each question was asked.
        std::vector<std::pair<int, int>> scores;
        scores.reserve(a.questions.size());
        int total = 0;
        for (const AskedQuestion& q : a.questions) {
            auto at = s.index.constFind(q.recordHash);
            // The first meeting gives a question its position and its details; later attempts only
            // look up the position.
            if (at == s.index.constEnd()) {
                at = s.index.insert(q.recordHash, static_cast<int>(s.questions.size()));
                QuestionSums n;
                n.recordHash = q.recordHash;
                n.firstLine = q.firstLine;
                n.recordNo = q.recordNo;
                n.rightAnswer = q.rightAnswer;
                s.questions.push_back(std::move(n));
            }
            scores.emplace_back(*at, q.right ? 1 : 0);
        }
        // Sorted by question, the first answer of each kept.
        std::stable_sort(scores.begin(), scores.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        // unique keeps the first of each run, so the sort before it must be stable. Positions 2,
        // 0, 2 answered wrong, right, right give (2,0) (0,1) (2,1), sorted (0,1) (2,0) (2,1), then
        // (0,1) (2,0): a total of 1, the second try at question 2 not counting.
        scores.erase(std::unique(scores.begin(), scores.end(),
                                 [](const auto& x, const auto& y) { return x.first == y.first; }),
                     scores.end());
        for (const auto& [j, v] : scores)
            total += v;
        // The choices by the first answer, as the scores.
        {
            std::vector<bool> counted(scores.size(), false);
            for (const AskedQuestion& q : a.questions) {
                const int j = s.index.value(q.recordHash);
                // Finds the question's place in `scores` by position alone. It is there, as
                // `scores` was built from these same questions.
                const auto at =
                    std::lower_bound(scores.begin(), scores.end(), std::pair(j, 0),
                                     [](const auto& x, const auto& y) { return x.first < y.first; });
                const auto k = static_cast<size_t>(at - scores.begin());
                if (counted[k])
                    continue;
                counted[k] = true;
                // An answer outside 1 to 5 is counted in slot 0.
                ++s.questions[static_cast<size_t>(j)]
                      .choices[static_cast<size_t>(q.answer >= 1 && q.answer <= 5 ? q.answer : 0)];
            }
        }
        for (const auto& [j, v] : scores) {
            QuestionSums& q = s.questions[static_cast<size_t>(j)];
            // The total without this question, so that a question is not compared with itself: of
            // a total of 7, a question answered right leaves 6 and one answered wrong leaves 7.
            // pointBiserialOf and efficiencyOf later work from the sums gathered here.
            const int rest = total - v;
            ++q.asked;
            q.right += v;
            q.restSum += rest;
            // Widened before the multiplication, so the product is formed in 64 bits.
            q.restSquares += static_cast<qint64>(rest) * rest;
            if (v)
                q.restSumRight += rest;
            ++q.rests[rest];
        }
        // `finished` was already raised above, so 1 means this is the first finished attempt.
        if (s.finished == 1) {
            for (const auto& [j, v] : scores)
                s.firstSet.push_back(j);
        } else if (s.sameSet) {
            // Both sides are sorted by position, so the order of asking does not matter; sets of
            // different length compare unequal. Once false, sameSet stays false.
            s.sameSet = std::equal(scores.begin(), scores.end(), s.firstSet.begin(), s.firstSet.end(),
                                   [](const auto& x, int y) { return x.first == y; });
        }
        s.totalSum += total;
        s.totalSquares += static_cast<qint64>(total) * total;
        ClassSums& c = s.classes[r.group];
        ++c.finished;
        if (a.mark) {
            ++c.marked;
            c.markSum += *a.mark;
        }
        // An attempt that was asked nothing adds a share of 0 and avoids a division by zero.
        c.share += a.asked > 0 ? static_cast<double>(a.right) / a.asked : 0.0;
    }

    // Must come before the heap work, whose comparison reads s.rows at the new attempt's place.
    s.rows.push_back(r);
    // The grid's rows: the first kGridPupils in the order asked for, kept as they come.
    const auto later = [&](const Held& x, const Held& y) {
        // With "comes before" as the heap's less-than, the row last in the order sits at the
        // front, ready to be replaced.
        return before(s.rows[x.row], s.rows[y.row], order);
    };
    // Built only for a row that is kept, so attempts that miss the grid cost no cells and add no
    // question numbers.
    const auto heldRow = [&] {
        Held h;
        h.row = place;
        h.cells.reserve(a.questions.size());
        for (const AskedQuestion& q : a.questions) {
            auto id = s.cellIds.constFind(q.recordHash);
            // The size is read before the insertion, so numbers run 0, 1, 2 without gaps and can
            // index a vector in finish().
            if (id == s.cellIds.constEnd())
                id = s.cellIds.insert(q.recordHash, static_cast<quint32>(s.cellIds.size()));
            h.cells.emplace_back(*id, q.right ? 1 : 0);
        }
        // The first answer to each question.
        std::stable_sort(h.cells.begin(), h.cells.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        h.cells.erase(std::unique(h.cells.begin(), h.cells.end(),
                                  [](const auto& x, const auto& y) { return x.first == y.first; }),
                      h.cells.end());
        h.cells.shrink_to_fit();
        return h;
    };
    if (s.held.size() < static_cast<size_t>(kGridPupils)) {
        s.held.push_back(heldRow());
        std::push_heap(s.held.begin(), s.held.end(), later);
    } else if (before(r, s.rows[s.held.front().row], order)) {
        // pop_heap moves the last row in the order to the back, where the new one overwrites it.
        // By time, with rows started at 1, 5 and 9 held in a full heap, an attempt started at 4
        // replaces the 9.
        std::pop_heap(s.held.begin(), s.held.end(), later);
        s.held.back() = heldRow();
        std::push_heap(s.held.begin(), s.held.end(), later);
    }
}

// Uses the section up: its questions, held rows and cell numbers are emptied and its rows moved
// out, so it can run only once for each. The questions are ordered first, because the grid's
// columns follow that order.
Summary Summariser::Impl::finish(Section& sec, const SummaryOptions& options)
{
    Summary s;
    s.testSha256 = sec.testSha256;
    s.attempts = sec.attempts;
    s.finished = sec.finished;
    s.from = sec.from;
    s.to = sec.to;
    s.marks = sec.marks;
    const std::vector<QString>& t = texts->pool.texts();
    {
        QHash<QString, int> folders;
        for (auto it = sec.folders.constBegin(); it != sec.folders.constEnd(); ++it)
            folders.insert(t[it.key()], it.value());
        // The folder with the most attempts names the section; of two named folders with equal
        // counts, the one whose text sorts first wins.
        for (auto it = folders.constBegin(); it != folders.constEnd(); ++it)
            if (s.folder.isEmpty() || it.value() > folders.value(s.folder) ||
                (it.value() == folders.value(s.folder) && it.key() < s.folder))
                s.folder = it.key();
    }
    for (quint32 g : std::as_const(sec.groups))
        s.groups << t[g];
    std::sort(s.groups.begin(), s.groups.end(),
              [&](const QString& x, const QString& y) { return texts->collator.compare(x, y) < 0; });

    // In the file's order; the record's place, then the order first met.
    std::vector<size_t> byPlace(sec.questions.size());
    // Positions are sorted in place of the questions themselves: record numbers 5, 2, 9 give 1, 0,
    // 2.
    std::iota(byPlace.begin(), byPlace.end(), size_t{0});
    std::stable_sort(byPlace.begin(), byPlace.end(), [&](size_t x, size_t y) {
        return sec.questions[x].recordNo < sec.questions[y].recordNo;
    });
    // From a question's hash to its column in the summary, unlike sec.index, which gives the order
    // met.
    QHash<QString, int> index;
    for (size_t j = 0; j < byPlace.size(); ++j) {
        const QuestionSums& q = sec.questions[byPlace[j]];
        index.insert(q.recordHash, static_cast<int>(j));
        QuestionStats stats;
        stats.recordHash = q.recordHash;
        stats.firstLine = q.firstLine;
        stats.recordNo = q.recordNo;
        stats.rightAnswer = q.rightAnswer;
        // The given texts count from 0 and the answers from 1, hence the shift. Inside this
        // statement `texts` is the iterator, not the pool.
        if (const auto texts = options.answerTexts.constFind(q.recordHash);
            texts != options.answerTexts.constEnd())
            for (size_t c = 0; c < 5; ++c)
                stats.answerTexts[c + 1] = (*texts)[c];
        stats.asked = q.asked;
        stats.right = q.right;
        stats.choices = q.choices;
        stats.facility = facility(stats.right, stats.asked);
        stats.discrimination = pointBiserialOf(q);
        stats.efficiency = efficiencyOf(q);
        stats.mostlyWrong = stats.asked > 0 && stats.facility < kLowFacility;
        // A negative figure from a handful of attempts may be chance, so the flag also waits for
        // kEnoughAttempts.
        stats.reversed =
            stats.discrimination && *stats.discrimination < kReversedBelow && stats.asked >= kEnoughAttempts;
        stats.verdict = verdictFor(stats.discrimination, stats.reversed);
        // 0 means no wrong answer was chosen. Ties keep the lower number: with 2 right and choices
        // of 4, 7 and 4 for answers 1 to 3, the result is 1.
        for (int c = 1; c <= 5; ++c)
            if (c != stats.rightAnswer && stats.choices[static_cast<size_t>(c)] > 0 &&
                (stats.mostChosenWrong == 0 || stats.choices[static_cast<size_t>(c)] >
                                                   stats.choices[static_cast<size_t>(stats.mostChosenWrong)]))
                stats.mostChosenWrong = c;
        s.questions.push_back(std::move(stats));
    }
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<QuestionSums>().swap(sec.questions);
    if (!s.questions.empty())
        s.firstQuestion = s.questions.front().firstLine;

    s.fewAttempts = s.finished < kEnoughAttempts;
    std::vector<double> marks;
    // Spreads the counts out into a list in ascending order: one 2 and two 4s become 2, 4, 4.
    for (int m = 2; m <= 5; ++m)
        for (int i = 0; i < s.marks[static_cast<size_t>(m)]; ++i)
            marks.push_back(m);
    if (!marks.empty())
        s.meanMark = std::accumulate(marks.begin(), marks.end(), 0.0) / static_cast<double>(marks.size());
    s.medianMark = median(marks);
    s.sdMark = standardDeviation(marks);

    // KR-20 needs one question set: with a draw from a larger file, pupils' totals are over
    // different questions and the figure means nothing.
    if (!sec.sameSet) {
        s.noKr20 = NoKr20::DifferentSets;
    } else {
        s.kr20Attempts = s.finished;
        const size_t k = sec.firstSet.size();
        const long double n = s.finished;
        // The variance of the totals times n squared, free of division, so equal totals give 0.
        // Totals 3, 5 and 7 give 3 × 83 − 15 × 15 = 24, and 24 / 9 is the variance.
        const long double spread =
            n * sec.totalSquares - static_cast<long double>(sec.totalSum) * sec.totalSum;
        // Fewer than two questions would make kk - 1 zero or less, and no spread would divide by a
        // zero variance.
        if (s.finished >= 2 && k >= 2 && spread > 0) {
            double pq = 0;
            // Every finished attempt had the same set here, so `finished` is the right divisor for
            // each question. One pupil with both of two questions right and one with both wrong
            // give pq 0.5 and variance 1, so KR-20 is 2 × (1 − 0.5) = 1.
            for (const QuestionStats& q : s.questions) {
                const double p = static_cast<double>(q.right) / s.finished;
                pq += p * (1 - p);
            }
            const double variance = static_cast<double>(spread / (n * n));
            const double kk = static_cast<double>(k);
            s.kr20 = kk / (kk - 1) * (1 - pq / variance);
        } else {
            // With no finished attempt sameSet is still true, and the reason given is TooFew.
            s.noKr20 = s.finished < 2 || k < 2 ? NoKr20::TooFew : NoKr20::NoSpread;
        }
    }
    s.reliability = reliabilityFor(s.kr20);

    // Pupils in the order asked for; the grid's cells for the first rows, which are those held.
    std::vector<Row>& rows = sec.rows;
    std::sort(rows.begin(), rows.end(), [&](const Row& x, const Row& y) { return before(x, y, order); });
    {
        // Those marked 2 are listed by class and name whatever order was asked for. The sort
        // brings a class together, which lets the loop below open a new group when the class
        // changes.
        std::vector<Row> two;
        for (const Row& r : rows)
            if (r.mark == 2)
                two.push_back(r);
        std::sort(two.begin(), two.end(),
                  [&](const Row& x, const Row& y) { return before(x, y, PupilOrder::Name); });
        for (const Row& r : two) {
            if (s.gotTwo.empty() || s.gotTwo.back().first != t[r.group])
                s.gotTwo.push_back({t[r.group], {}});
            s.gotTwo.back().second << pupilWord(t[r.name], t[r.typed], false);
        }
    }
    const size_t k = s.questions.size();
    // Turns a held question number into its column. -1 marks a question met in unfinished attempts
    // alone, which has no statistics and no column.
    std::vector<int> columnOf(static_cast<size_t>(sec.cellIds.size()), -1);
    for (auto it = sec.cellIds.constBegin(); it != sec.cellIds.constEnd(); ++it)
        columnOf[it.value()] = index.value(it.key(), -1);
    // Attempt number to position in the heap, as the heap's own layout is not the order of the
    // rows.
    QHash<quint32, size_t> heldOf;
    for (size_t h = 0; h < sec.held.size(); ++h)
        heldOf.insert(sec.held[h].row, h);
    const size_t shown = std::min(rows.size(), static_cast<size_t>(kGridPupils));
    s.pupils.m_cells.assign(shown, {});
    for (size_t p = 0; p < shown; ++p) {
        std::vector<signed char>& cells = s.pupils.m_cells[p];
        // -1 stays where the pupil was not asked the question; 0 and 1 are written over it below.
        cells.assign(k, -1);
        const auto h = heldOf.constFind(rows[p].attempt);
        if (h == heldOf.constEnd())
            continue; // cannot be: the rows first in the order are those held
        for (const auto& [id, v] : sec.held[*h].cells)
            if (const int j = columnOf[id]; j >= 0)
                cells[static_cast<size_t>(j)] = v;
    }
    std::vector<Held>().swap(sec.held);
    sec.cellIds.clear();
    s.pupils.m_texts = texts;
    // Moved last, since the list of 2s and the grid above still read the rows.
    s.pupils.m_rows = std::move(rows);

    // Per class, over finished attempts, when more than one class (or pupils with and without
    // one) took the test.
    if (sec.classes.size() > 1) {
        for (auto it = sec.classes.constBegin(); it != sec.classes.constEnd(); ++it) {
            ClassFigures c;
            c.group = t[it.key()];
            c.finished = it->finished;
            if (it->marked > 0)
                c.meanMark = static_cast<double>(it->markSum) / it->marked;
            // An entry in `classes` is made together with its first finished attempt, so the
            // divisor is at least 1.
            c.meanShareRight = it->share / static_cast<double>(it->finished);
            s.classes.push_back(c);
        }
        std::sort(s.classes.begin(), s.classes.end(), [&](const ClassFigures& x, const ClassFigures& y) {
            // Pupils with no class come last, as in byName.
            if (x.group.isEmpty() != y.group.isEmpty())
                return y.group.isEmpty();
            return texts->collator.compare(x.group, y.group) < 0;
        });
    }
    return s;
}

std::vector<Summary> Summariser::finish(const SummaryOptions& options)
{
    std::vector<Summary> out;
    // All attempts as one: a section even with none.
    if (!d->byTest && d->sections.empty())
        d->sections.emplace_back();
    out.reserve(d->sections.size());
    for (Section& sec : d->sections)
        out.push_back(d->finish(sec, options));
    // The count and the test folders are left as they are and can still be read after this.
    d->sections.clear();
    d->sectionOf.clear();
    // The rows only read their texts from here on.
    d->texts->pool.dropIndex();
    // Goes after the loop, because finish() for each section sorts by these keys.
    d->texts->keys = {};
    // Known tests by their first attempt; the unknown ones last.
    std::stable_sort(out.begin(), out.end(), [](const Summary& x, const Summary& y) {
        if (x.testSha256.isEmpty() != y.testSha256.isEmpty())
            return y.testSha256.isEmpty();
        return x.from < y.from;
    });
    return out;
}

Summary summarise(const std::vector<Attempt>& attempts, const SummaryOptions& options)
{
    Summariser summariser(options.order, false);
    for (const Attempt& a : attempts)
        summariser.add(a);
    return std::move(summariser.finish(options).front());
}

std::vector<Summary> summariseByTest(const std::vector<Attempt>& attempts, const SummaryOptions& options)
{
    Summariser summariser(options.order, true);
    for (const Attempt& a : attempts)
        summariser.add(a);
    return summariser.finish(options);
}

} // namespace results
