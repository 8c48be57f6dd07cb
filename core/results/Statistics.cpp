// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/Statistics.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numeric>

namespace results {

double facility(int right, int asked)
{
    return asked > 0 ? static_cast<double>(right) / asked : 0.0;
}

std::optional<double> pointBiserial(const std::vector<int>& item, const std::vector<double>& score)
{
    const size_t n = std::min(item.size(), score.size());
    if (n < 2)
        return std::nullopt;
    double sum = 0, sum1 = 0;
    int ones = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += score[i];
        if (item[i]) {
            sum1 += score[i];
            ++ones;
        }
    }
    const double mean = sum / static_cast<double>(n);
    double squares = 0;
    for (size_t i = 0; i < n; ++i)
        squares += (score[i] - mean) * (score[i] - mean);
    const double sd = std::sqrt(squares / static_cast<double>(n));
    if (ones == 0 || ones == static_cast<int>(n) || sd == 0)
        return std::nullopt;
    const double p = static_cast<double>(ones) / static_cast<double>(n);
    const double mean1 = sum1 / ones;
    const double mean0 = (sum - sum1) / (static_cast<double>(n) - ones);
    return (mean1 - mean0) / sd * std::sqrt(p * (1 - p));
}

std::optional<double> discriminativeEfficiency(const std::vector<int>& item, const std::vector<double>& score)
{
    const size_t n = std::min(item.size(), score.size());
    if (n < 2)
        return std::nullopt;
    // With 0/1 items, the sum of (x - mean x)(y - mean y) is the sum of y over the ones less
    // ones * mean y; sorted alike, the ones meet the largest scores, so only those are needed.
    double sum = 0, sumOnes = 0;
    size_t ones = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += score[i];
        if (item[i]) {
            sumOnes += score[i];
            ++ones;
        }
    }
    const double mean = sum / static_cast<double>(n);
    std::vector<double> y(score.begin(), score.begin() + static_cast<std::ptrdiff_t>(n));
    const auto top = y.begin() + static_cast<std::ptrdiff_t>(n - ones);
    std::nth_element(y.begin(), top, y.end());
    const double most = std::accumulate(top, y.end(), 0.0) - static_cast<double>(ones) * mean;
    if (most <= 1e-12)
        return std::nullopt;
    return (sumOnes - static_cast<double>(ones) * mean) / most;
}

std::optional<double> median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::optional<double> standardDeviation(const std::vector<double>& values)
{
    const size_t n = values.size();
    if (n < 2)
        return std::nullopt;
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(n);
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(n - 1));
}

Verdict verdictFor(std::optional<double> discrimination, bool reversed)
{
    if (!discrimination)
        return Verdict::None;
    if (reversed)
        return Verdict::CheckKey;
    // The band of the figure as the teacher reads it: 0.295 shows as 0,30 and is good.
    const double shown = std::round(*discrimination * 100) / 100;
    if (shown >= kGoodDiscrimination - 1e-9)
        return Verdict::Good;
    if (shown >= kFairDiscrimination - 1e-9)
        return Verdict::Acceptable;
    return Verdict::Weak;
}

Reliability reliabilityFor(std::optional<double> value)
{
    if (!value)
        return Reliability::None;
    const double shown = std::round(*value * 100) / 100;
    if (shown >= kGoodReliability - 1e-9)
        return Reliability::Good;
    if (shown >= kFairReliability - 1e-9)
        return Reliability::Acceptable;
    return Reliability::Low;
}

std::optional<double> kr20(const std::vector<std::vector<int>>& scores)
{
    const size_t n = scores.size();
    if (n < 2)
        return std::nullopt;
    const size_t k = scores.front().size();
    if (k < 2)
        return std::nullopt;
    std::vector<double> totals(n, 0);
    std::vector<int> rightPer(k, 0);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < k; ++j) {
            totals[i] += scores[i][j];
            rightPer[j] += scores[i][j];
        }
    double pq = 0;
    for (size_t j = 0; j < k; ++j) {
        const double p = static_cast<double>(rightPer[j]) / static_cast<double>(n);
        pq += p * (1 - p);
    }
    const double mean = std::accumulate(totals.begin(), totals.end(), 0.0) / static_cast<double>(n);
    double variance = 0;
    for (double t : totals)
        variance += (t - mean) * (t - mean);
    variance /= static_cast<double>(n);
    if (variance == 0)
        return std::nullopt;
    const double kk = static_cast<double>(k);
    return kk / (kk - 1) * (1 - pq / variance);
}

namespace {

QCollator russianCollator()
{
    QCollator c{QLocale(QLocale::Russian)};
    c.setNumericMode(true); // "9Б" before "10А"
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

PupilRow rowFor(const Attempt& a)
{
    PupilRow r;
    r.judged = recordedByJudge(a);
    r.name = a.pupil();
    if (!a.pupilName.isEmpty() && a.fullName != a.pupilName)
        r.otherName = a.fullName;
    r.group = a.pupilClass;
    r.login = a.login;
    r.host = a.host;
    r.folder = a.questionsFolder;
    r.started = a.started;
    r.asked = a.asked;
    r.right = a.right;
    r.mark = a.finished ? a.mark : std::nullopt;
    r.finished = a.finished;
    return r;
}

void sortPupils(std::vector<PupilRow>& rows, PupilOrder order)
{
    if (order == PupilOrder::Time) {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const PupilRow& x, const PupilRow& y) { return x.started < y.started; });
        return;
    }
    // Each row's collation keys made once: comparing two is a comparison of bytes, where the
    // collator's own compare works both strings out again every time.
    const QCollator collator = russianCollator();
    struct Key
    {
        QCollatorSortKey group, name;
        size_t row;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.push_back({collator.sortKey(rows[i].group), collator.sortKey(rows[i].name), i});
    auto byName = [&](const Key& kx, const Key& ky) {
        const PupilRow &x = rows[kx.row], &y = rows[ky.row];
        // Pupils with no class come after the classes.
        if (x.group.isEmpty() != y.group.isEmpty())
            return y.group.isEmpty();
        if (const int c = kx.group.compare(ky.group))
            return c < 0;
        if (const int c = kx.name.compare(ky.name))
            return c < 0;
        return x.started < y.started;
    };
    if (order == PupilOrder::Name) {
        std::stable_sort(keys.begin(), keys.end(), byName);
    } else {
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& kx, const Key& ky) {
            const PupilRow &x = rows[kx.row], &y = rows[ky.row];
            const int mx = x.mark ? *x.mark : 99, my = y.mark ? *y.mark : 99;
            if (mx != my)
                return mx < my;
            return byName(kx, ky);
        });
    }
    std::vector<PupilRow> sorted;
    sorted.reserve(rows.size());
    for (const Key& k : keys)
        sorted.push_back(std::move(rows[k.row]));
    rows = std::move(sorted);
}

} // namespace

Summary summarise(const std::vector<Attempt>& attempts, const SummaryOptions& options)
{
    Summary s;
    s.attempts = static_cast<int>(attempts.size());

    // Questions by record hash, and for each finished attempt its score on each question (the
    // first time asked): -1 not asked, 0 wrong, 1 right.
    QHash<QString, int> index;
    std::vector<const Attempt*> finished;
    QHash<QString, int> folders;
    QSet<QString> groups;
    for (const Attempt& a : attempts) {
        if (!s.from.isValid() || a.started < s.from)
            s.from = a.started;
        if (!s.to.isValid() || a.started > s.to)
            s.to = a.started;
        ++folders[a.questionsFolder];
        if (!a.pupilClass.isEmpty())
            groups.insert(a.pupilClass);
        if (!a.finished)
            continue;
        finished.push_back(&a);
        if (a.mark && *a.mark >= 2 && *a.mark <= 5)
            ++s.marks[static_cast<size_t>(*a.mark)];
        for (const AskedQuestion& q : a.questions) {
            if (index.contains(q.recordHash))
                continue;
            index.insert(q.recordHash, static_cast<int>(s.questions.size()));
            QuestionStats stats;
            stats.recordHash = q.recordHash;
            stats.firstLine = q.firstLine;
            stats.recordNo = q.recordNo;
            stats.rightAnswer = q.rightAnswer;
            if (const auto texts = options.answerTexts.constFind(q.recordHash);
                texts != options.answerTexts.constEnd())
                for (size_t c = 0; c < 5; ++c)
                    stats.answerTexts[c + 1] = (*texts)[c];
            s.questions.push_back(stats);
        }
    }
    for (auto it = folders.constBegin(); it != folders.constEnd(); ++it)
        if (s.folder.isEmpty() || it.value() > folders.value(s.folder) ||
            (it.value() == folders.value(s.folder) && it.key() < s.folder))
            s.folder = it.key();
    s.groups = QStringList(groups.begin(), groups.end());
    {
        const QCollator collator = russianCollator();
        std::sort(s.groups.begin(), s.groups.end(),
                  [&](const QString& x, const QString& y) { return collator.compare(x, y) < 0; });
    }

    // In the file's order; the record's place, then the order first met.
    std::vector<size_t> order(s.questions.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return s.questions[x].recordNo < s.questions[y].recordNo; });
    {
        std::vector<QuestionStats> sorted;
        sorted.reserve(order.size());
        for (size_t i : order)
            sorted.push_back(std::move(s.questions[i]));
        s.questions = std::move(sorted);
        for (size_t j = 0; j < s.questions.size(); ++j)
            index.insert(s.questions[j].recordHash, static_cast<int>(j));
    }
    if (!s.questions.empty())
        s.firstQuestion = s.questions.front().firstLine;

    s.finished = static_cast<int>(finished.size());
    s.fewAttempts = s.finished < kEnoughAttempts;
    std::vector<double> marks;
    for (int m = 2; m <= 5; ++m)
        for (int i = 0; i < s.marks[static_cast<size_t>(m)]; ++i)
            marks.push_back(m);
    if (!marks.empty())
        s.meanMark = std::accumulate(marks.begin(), marks.end(), 0.0) / static_cast<double>(marks.size());
    s.medianMark = median(marks);
    s.sdMark = standardDeviation(marks);

    // Each finished attempt's scores as (question, 0 or 1), the first time each was asked, in
    // the questions' order: memory grows with the answers, not with attempts times questions
    // (a forged attempt per question would otherwise make a matrix of gigabytes).
    const size_t k = s.questions.size();
    std::vector<std::vector<std::pair<int, int>>> scores(finished.size());
    std::vector<int> totals(finished.size(), 0);
    {
        std::vector<size_t> seenIn(k, 0); // by question: the last attempt (from 1) that asked it
        for (size_t i = 0; i < finished.size(); ++i) {
            for (const AskedQuestion& q : finished[i]->questions) {
                const size_t j = static_cast<size_t>(index.value(q.recordHash));
                if (seenIn[j] == i + 1)
                    continue;
                seenIn[j] = i + 1;
                scores[i].emplace_back(static_cast<int>(j), q.right ? 1 : 0);
                totals[i] += q.right ? 1 : 0;
                QuestionStats& stats = s.questions[j];
                ++stats.asked;
                stats.right += q.right ? 1 : 0;
                ++stats.choices[static_cast<size_t>(q.answer >= 1 && q.answer <= 5 ? q.answer : 0)];
            }
            std::sort(scores[i].begin(), scores[i].end());
        }
    }

    // Each question's scores and the rest of each pupil's total, by attempt.
    std::vector<std::vector<int>> items(k);
    std::vector<std::vector<double>> rests(k);
    for (size_t i = 0; i < finished.size(); ++i)
        for (const auto& [j, v] : scores[i]) {
            items[static_cast<size_t>(j)].push_back(v);
            rests[static_cast<size_t>(j)].push_back(totals[i] - v);
        }
    for (size_t j = 0; j < k; ++j) {
        QuestionStats& stats = s.questions[j];
        stats.facility = facility(stats.right, stats.asked);
        stats.discrimination = pointBiserial(items[j], rests[j]);
        stats.efficiency = discriminativeEfficiency(items[j], rests[j]);
        std::vector<int>().swap(items[j]);
        std::vector<double>().swap(rests[j]);
        stats.mostlyWrong = stats.asked > 0 && stats.facility < kLowFacility;
        stats.reversed =
            stats.discrimination && *stats.discrimination < kReversedBelow && stats.asked >= kEnoughAttempts;
        stats.verdict = verdictFor(stats.discrimination, stats.reversed);
        for (int c = 1; c <= 5; ++c)
            if (c != stats.rightAnswer && stats.choices[static_cast<size_t>(c)] > 0 &&
                (stats.mostChosenWrong == 0 || stats.choices[static_cast<size_t>(c)] >
                                                   stats.choices[static_cast<size_t>(stats.mostChosenWrong)]))
                stats.mostChosenWrong = c;
    }

    // KR-20 needs one question set: with a draw from a larger file, pupils' totals are over
    // different questions and the figure means nothing.
    const auto sameQuestions = [](const std::vector<std::pair<int, int>>& x,
                                  const std::vector<std::pair<int, int>>& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; });
    };
    bool sameSet = true;
    for (const auto& row : scores)
        sameSet = sameSet && sameQuestions(row, scores.front());
    std::vector<std::vector<int>> complete;
    if (sameSet)
        for (const auto& row : scores) {
            std::vector<int> values;
            values.reserve(row.size());
            for (const auto& [j, v] : row)
                values.push_back(v);
            complete.push_back(std::move(values));
        }
    if (!sameSet) {
        s.noKr20 = NoKr20::DifferentSets;
    } else {
        s.kr20Attempts = static_cast<int>(complete.size());
        s.kr20 = kr20(complete);
        if (!s.kr20)
            s.noKr20 = complete.size() < 2 || complete.front().size() < 2 ? NoKr20::TooFew : NoKr20::NoSpread;
    }
    s.reliability = reliabilityFor(s.kr20);

    // Pupils: each attempt, finished or not; the cells only for those the grid shows.
    s.pupils.reserve(attempts.size());
    for (size_t i = 0; i < attempts.size(); ++i) {
        PupilRow r = rowFor(attempts[i]);
        r.attempt = i;
        s.pupils.push_back(std::move(r));
    }
    sortPupils(s.pupils, options.order);
    for (size_t p = 0; p < s.pupils.size() && p < static_cast<size_t>(kGridPupils); ++p) {
        PupilRow& r = s.pupils[p];
        r.cells.assign(k, -1);
        for (const AskedQuestion& q : attempts[r.attempt].questions) {
            const auto it = index.constFind(q.recordHash);
            if (it != index.constEnd() && r.cells[static_cast<size_t>(*it)] < 0)
                r.cells[static_cast<size_t>(*it)] = q.right ? 1 : 0;
        }
    }
    {
        std::vector<PupilRow> byName;
        std::copy_if(s.pupils.begin(), s.pupils.end(), std::back_inserter(byName),
                     [](const PupilRow& r) { return r.mark == 2; });
        sortPupils(byName, PupilOrder::Name);
        for (const PupilRow& r : byName) {
            if (s.gotTwo.empty() || s.gotTwo.back().first != r.group)
                s.gotTwo.push_back({r.group, {}});
            s.gotTwo.back().second << r.name;
        }
    }

    // Per class, over finished attempts, when more than one class (or pupils with and without
    // one) took the test.
    std::map<QString, std::vector<const Attempt*>> byClass;
    for (const Attempt* a : finished)
        byClass[a->pupilClass].push_back(a);
    if (byClass.size() > 1) {
        const QCollator collator = russianCollator();
        for (const auto& [group, list] : byClass) {
            ClassFigures c;
            c.group = group;
            c.finished = static_cast<int>(list.size());
            int marked = 0, sum = 0;
            double share = 0;
            for (const Attempt* a : list) {
                if (a->mark) {
                    ++marked;
                    sum += *a->mark;
                }
                share += a->asked > 0 ? static_cast<double>(a->right) / a->asked : 0.0;
            }
            if (marked > 0)
                c.meanMark = static_cast<double>(sum) / marked;
            c.meanShareRight = share / static_cast<double>(list.size());
            s.classes.push_back(c);
        }
        std::sort(s.classes.begin(), s.classes.end(), [&](const ClassFigures& x, const ClassFigures& y) {
            if (x.group.isEmpty() != y.group.isEmpty())
                return y.group.isEmpty();
            return collator.compare(x.group, y.group) < 0;
        });
    }
    return s;
}

std::vector<Summary> summariseByTest(const std::vector<Attempt>& attempts, const SummaryOptions& options)
{
    // Mostly one test: summarised where the attempts are, without copying them into a group.
    if (!attempts.empty() && std::all_of(attempts.begin(), attempts.end(), [&](const Attempt& a) {
            return a.testSha256 == attempts.front().testSha256;
        })) {
        std::vector<Summary> out{summarise(attempts, options)};
        out.front().testSha256 = attempts.front().testSha256;
        return out;
    }
    std::vector<QString> keys;
    QHash<QString, std::vector<Attempt>> groups;
    for (const Attempt& a : attempts) {
        auto it = groups.find(a.testSha256);
        if (it == groups.end()) {
            keys.push_back(a.testSha256);
            it = groups.insert(a.testSha256, {});
        }
        it->push_back(a);
    }
    // Known tests by their first attempt; the unknown ones last.
    std::stable_partition(keys.begin(), keys.end(), [](const QString& k) { return !k.isEmpty(); });
    std::vector<Summary> out;
    out.reserve(keys.size());
    for (const QString& key : keys) {
        Summary s = summarise(groups.take(key), options);
        s.testSha256 = key;
        out.push_back(std::move(s));
    }
    std::stable_sort(out.begin(), out.end(), [](const Summary& x, const Summary& y) {
        if (x.testSha256.isEmpty() != y.testSha256.isEmpty())
            return y.testSha256.isEmpty();
        return x.from < y.from;
    });
    return out;
}

} // namespace results
