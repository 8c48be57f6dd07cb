// Start-up in-process: the four windows created, the pictures decoded and the main window shown;
// and one press of "Вопрос" on the quiz window.

#include "questions/QuestionsFolder.h"
#include "quiz/Ans.h"
#include "results/Settings.h"
#include "runtime/Installation.h"
#include "shell/Main.h"
#include "shell/ResultsSetup.h"
#include "shell/Startup.h"
#include "shell/toolkit/Controls.h"
#include "shell/toolkit/ErrorBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

void startUp(benchmark::State& state)
{
    for (auto _ : state) {
        shell::createWindows();
        MainForm->showForm();
        if (!QTest::qWaitForWindowExposed(MainForm))
            state.SkipWithError("main window not shown");
        QCoreApplication::processEvents();
        state.PauseTiming();
        shell::destroyWindows();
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
        shell::createWindows();
        auto recording = std::make_unique<shell::ResultsSetup>(settings);
        recording->attach(AnsForm);
        recording->sendAfterFirstPaint(MainForm);
        MainForm->showForm();
        if (!QTest::qWaitForWindowExposed(MainForm))
            state.SkipWithError("main window not shown");
        QCoreApplication::processEvents();
        state.PauseTiming();
        shell::destroyWindows();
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
    TQuestionRec rec = zeroRecord();
    storeText(rec.QuestionLine1, QStringLiteral("Какой город является столицей России?"));
    for (int i = 0; i < kAnswerCount; ++i)
        storeText(rec.answer(i), QStringLiteral("Вариант ответа %1").arg(i + 1));
    rec.RightAnswer = 2;
    for (int i = 0; i < 100000; ++i)
        f.write(reinterpret_cast<const char*>(&rec), sizeof rec);
    f.close();
    shell::createWindows();
    AnsForm->showForm();
    if (!QTest::qWaitForWindowExposed(AnsForm))
        state.SkipWithError("quiz window not shown");
    for (auto _ : state) {
        AnsForm->Button1->click();
        QCoreApplication::processEvents(); // the repaint a person would see
    }
    shell::destroyWindows();
}

} // namespace

BENCHMARK(startUp)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(startUpRecording)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(pressQuestion)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    shell::configureApplication(QStringLiteral("Quiz"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
