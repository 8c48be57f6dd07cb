// SPDX-License-Identifier: GPL-3.0-or-later
// Converting a text of 100,000 questions to records and back, as the commands stream it; the
// Aiken export against the native one.

#include "core/questions/formats/Aiken.h"
#include "core/questions/formats/Conversion.h"
#include "core/questions/formats/NativeText.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace questions::formats;

// Input and output stay in memory, so the timings cover conversion without disk access. The
// generated text feeds the import benchmark directly and, imported once into record bytes, both
// export benchmarks. That preparation happens before each timing loop. Imported records go to a
// sink that counts them, and exported bytes to a callback that adds up their sizes.
QByteArray bigText()
{
    QString text;
    // For i = 7 the question asks 7 + 1, with A as 7 and B as 8, so the fixed key B is right in
    // each question.
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("Вопрос номер %1: сколько будет %1 + 1?\nВыберите один ответ.\n"
                               "A) %1\nB) %2\nC) ноль\nD) не знаю\nANSWER: B\n\n")
                    .arg(i)
                    .arg(i + 1);
    return text.toUtf8();
}

class Discard final : public RecordSink
{
public:
    void problem(const Problem&) override { ++problems; }
    void record(const TQuestionRec& r, qint64) override
    {
        ++records;
        // Using a field of the record keeps the compiler from dropping the conversion as unused
        // work.
        benchmark::DoNotOptimize(r.RightAnswer);
    }
    qint64 problems = 0;
    qint64 records = 0;
};

void textToRecords(benchmark::State& state)
{
    const QByteArray bytes = bigText();
    ImportOptions options;
    options.allowMany = true;
    for (auto _ : state) {
        // A fresh sink each time, so the counts below are for one import and not a running sum.
        Discard sink;
        questions::MemorySource source(bytes);
        importText(source, options, sink);
        if (sink.records != 100000 || sink.problems != 0)
            state.SkipWithError("wrong import");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Lays the imported records end to end as raw bytes, the form the exporters read; at 640 bytes
// each, 100,000 of them make 64,000,000 bytes.
QByteArray bigFile()
{
    ImportOptions options;
    options.allowMany = true;
    const auto records = importBytes(bigText(), options).records;
    QByteArray file;
    for (const TQuestionRec& r : records)
        file.append(reinterpret_cast<const char*>(&r), sizeof r);
    return file;
}

qint64 exportAs(const QByteArray& file, const QuestionFormat& format)
{
    qint64 written = 0;
    // The callback holds a reference to the total, which is therefore declared before the writer
    // and outlives it.
    questions::BlockWriter out([&written](const char*, qint64 size) { written += size; });
    questions::MemorySource source(file);
    class Ignore final : public ProblemSink
    {
        void problem(const Problem&) override {}
    } ignore;
    exportRecords(source, format, out, ignore);
    // Whatever the writer still holds must reach the callback before the total is returned.
    out.flush();
    return written;
}

void recordsToText(benchmark::State& state)
{
    const QByteArray file = bigFile();
    const NativeText native;
    for (auto _ : state)
        benchmark::DoNotOptimize(exportAs(file, native));
}

// Aiken against the native form in the same run: each iteration exports both, one after the
// other, and the ratio is the median of the pairs'.
void aikenAgainstNative(benchmark::State& state)
{
    const QByteArray file = bigFile();
    const NativeText native;
    const Aiken aiken;
    std::vector<double> ratios, nativeMs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(exportAs(file, native));
        const double n = static_cast<double>(t.nsecsElapsed());
        t.restart();
        benchmark::DoNotOptimize(exportAs(file, aiken));
        // Above 1 means Aiken was slower: 30 ms native and 45 ms Aiken give 1.5.
        ratios.push_back(static_cast<double>(t.nsecsElapsed()) / n);
        nativeMs.push_back(n / 1e6);
    }
    // The two lists are sorted separately, so the medians reported may come from different
    // iterations.
    std::sort(ratios.begin(), ratios.end());
    std::sort(nativeMs.begin(), nativeMs.end());
    state.counters["native_ms"] = nativeMs[nativeMs.size() / 2];
    state.counters["aiken_vs_native"] = ratios[ratios.size() / 2];
}

} // namespace

BENCHMARK(textToRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(recordsToText)->Unit(benchmark::kMillisecond);
// An odd count has a true middle: of 15 sorted values, index 7 has seven on either side.
BENCHMARK(aikenAgainstNative)->Unit(benchmark::kMillisecond)->Iterations(15);
