// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exam/ExamPlan.h"

#include "core/runtime/LayeredSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <map>
#include <numeric>

namespace exam {
namespace {

// Fisher-Yates over the random source; std::shuffle would need a URBG adaptor for nothing more.
template <typename T> void shuffled(std::vector<T>& v, QRandomGenerator& random)
{
    // Position i - 1 gets a pick from 0..i - 1 and is then settled. Stopping at 1 keeps the
    // unsigned index from wrapping on an empty vector, and a vector of one takes nothing from
    // `random`.
    for (size_t i = v.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(random.bounded(static_cast<quint64>(i)));
        std::swap(v[i - 1], v[j]);
    }
}

// Each branch sets both flags, since `out` may already hold the choice of a file read earlier:
// "questions" laid over "both" must also turn the answers' shuffling off.
void readShuffle(const QString& value, ExamOptions& out)
{
    const QString v = value.trimmed().toLower();
    if (v == u"off" || v.isEmpty()) {
        out.shuffleQuestions = out.shuffleAnswers = false;
    } else if (v == u"questions") {
        out.shuffleQuestions = true;
        out.shuffleAnswers = false;
    } else if (v == u"answers") {
        out.shuffleQuestions = false;
        out.shuffleAnswers = true;
    } else if (v == u"both") {
        out.shuffleQuestions = out.shuffleAnswers = true;
    } else {
        out.warnings << QCoreApplication::translate(
                            "ExamOptions", "exam/shuffle=%1 — не off, не questions, не answers и не both; "
                                           "ничего не перемешивается")
                            .arg(value);
        out.shuffleQuestions = out.shuffleAnswers = false;
    }
}

// Lays one file over `out`. A key the file lacks leaves its option alone, which is what lets
// callers stack files by calling this in turn. The result tells which keys are present, even when
// their values are refused. A missing file changes nothing.
OptionKeys readFrom(const QString& iniFile, ExamOptions& out, bool seedAllowed)
{
    OptionKeys keys;
    if (!QFileInfo::exists(iniFile))
        return keys;
    QSettings ini(iniFile, QSettings::IniFormat);
    const QString shuffle = QStringLiteral("exam/shuffle");
    keys.shuffle = ini.contains(shuffle);
    if (keys.shuffle)
        readShuffle(ini.value(shuffle).toString(), out);
    const QString draw = QStringLiteral("exam/draw");
    keys.draw = ini.contains(draw);
    if (keys.draw) {
        const QString text = ini.value(draw).toString().trimmed();
        bool ok = false;
        const int n = text.toInt(&ok);
        // Empty text fails toInt, so a bare "draw=" is warned about, unlike a bare "shuffle=",
        // which quietly means off.
        if (ok && n >= 0 && n <= 65535) {
            out.draw = n;
        } else {
            // A refused value still replaces what an earlier file set: "draw=abc" over a draw of
            // 10 gives 0, not 10.
            out.draw = 0;
            out.warnings << QCoreApplication::translate("ExamOptions",
                                                        "exam/draw=%1 — не число от 0 до 65535; задаются "
                                                        "все вопросы")
                                .arg(text);
        }
    }
    const QString time = QStringLiteral("exam/time");
    keys.time = ini.contains(time);
    if (keys.time) {
        const QString text = ini.value(time).toString().trimmed();
        bool ok = false;
        const int minutes = text.toInt(&ok);
        if (ok && minutes >= 0 && minutes <= kMaxTimeMinutes) {
            out.timeMinutes = minutes;
        } else {
            out.timeMinutes = 0;
            out.warnings << QCoreApplication::translate("ExamOptions",
                                                        "exam/time=%1 — не число минут от 0 до %2; время "
                                                        "не ограничено")
                                .arg(text)
                                .arg(kMaxTimeMinutes);
        }
    }
    const QString seed = QStringLiteral("exam/seed");
    // The seed is not reported in `keys`, and one that doesn't parse is passed over without a
    // warning, leaving any earlier seed in force.
    if (seedAllowed && ini.contains(seed)) {
        bool ok = false;
        const quint64 s = ini.value(seed).toString().trimmed().toULongLong(&ok);
        if (ok)
            out.seed = s;
    }
    return keys;
}

} // namespace

QString optionsFileOf(const QString& questionsFile)
{
    return questionsFile + QStringLiteral(".exam.ini");
}

QString ExamOptions::described() const
{
    QStringList on;
    if (shuffleQuestions || shuffleAnswers)
        on << QStringLiteral("shuffle=%1")
                  .arg(shuffleQuestions && shuffleAnswers ? QStringLiteral("both")
                       : shuffleQuestions                 ? QStringLiteral("questions")
                                                          : QStringLiteral("answers"));
    if (draw > 0)
        on << QStringLiteral("draw=%1").arg(draw);
    if (timeMinutes > 0)
        on << QStringLiteral("time=%1").arg(timeMinutes);
    return on.join(u' ');
}

ExamOptions readExamOptions(const QString& questionsFile, const QString& settingsFile, bool seedAllowed)
{
    return withInstallation(readTestOptions(questionsFile, seedAllowed), settingsFile, seedAllowed);
}

ExamOptions readTestOptions(const QString& questionsFile, bool seedAllowed)
{
    return readTestOptionsFile(optionsFileOf(questionsFile), seedAllowed);
}

ExamOptions readTestOptionsFile(const QString& iniFile, bool seedAllowed)
{
    ExamOptions out;
    readFrom(iniFile, out, seedAllowed);
    return out;
}

ExamOptions withInstallation(ExamOptions teachers, const QString& settingsFile, bool seedAllowed)
{
    // The installation's keys win, its drop-ins' over its main file's.
    for (const QString& layer : runtime::settingsLayers(settingsFile))
        readFrom(layer, teachers, seedAllowed);
    return teachers;
}

OptionKeys installationKeys(const QString& settingsFile)
{
    OptionKeys keys;
    for (const QString& layer : runtime::settingsLayers(settingsFile)) {
        // Only the presence of keys matters here, so the values and warnings go to a throwaway. A
        // key with a bad value still counts as fixed, because withInstallation lets it reset the
        // option too.
        ExamOptions ignored;
        const OptionKeys here = readFrom(layer, ignored, false);
        keys.shuffle |= here.shuffle;
        keys.draw |= here.draw;
        keys.time |= here.time;
    }
    return keys;
}

bool sameOptions(const ExamOptions& a, const ExamOptions& b)
{
    return a.shuffleQuestions == b.shuffleQuestions && a.shuffleAnswers == b.shuffleAnswers &&
           a.draw == b.draw && a.timeMinutes == b.timeMinutes;
}

// Random numbers are taken in a set order: first for the questions, then for each planned
// question's answers in turn. With a seeded generator, changing that order or adding a draw
// changes the plans a seed gives.
AttemptPlan AttemptPlan::make(const std::vector<TQuestionRec>& records, const ExamOptions& options,
                              QRandomGenerator& random)
{
    std::vector<int> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    const size_t count =
        options.draw > 0 ? std::min(order.size(), static_cast<size_t>(options.draw)) : order.size();
    // A draw at least as large as the test skips this branch: draw=10 over 4 records asks all 4,
    // in file order unless shuffled.
    if (count < order.size()) {
        // A draw without repeats: the first `count` of a shuffled order, put back in the file's
        // order unless the questions are shuffled as well.
        shuffled(order, random);
        // Cut before sorting; sorting first would always keep the file's first records. With 5
        // records and draw=2, a shuffled 3,0,4,1,2 is cut to 3,0 and sorted to 0,3.
        order.resize(count);
        if (!options.shuffleQuestions)
            std::sort(order.begin(), order.end());
    } else if (options.shuffleQuestions) {
        shuffled(order, random);
    }

    AttemptPlan plan;
    plan.m_questions.reserve(order.size());
    for (int record : order) {
        PlannedQuestion q;
        q.record = record;
        // When off, `answerAt` stays 0..4 and an empty answer keeps its place. When on, filled
        // answers close up at the front: 0, 2 and 3 filled may become {3, 0, 2, -1, -1}.
        if (options.shuffleAnswers) {
            std::vector<int> filled;
            for (int i = 0; i < kAnswerCount; ++i)
                if (records[static_cast<size_t>(record)].answer(i).length != 0)
                    filled.push_back(i);
            shuffled(filled, random);
            // Clears the default 0..4 first, or the places past the filled answers would keep
            // their old indices.
            q.answerAt.fill(-1);
            std::transform(filled.begin(), filled.end(), q.answerAt.begin(),
                           [](int i) { return static_cast<std::int8_t>(i); });
        }
        plan.m_questions.push_back(q);
    }
    return plan;
}

TQuestionRec AttemptPlan::shown(const TQuestionRec& original, const PlannedQuestion& q)
{
    TQuestionRec out = original;
    Text70 empty{};
    for (int place = 0; place < kAnswerCount; ++place) {
        const int from = q.answerAt[static_cast<size_t>(place)];
        out.answer(place) = from >= 0 ? original.answer(from) : empty;
    }
    const int right = original.RightAnswer;
    // Without this check a byte of 0 would search for -1 and match an empty place. With {3, 0, 2,
    // -1, -1}, a right answer of 4 is sought as 3, found at index 0, and becomes 1.
    if (right >= 1 && right <= kAnswerCount) {
        const auto at = std::find(q.answerAt.begin(), q.answerAt.end(), right - 1);
        if (at != q.answerAt.end())
            out.RightAnswer = static_cast<std::uint8_t>(at - q.answerAt.begin() + 1);
    }
    return out;
}

// Undoes the placing done by `make`: under {3, 0, 2, -1, -1}, place 1 gives 4 and place 4 gives 0.
int AttemptPlan::originalAnswer(const PlannedQuestion& q, int place)
{
    if (place < 1 || place > kAnswerCount)
        return 0;
    const int from = q.answerAt[static_cast<size_t>(place - 1)];
    return from >= 0 ? from + 1 : 0;
}

PlanRandom::PlanRandom(const ExamOptions& options) : m_generator(QRandomGenerator::system())
{
    if (!options.seed)
        return;
    // Lives as long as the process, so a second PlanRandom with the same seed continues the
    // sequence instead of restarting it. A map's elements stay put when others are added, which
    // keeps `m_generator` valid.
    static std::map<quint64, QRandomGenerator> seeded;
    auto it = seeded.find(*options.seed);
    if (it == seeded.end()) {
        // Both halves of the seed go in, low word first, so seeds 1 and 4294967297 start
        // differently: {1, 0} and {1, 1}.
        const quint32 words[2] = {static_cast<quint32>(*options.seed),
                                  static_cast<quint32>(*options.seed >> 32)};
        it = seeded.emplace(*options.seed, QRandomGenerator(words)).first;
    }
    m_generator = &it->second;
}

} // namespace exam
