// SPDX-License-Identifier: GPL-3.0-or-later
// Converting a text of 100,000 questions to records and back, as the commands stream it.

#include "core/questions/formats/Conversion.h"
#include "core/questions/formats/NativeText.h"

#include <benchmark/benchmark.h>

namespace {

using namespace questions::formats;

QByteArray bigText()
{
    QString text;
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("Вопрос номер %1: сколько будет %1 + 1?\nВыберите один ответ.\n"
                               "A) %1\nB) %2\nC) ноль\nD) не знаю\nANSWER: B\n\n")
                    .arg(i)
                    .arg(i + 1);
    return text.toUtf8();
}

class Discard final : public ImportSink
{
public:
    void problem(const Problem&) override { ++problems; }
    void record(const TQuestionRec& r) override
    {
        ++records;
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
        Discard sink;
        questions::MemorySource source(bytes);
        importText(source, options, sink);
        if (sink.records != 100000 || sink.problems != 0)
            state.SkipWithError("wrong import");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void recordsToText(benchmark::State& state)
{
    ImportOptions options;
    options.allowMany = true;
    const auto records = importBytes(bigText(), options).records;
    QByteArray file;
    for (const TQuestionRec& r : records)
        file.append(reinterpret_cast<const char*>(&r), sizeof r);
    const NativeText native;
    for (auto _ : state) {
        qint64 written = 0;
        questions::BlockWriter out([&written](const char*, qint64 size) { written += size; });
        questions::MemorySource source(file);
        class Ignore final : public ProblemSink
        {
            void problem(const Problem&) override {}
        } ignore;
        exportRecords(source, native, out, ignore);
        out.flush();
        benchmark::DoNotOptimize(written);
    }
}

} // namespace

BENCHMARK(textToRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(recordsToText)->Unit(benchmark::kMillisecond);
