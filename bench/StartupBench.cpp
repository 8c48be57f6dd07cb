// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up in-process: the four windows created, the pictures decoded and the main window shown;
// and one press of "Вопрос" on the quiz window.

#include "app/ResultsSetup.h"
#include "app/Startup.h"
#include "core/questions/QuestionsFolder.h"
#include "core/results/Settings.h"
#include "core/runtime/Installation.h"
#include "toolkit/ErrorBox.h"
#include "toolkit/Resources.h"
#include "windows/main/Main.h"
#include "windows/quiz/Ans.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

void startUp(benchmark::State& state)
{
    for (auto _ : state) {
        app::createWindows();
        MainForm->showForm();
        if (!QTest::qWaitForWindowExposed(MainForm))
            state.SkipWithError("main window not shown");
        QCoreApplication::processEvents();
        state.PauseTiming();
        app::destroyWindows();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The same with results recording set up as start-up does it (the local store, opened only at
// the first attempt's end).
void startUpRecording(benchmark::State& state)
{
    QTemporaryDir data;
    results::Settings settings = results::readSettings(runtime::installationSettingsPath());
    settings.store = results::StoreKind::Sqlite;
    settings.localFile = data.filePath(QStringLiteral("results.sqlite"));
    for (auto _ : state) {
        app::createWindows();
        auto recording = std::make_unique<app::ResultsSetup>(settings);
        recording->attach(AnsForm);
        recording->sendAfterFirstPaint(MainForm);
        MainForm->showForm();
        if (!QTest::qWaitForWindowExposed(MainForm))
            state.SkipWithError("main window not shown");
        QCoreApplication::processEvents();
        state.PauseTiming();
        app::destroyWindows();
        recording.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void pressQuestion(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QFile f(QStringLiteral("tovi.rec"));
    f.open(QIODevice::WriteOnly);
    // Every question differs from the one before, as in a real quiz: each press changes the texts.
    for (int i = 0; i < 100000; ++i) {
        TQuestionRec rec = zeroRecord();
        storeText(rec.QuestionLine1,
                  QStringLiteral("Вопрос %1: какой город является столицей России?").arg(i));
        storeText(rec.QuestionLine2, QStringLiteral("Выберите один ответ из предложенных ниже."));
        for (int k = 0; k < kAnswerCount; ++k)
            storeText(rec.answer(k), QStringLiteral("Вариант ответа %1.%2").arg(i).arg(k + 1));
        rec.RightAnswer = 2;
        f.write(reinterpret_cast<const char*>(&rec), sizeof rec);
    }
    f.close();
    app::createWindows();
    AnsForm->showForm();
    if (!QTest::qWaitForWindowExposed(AnsForm))
        state.SkipWithError("quiz window not shown");
    // Marks in a system-call trace where the presses begin and end (bench/syscalls.sh).
    ::access("pressQuestion-begin", F_OK);
    for (auto _ : state) {
        AnsForm->Button1->click();
        QCoreApplication::processEvents(); // the repaint a person would see
    }
    ::access("pressQuestion-end", F_OK);
    app::destroyWindows();
}

} // namespace

BENCHMARK(startUp)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(startUpRecording)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(pressQuestion)->Unit(benchmark::kMicrosecond);
// A known number of presses, for counting their system requests.
BENCHMARK(pressQuestion)->Unit(benchmark::kMicrosecond)->Iterations(1000);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app::configureApplication(QStringLiteral("Quiz"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
