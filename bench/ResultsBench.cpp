// SPDX-License-Identifier: GPL-3.0-or-later
// Results: the end step's recording of a 50-question attempt into SQLite (what the pupil waits
// for after the last press), and the teacher's report over 10,000 attempts of 50 questions,
// from memory and from the database.

#include "core/results/LocalStore.h"
#include "core/results/Recorder.h"
#include "core/results/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Measures how long recording and reporting results take, on made-up attempts of this many
// questions. Two benchmarks time the end of an attempt, one with the database already open and one
// with a fresh database each time; three time reading many attempts back or turning them into a
// report. Test data is built outside the timed part, either before the loop or with the clock
// paused. The two that read from a database share one file, which whichever runs first creates.
constexpr int kQuestions = 50;

// Builds a 640-byte record: the first byte is the length of the text, the text follows, and the
// last byte is the right answer, from 1 to 5. For k = 7 the length is 17 and the answer 3.
// manyAttempts uses the same formula for the right answer, so the two agree.
QByteArray record(int k)
{
    QByteArray bytes(640, '\0');
    const QByteArray line = "Question number " + QByteArray::number(k);
    bytes[0] = static_cast<char>(line.size());
    // Replaces as many bytes as it inserts, so the size stays 640 and index 639 remains valid.
    bytes.replace(1, line.size(), line);
    bytes[639] = static_cast<char>(1 + k % 5);
    return bytes;
}

// The folder for the databases: on disk (the build folder), so syncing costs what it costs.
QString benchFolder()
{
    // This is the working directory, so where the program is started decides which disk is
    // measured.
    return QDir::currentPath();
}

void recordEndStep(benchmark::State& state)
{
    // Declared before the recorder, so the folder is removed after the recorder is gone.
    QTemporaryDir dir(benchFolder() + QStringLiteral("/results-bench-XXXXXX"));
    results::Settings s;
    s.localFile = dir.filePath(QStringLiteral("results.sqlite"));
    results::Recorder recorder(s, {QStringLiteral("pupil"), QStringLiteral("Ученик"), QStringLiteral("pc")});
    std::vector<QByteArray> records;
    for (int k = 1; k <= kQuestions; ++k)
        records.push_back(record(k));
    // The first end step opens the database; it is not what is measured here.
    recorder.attemptStarted(QStringLiteral("/q/tovi.rec"));
    recorder.attemptFinished(0, 0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        recorder.attemptStarted(QStringLiteral("/q/tovi.rec"));
        for (int k = 1; k <= kQuestions; ++k) {
            recorder.questionRead(k, k, records[static_cast<size_t>(k - 1)]);
            recorder.questionAnswered(1, k % 3 != 0);
        }
        state.ResumeTiming();
        recorder.attemptFinished(kQuestions, 33, 3);
    }
    // Failures are counted by the recorder, so they are looked up after the loop; a run with any
    // is marked as an error instead of giving a time.
    if (recorder.failures() != 0)
        state.SkipWithError("recording failed");
}

// Unlike recordEndStep, each round has a new folder and recorder, so the timed end step includes
// creating the database.
void openAndRecordFirst(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the folder can be deleted while the clock is stopped.
        auto dir = std::make_unique<QTemporaryDir>(benchFolder() + QStringLiteral("/results-bench-XXXXXX"));
        results::Settings s;
        s.localFile = dir->filePath(QStringLiteral("results.sqlite"));
        results::Recorder recorder(s, {});
        recorder.attemptStarted(QStringLiteral("/q/tovi.rec"));
        for (int k = 1; k <= kQuestions; ++k) {
            recorder.questionRead(k, k, record(k));
            recorder.questionAnswered(1, true);
        }
        state.ResumeTiming();
        recorder.attemptFinished(kQuestions, kQuestions, 5);
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
}

std::vector<results::Attempt> manyAttempts(int count)
{
    // A fixed seed gives the same abilities and answers in each run; the attempts' ids still
    // differ.
    std::mt19937 random(7);
    std::vector<results::Attempt> attempts;
    attempts.reserve(static_cast<size_t>(count));
    // Computed once per question, since the attempts all ask the same ones.
    std::vector<QString> hashes, lines;
    for (int k = 1; k <= kQuestions; ++k) {
        hashes.push_back(results::recordHash(record(k)));
        lines.push_back(QStringLiteral("Question number %1").arg(k));
    }
    const QDateTime start(QDate(2024, 9, 2), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        results::Attempt a;
        a.id = QUuid::createUuid();
        a.login = QStringLiteral("pupil%1").arg(i % 300);
        a.fullName = QStringLiteral("Ученик номер %1").arg(i % 300);
        a.host = QStringLiteral("room12-pc%1").arg(i % 25);
        a.started = start.addSecs(i * 60);
        a.ended = a.started.addSecs(900);
        a.questionsFolder = QStringLiteral("/srv/tests/history");
        a.finished = true;
        const int ability = static_cast<int>(random() % 100);
        for (int k = 1; k <= kQuestions; ++k) {
            results::AskedQuestion q;
            q.seq = q.recordNo = k;
            q.recordHash = hashes[static_cast<size_t>(k - 1)];
            q.firstLine = lines[static_cast<size_t>(k - 1)];
            q.rightAnswer = 1 + k % 5;
            // The chance of a right answer in percent shifts with the question and wraps at 100:
            // ability 80 gives 90 for question 10, but 10 for question 30.
            q.right = static_cast<int>(random() % 100) < (ability + k) % 100;
            q.answer = q.right ? q.rightAnswer : 1 + static_cast<int>(random() % 5);
            // A random pick may hit the right answer after all, so the flag is set again from the
            // answer. For question 7 the right one is 3, and a draw of 2 gives 1 + 2 = 3.
            q.right = q.answer == q.rightAnswer;
            a.right += q.right;
            a.questions.push_back(q);
        }
        a.asked = kQuestions;
        // Five times the share of right answers, rounded to the nearest whole and never below 2:
        // 33 right give 190 / 50 = 3, 45 give 5, and 10 give 1, raised to 2.
        a.mark = std::max(2, (5 * a.right + kQuestions / 2) / kQuestions);
        // Taken from the questions, so it has to come after they are all added.
        a.fingerprint = results::sequenceHash(a.questions);
        attempts.push_back(std::move(a));
    }
    return attempts;
}

void reportFromMemory(benchmark::State& state)
{
    const std::vector<results::Attempt> attempts = manyAttempts(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray page = results::htmlReport(attempts, {QStringLiteral("bench"), QString(), {}});
        bytes = static_cast<size_t>(page.size());
        benchmark::DoNotOptimize(page.constData());
    }
    state.counters["page_MB"] = static_cast<double>(bytes) / 1e6;
}

// A database of that many attempts, made once for the run.
QString databaseOf(int count)
{
    // Static, so the folder lasts until the program exits and later benchmarks find the files in
    // it.
    static QTemporaryDir dir(benchFolder() + QStringLiteral("/results-bench-XXXXXX"));
    // Setting KEEPDB to anything but an empty string leaves the folder in place afterwards.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEPDB"));
    const QString file = dir.filePath(QStringLiteral("results-%1.sqlite").arg(count));
    // The count is part of the name, so each size gets its own database.
    if (!QFile::exists(file)) {
        results::LocalStore store(file);
        for (const results::Attempt& a : manyAttempts(count))
            store.keep(a);
    }
    return file;
}

void loadFromDatabase(benchmark::State& state)
{
    const QString file = databaseOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Made inside the loop, so opening the store is part of the time.
        results::LocalStore store(file);
        benchmark::DoNotOptimize(store.kept().size());
    }
}

void reportFromDatabase(benchmark::State& state)
{
    const QString file = databaseOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        results::LocalStore store(file);
        // Covers loading and page making together; reportFromMemory gives the share of the page
        // alone.
        const QByteArray page = results::htmlReport(store.kept(), {QStringLiteral("bench"), QString(), {}});
        benchmark::DoNotOptimize(page.constData());
    }
}

} // namespace

// A fixed number of iterations replaces the library's own search for one, which goes by measured
// time and would not see the paused set-up.
BENCHMARK(recordEndStep)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(openAndRecordFirst)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(reportFromMemory)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(loadFromDatabase)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(reportFromDatabase)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own options, such as --benchmark_filter, out of the arguments before the
    // benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
