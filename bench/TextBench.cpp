// Converting a text of 100,000 questions to records and back.

#include "questions/formats/NativeText.h"

#include <benchmark/benchmark.h>

namespace {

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

void textToRecords(benchmark::State& state)
{
    const QByteArray bytes = bigText();
    for (auto _ : state) {
        const auto result = questions::formats::parse(questions::formats::decodeText(bytes));
        if (result.records.size() != 100000 || !result.problems.empty())
            state.SkipWithError("wrong parse");
        benchmark::DoNotOptimize(result.records.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void recordsToText(benchmark::State& state)
{
    const auto records = questions::formats::parse(questions::formats::decodeText(bigText())).records;
    for (auto _ : state) {
        const QByteArray text = questions::formats::format(records);
        benchmark::DoNotOptimize(text.constData());
    }
}

} // namespace

BENCHMARK(textToRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(recordsToText)->Unit(benchmark::kMillisecond);
