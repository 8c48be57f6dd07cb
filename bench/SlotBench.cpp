// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a questions file of 100,000 records through a slot the way the quiz does: the end test,
// then one read, per record. bench/syscalls.sh counts the system requests this makes.

#include "core/questions/QuestionSlot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 100000;

void writeFixture()
{
    QFile f(QStringLiteral("tovi.rec"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the fixture");
    const QByteArray rec(kRecordSize, 'q');
    for (int i = 0; i < kRecords; ++i)
        f.write(rec);
}

void readWholeFile(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    writeFixture();
    for (auto _ : state) {
        QuestionSlot slot;
        slot.AttachName(QStringLiteral("tovi.rec"));
        slot.OpenExisting();
        TQuestionRec rec;
        int n = 0;
        while (!slot.AtEnd()) {
            slot.ReadNext(rec);
            ++n;
        }
        slot.CloseSlot();
        benchmark::DoNotOptimize(rec);
        if (n != kRecords)
            state.SkipWithError("wrong record count");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

BENCHMARK(readWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
