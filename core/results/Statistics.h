// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Item analysis over attempts: every figure the report and the teacher's window show is worked
// out here, once, as the attempts come (Summariser); they only format it. Only finished attempts
// count; a question is known by its record's hash, so the same question in two files is one.
//
// - facility: the share of pupils asked a question who answered it right;
// - discrimination: the point-biserial correlation between a question's score (0 or 1) and the
//   pupil's score on the other questions (the corrected item-rest form, so a question does not
//   correlate with itself); negative when strong pupils miss it more than weak ones;
// - discriminative efficiency: that correlation's covariance over the largest one the same
//   scores could have (both sorted the same way), so a very easy or very hard question is not
//   blamed for a low figure it cannot help;
// - KR-20, the reliability of the whole test, when every finished attempt was asked the same
//   questions.

#include "core/results/Attempt.h"

#include <QHash>
#include <array>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace results {

// A question is marked for the teacher below this facility (most pupils got it wrong)...
constexpr double kLowFacility = 0.5;
// ...or with a discrimination below this, once enough pupils took it: nearer zero, a small
// class's noise alone gives negative figures.
constexpr double kReversedBelow = -0.1;
// Below this many finished attempts every figure is rough, and nothing is called reversed.
constexpr int kEnoughAttempts = 20;
// The usual bands of the discrimination index.
constexpr double kGoodDiscrimination = 0.30;
constexpr double kFairDiscrimination = 0.20;
// A class test's reliability is acceptable from here on; good from the next.
constexpr double kFairReliability = 0.7;
constexpr double kGoodReliability = 0.8;
// The pupil grid of a section shows at most this many pupils.
constexpr int kGridPupils = 500;

double facility(int right, int asked);
std::optional<double> median(std::vector<double> values);
// The sample standard deviation (n - 1); none below two values.
std::optional<double> standardDeviation(const std::vector<double>& values);

enum class Verdict
{
    None,       // no figure: everyone right, or everyone wrong
    Good,       // >= 0.30
    Acceptable, // 0.20 to 0.29
    Weak,       // < 0.20
    CheckKey,   // clearly negative with enough pupils: the right answer may be keyed wrongly
};
// The band of a discrimination index as shown rounded to two decimals; `reversed` when it is
// clearly negative over enough pupils.
Verdict verdictFor(std::optional<double> discrimination, bool reversed);

enum class Reliability
{
    None,
    Good,       // >= 0.8
    Acceptable, // 0.7 to 0.79
    Low,        // below 0.7
};
Reliability reliabilityFor(std::optional<double> kr20);

// Why KR-20 has no figure.
enum class NoKr20
{
    None,
    DifferentSets, // pupils were asked different questions (a draw from a larger file)
    TooFew,        // fewer than two questions or two finished attempts
    NoSpread,      // every pupil had the same total
};

struct QuestionStats
{
    QString recordHash;
    QString firstLine;
    int recordNo = 0; // where it was first seen in a file
    int rightAnswer = 0;
    int asked = 0;
    int right = 0;
    double facility = 0;
    std::optional<double> discrimination;
    std::optional<double> efficiency;
    Verdict verdict = Verdict::None;
    std::array<int, 6> choices{};       // [0] no answer, [1..5] the answer buttons
    std::array<QString, 6> answerTexts; // [1..5] when the test file was at hand; else empty
    int mostChosenWrong = 0;            // the wrong answer chosen most often, 0 when none was
    bool mostlyWrong = false;
    bool reversed = false;
    bool flagged() const { return mostlyWrong || reversed; }
};

// One pupil's attempt as a row of the report.
struct PupilRow
{
    QString name;  // the account's own name: its full name, else its login
    QString typed; // the name typed in the name dialog when it names someone else; else empty
    QString group; // the class
    QString login;
    QString host;
    QString folder;
    QDateTime started; // UTC
    int asked = 0;
    int right = 0;
    std::optional<int> mark;
    bool finished = false;
    bool judged = false; // recorded by a judge
    QString examOptions; // as the attempt keeps them; empty: none
    bool endedByTime = false;
    // By the section's questions: -1 not asked, 0 wrong, 1 right; only for the first
    // kGridPupils rows, which the grid shows (empty for the others).
    std::vector<signed char> cells;
    size_t attempt = 0; // its place among the attempts summarised
};

// A section's pupils, in the order asked for, kept compact: each text once in a pool the
// sections share, a row of numbers per attempt, the cells only for the rows the grid shows.
// A row is made whole when it is asked for, so a million attempts hold tens of megabytes.
class PupilRows
{
public:
    struct Texts;
    static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();
    static constexpr qint32 kNoMark = std::numeric_limits<qint32>::min();
    struct Row
    {
        quint32 name = 0, typed = 0, group = 0, login = 0, host = 0, folder = 0,
                options = 0; // in the pool
        qint64 started = 0;  // ms since the epoch, UTC; kNoTime when unknown
        qint32 asked = 0, right = 0;
        quint32 attempt = 0;
        qint32 mark = kNoMark;
        bool finished = false, judged = false, endedByTime = false;
    };

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = PupilRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PupilRow;
        const_iterator(const PupilRows* rows, size_t i) : m_rows(rows), m_i(i) {}
        PupilRow operator*() const { return (*m_rows)[m_i]; }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator& o) const { return m_i != o.m_i; }

    private:
        const PupilRows* m_rows;
        size_t m_i;
    };

    PupilRows();
    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    PupilRow operator[](size_t i) const;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_rows.size()}; }

private:
    friend class Summariser;
    std::shared_ptr<const Texts> m_texts;
    std::vector<Row> m_rows;
    std::vector<std::vector<signed char>> m_cells; // the first kGridPupils rows'
};

struct ClassFigures
{
    QString group; // empty: no class given
    int finished = 0;
    std::optional<double> meanMark;
    double meanShareRight = 0; // right answers over questions asked, averaged over pupils
};

enum class PupilOrder
{
    Name, // class, then name
    Mark, // lowest mark first; unfinished last
    Time, // started
};

struct SummaryOptions
{
    PupilOrder order = PupilOrder::Name;
    // Answer texts [0..4] by record hash, from a test file whose records are at hand.
    QHash<QString, std::array<QString, 5>> answerTexts;
};

// The figures of one test.
struct Summary
{
    QString testSha256; // empty: attempts that do not say which test they were
    QString folder;     // the questions folder most attempts named
    QString firstQuestion;
    QDateTime from, to; // the first and last start, UTC
    QStringList groups; // the classes that took it, sorted

    int attempts = 0;
    int finished = 0;
    bool fewAttempts = false;   // fewer than kEnoughAttempts finished
    std::array<int, 6> marks{}; // [2..5] finished attempts with that mark
    std::optional<double> meanMark;
    std::optional<double> medianMark;
    std::optional<double> sdMark;
    std::optional<double> kr20;
    int kr20Attempts = 0; // how many attempts KR-20 is over
    NoKr20 noKr20 = NoKr20::None;
    Reliability reliability = Reliability::None;
    std::vector<QuestionStats> questions; // in their order in the file
    PupilRows pupils;                     // in the order asked for
    std::vector<ClassFigures> classes;    // by class, when more than one class took it
    // The pupils with a 2, by class (no class last), in name order, each as one text in the
    // report's Russian: the account's name, a typed one beside it.
    std::vector<std::pair<QString, QStringList>> gotTwo;
};

// Summaries made as the attempts come, one at a time, without holding them: the question figures
// from running sums, the pupils as compact rows, the grid's cells only for the rows that are
// first in the order asked for so far.
class Summariser
{
public:
    // byTest: a section per test, as summariseByTest makes; else all attempts as one.
    explicit Summariser(PupilOrder order = PupilOrder::Name, bool byTest = true);
    ~Summariser();
    Summariser(const Summariser&) = delete;
    Summariser& operator=(const Summariser&) = delete;
    void add(const Attempt& attempt);
    qsizetype count() const;
    // Each (test's SHA-256, questions folder) the attempts named, once: where answer texts may be.
    const std::vector<std::pair<QString, QString>>& testFolders() const;
    // The sections, with the options' answer texts; the summariser is empty after.
    std::vector<Summary> finish(const SummaryOptions& options = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// All attempts as one test.
Summary summarise(const std::vector<Attempt>& attempts, const SummaryOptions& options = {});
// A summary per test (by the questions file's SHA-256), the earliest first; attempts that do
// not say which test they were form a section of their own, last.
std::vector<Summary> summariseByTest(const std::vector<Attempt>& attempts,
                                     const SummaryOptions& options = {});

} // namespace results
