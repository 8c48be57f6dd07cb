// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test's exam options and the plan an attempt follows under them: which records it asks, in
// which order, and where each question's answers stand. Every option is off unless turned on,
// and with all of them off the plan is the file as it stands.
//
// The options come from a small file beside the test, "<test>.exam.ini" (the teacher's), and
// from the installation's settings; a key the installation's group "exam" holds wins:
//   shuffle   off, questions, answers or both
//   draw      N: each attempt asks N records drawn from the test (all when N is larger); 0: all
//   time      MINUTES: the attempt's time limit; 0: none
//   seed      only in the tests' builds: a fixed start for the random draws

#include "core/questions/QuestionRec.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace exam {

// The longest time limit a test may set: a day.
constexpr int kMaxTimeMinutes = 24 * 60;

struct ExamOptions
{
    bool shuffleQuestions = false;
    bool shuffleAnswers = false;
    int draw = 0;        // 0: every record
    int timeMinutes = 0; // 0: no time limit
    std::optional<quint64> seed;
    QStringList warnings; // what was wrong, for the log

    bool anyOn() const { return shuffleQuestions || shuffleAnswers || draw > 0 || timeMinutes > 0; }
    // The options on, as the results keep them ("shuffle=both draw=10 time=20"); empty when none.
    QString described() const;
};

// "tovi.rec" -> "tovi.rec.exam.ini", beside it.
QString optionsFileOf(const QString& questionsFile);
// The options for the test `questionsFile` under the installation's settings `settingsFile`.
// `seedAllowed`: whether a `seed=` is honoured (the tests' builds only).
ExamOptions readExamOptions(const QString& questionsFile, const QString& settingsFile, bool seedAllowed);

// Which of the options a settings file sets, each by its own key.
struct OptionKeys
{
    bool shuffle = false, draw = false, time = false;
    bool any() const { return shuffle || draw || time; }
};
// The options the test's own file sets (the teacher's), without the installation's.
ExamOptions readTestOptions(const QString& questionsFile, bool seedAllowed);
// The same from the options file `iniFile` itself.
ExamOptions readTestOptionsFile(const QString& iniFile, bool seedAllowed);
// `teachers` under the installation's settings `settingsFile`: a key the installation holds wins.
ExamOptions withInstallation(ExamOptions teachers, const QString& settingsFile, bool seedAllowed);
// The options the installation's settings fix, whatever the test's file says.
OptionKeys installationKeys(const QString& settingsFile);
// Whether two sets of options ask the same of an attempt (seed and warnings aside).
bool sameOptions(const ExamOptions& a, const ExamOptions& b);

// One question of a plan: the record's index in the file (from 0) and, for each place on the
// window (0..4), the index of the record's answer shown there, or -1 for an empty place.
struct PlannedQuestion
{
    int record = 0;
    // Small, since an attempt over a large test keeps one for every question.
    std::array<std::int8_t, kAnswerCount> answerAt{0, 1, 2, 3, 4};
};

class AttemptPlan
{
public:
    // The plan for a test whose records are `records` (whole ones only).
    static AttemptPlan make(const std::vector<TQuestionRec>& records, const ExamOptions& options,
                            QRandomGenerator& random);

    const std::vector<PlannedQuestion>& questions() const { return m_questions; }
    int size() const { return static_cast<int>(m_questions.size()); }

    // The record as the window shows it: its filled answers in the planned places, the others
    // empty, and the right answer's place; a right-answer byte outside 1 to 5, or one naming an
    // empty answer, is kept as it is.
    static TQuestionRec shown(const TQuestionRec& original, const PlannedQuestion& q);
    // The record's own number (1..5) of the answer shown at `place` (1..5); 0 when none is there.
    static int originalAnswer(const PlannedQuestion& q, int place);

private:
    std::vector<PlannedQuestion> m_questions;
};

// The random source for attempts: the system's, or, when the options carry a seed, one generator
// per seed for the whole process, so that a test's attempts differ from each other yet repeat
// from run to run.
class PlanRandom
{
public:
    explicit PlanRandom(const ExamOptions& options);
    QRandomGenerator& get() { return *m_generator; }

private:
    QRandomGenerator* m_generator;
};

} // namespace exam
