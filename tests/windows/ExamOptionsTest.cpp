// SPDX-License-Identifier: GPL-3.0-or-later
// The quiz window under exam options, over the file itself: what the pupil sees and what the
// window tells whoever keeps results.
#include "app/ResultsSetup.h"
#include "core/exam/AttemptObserver.h"
#include "core/results/LocalStore.h"
#include "core/results/Statistics.h"
#include "support/Program.h"
#include "support/Records.h"
#include "support/Settings.h"
#include "support/Ui.h"

#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <map>
#include <set>

namespace {

// What the window reported, in the order of the calls. recordNos and records grow together, so one
// index serves both, while answers grows with each reported answer.
struct Told
{
    std::vector<int> recordNos;
    std::vector<QByteArray> records;
    std::vector<std::pair<int, bool>> answers;
    std::vector<std::array<int, 3>> finished;
    QString options;
    bool timedOut = false;
};

class Listener final : public exam::AttemptObserver
{
public:
    Told told;
    bool attemptStarted(const QString&) noexcept override { return true; }
    void questionRead(int, int recordNo, QByteArrayView record) noexcept override
    {
        told.recordNos.push_back(recordNo);
        // Copies the bytes, because a view does not own what it points to and the tests compare
        // after the window has moved on.
        told.records.emplace_back(record.data(), record.size());
    }
    void questionUnreadable(int, int recordNo) noexcept override
    {
        told.recordNos.push_back(recordNo);
        told.records.emplace_back();
    }
    void questionAnswered(int answer, bool right) noexcept override
    {
        told.answers.emplace_back(answer, right);
    }
    void attemptOptions(const QString& described) noexcept override { told.options = described; }
    void attemptTimedOut() noexcept override { told.timedOut = true; }
    void attemptFinished(int asked, int right, int mark) noexcept override
    {
        // The order is asked, right, mark.
        told.finished.push_back({asked, right, mark});
    }
};

class ExamOptionsWindow : public ProgramTest
{
protected:
    TempSettings settings;
    Listener listener;

    // The base sets up first and the listener is attached to its window after that; TearDown goes
    // the other way round, so the window lets go of the listener before the base cleans up.
    void SetUp() override
    {
        ProgramTest::SetUp();
        AnsForm->setAttemptObserver(&listener);
    }
    void TearDown() override
    {
        AnsForm->setAttemptObserver(nullptr);
        ProgramTest::TearDown();
    }
    // The teacher's options beside the test, and the installation's.
    void besideTheTest(const QByteArray& ini) { folder.write(QStringLiteral("tovi.rec.exam.ini"), ini); }
    // Keys live in the "exam" group. The QSettings object is local, so its value reaches the file
    // when the function returns.
    void installation(const QString& key, const QString& value)
    {
        QSettings ini(settings.file(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("exam/") + key, value);
    }
    QWidget* w() const { return AnsForm; }
    void press(const char* name) { click(AnsForm, name); }
    // Place 1 is Button2, as Button1 moves to the next question. A place of 0, which placeOf gives
    // for a missing text, would press Button1.
    void answer(int place)
    {
        const QByteArray name = "Button" + QByteArray::number(place + 1);
        press(name.constData());
    }
    std::vector<QString> answerTexts()
    {
        std::vector<QString> v;
        for (const char* n : {"Label5", "Label6", "Label7", "Label8", "Label9"})
            v.push_back(textOf(w(), n));
        return v;
    }
    std::vector<bool> answerButtons()
    {
        std::vector<bool> v;
        for (const char* n : {"Button2", "Button3", "Button4", "Button5", "Button6"})
            v.push_back(control(w(), n)->isEnabled());
        return v;
    }
    // Places count from 1, so 0 is free to mean "not shown". The text decides, which lets a test
    // press an answer wherever the shuffle put it.
    int placeOf(const QString& text)
    {
        const std::vector<QString> texts = answerTexts();
        const auto at = std::find(texts.begin(), texts.end(), text);
        return at == texts.end() ? 0 : static_cast<int>(at - texts.begin()) + 1;
    }
    // The questions an attempt asks, by first line, answering each with place 1.
    QStringList askAll()
    {
        // Goes on until the press of Button1 brings up something other than a question heading in
        // Label11, such as the totals at the end. It starts with a press, so the first question is
        // read here as well.
        QStringList asked;
        for (;;) {
            press("Button1");
            if (!textOf(w(), "Label11").startsWith(QStringLiteral("Вопрос №")))
                return asked;
            asked << textOf(w(), "Label1");
            answer(1);
        }
    }
};

// Tests refer to these by record position: "верно" is 2nd and "дельта" 4th.
const QStringList kAnswers = {QStringLiteral("альфа"), QStringLiteral("верно"), QStringLiteral("гамма"),
                              QStringLiteral("дельта"), QStringLiteral("эпсилон")};

} // namespace

TEST_F(ExamOptionsWindow, ShuffledAnswersAreJudgedByTheTextPressed)
{
    // The right answer is the record's 2nd, "верно"; the third question has three answers, at the
    // record's places 1, 3 and 5, the right one its 5th.
    const TQuestionRec q1 = question({QStringLiteral("Первый")}, kAnswers, 2);
    const TQuestionRec q2 = question({QStringLiteral("Второй")}, kAnswers, 2);
    const TQuestionRec q3 = question(
        {QStringLiteral("Третий")},
        {QStringLiteral("раз"), QString(), QStringLiteral("два"), QString(), QStringLiteral("верно")}, 5);
    writeQuestions(bytesOf(q1) + bytesOf(q2) + bytesOf(q3));
    besideTheTest("[exam]\nshuffle=answers\nseed=11\n");
    AnsForm->showForm();

    bool moved = false;
    // First: the right text pressed, wherever it stands.
    press("Button1");
    EXPECT_EQ(textOf(w(), "Label1"), QStringLiteral("Первый")) << "the questions keep their order";
    std::vector<QString> texts = answerTexts();
    EXPECT_EQ(std::set<QString>(texts.begin(), texts.end()),
              std::set<QString>(kAnswers.begin(), kAnswers.end()));
    // A shuffle may leave one question's answers in their order by chance, so the first two
    // questions are taken together. The fixed seed makes the outcome repeatable.
    moved |= texts != std::vector<QString>(kAnswers.begin(), kAnswers.end());
    const int right1 = placeOf(QStringLiteral("верно"));
    answer(right1);
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Правильно "));
    EXPECT_EQ(control<TLabel>(w(), "Label10")->color(), clGreen);

    // Second: a wrong text pressed; the verdict names the place the right one is shown at.
    press("Button1");
    texts = answerTexts();
    moved |= texts != std::vector<QString>(kAnswers.begin(), kAnswers.end());
    const int right2 = placeOf(QStringLiteral("верно"));
    const int wrong2 = placeOf(QStringLiteral("дельта"));
    answer(wrong2);
    // The pupil sees shuffled places, so the verdict must give right2, the place on the screen;
    // the record's own number, 2, could point at a wrong text.
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Неправильно, правильный ответ: %1 ").arg(right2));
    EXPECT_EQ(control<TLabel>(w(), "Label10")->color(), clRed);

    // Third: three answers in places 1 to 3, places 4 and 5 empty and disabled.
    press("Button1");
    texts = answerTexts();
    // The gaps at the record's places 2 and 4 are closed up: the three texts fill places 1 to 3 in
    // some order, and the empty ones go last.
    EXPECT_EQ(std::set<QString>(texts.begin(), texts.begin() + 3),
              (std::set<QString>{QStringLiteral("раз"), QStringLiteral("два"), QStringLiteral("верно")}));
    EXPECT_EQ(texts[3], QString());
    EXPECT_EQ(texts[4], QString());
    EXPECT_EQ(answerButtons(), (std::vector<bool>{true, true, true, false, false}));
    const int right3 = placeOf(QStringLiteral("верно"));
    answer(right3);
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Правильно "));
    EXPECT_TRUE(moved) << "this seed moves the answers of the first two questions";

    press("Button1");
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: 3"));
    EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: 2"));

    // Results are told by the record's own numbers and bytes.
    EXPECT_EQ(listener.told.recordNos, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(listener.told.records, (std::vector<QByteArray>{bytesOf(q1), bytesOf(q2), bytesOf(q3)}));
    // The numbers are those of the record, not of the screen: "дельта" is told as 4, and the third
    // question's right answer as 5 although it was shown in one of the places 1 to 3.
    EXPECT_EQ(listener.told.answers, (std::vector<std::pair<int, bool>>{{2, true}, {4, false}, {5, true}}));
}

TEST_F(ExamOptionsWindow, ADrawOfShuffledQuestionsCountsTheNAskedAndSurvivesAReshow)
{
    writeQuestions(numberedQuestions(6, 1));
    besideTheTest("[exam]\nshuffle=questions\ndraw=9\n");
    // Overrides draw=9 above, so 4 of the 6 questions are asked. The shuffle is set just beside
    // the test and still applies, so the two sources combine key by key.
    installation(QStringLiteral("draw"), QStringLiteral("4")); // the installation's key wins
    installation(QStringLiteral("seed"), QStringLiteral("5"));
    AnsForm->showForm();

    // Two asked, the window closed and shown again: the same draw in the same order, from its start
    // as the file itself is read from its start, the counters going on.
    QStringList before;
    for (int k = 0; k < 2; ++k) {
        press("Button1");
        before << textOf(w(), "Label1");
        answer(1);
    }
    AnsForm->close();
    AnsForm->showForm();
    const QStringList again = askAll();
    ASSERT_EQ(again.size(), 4);
    EXPECT_EQ(again.mid(0, 2), before);
    EXPECT_EQ(QSet<QString>(again.begin(), again.end()).size(), 4) << "no record twice in a draw";
    // 2 asked before the close and 4 after it: the counters were not reset, since that attempt had
    // not reached its end.
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: 6"));

    // A fresh attempt asks 4 again, drawn anew; the totals and the mark count the 4.
    std::set<QStringList> draws{again};
    bool shuffled = false;
    for (int attempt = 0; attempt < 6; ++attempt) {
        // The attempt before has reached its end, so closing and showing starts a new one with
        // counters at zero: four asked and four right, because place 1 is the right answer in
        // these records.
        AnsForm->close();
        AnsForm->showForm();
        const QStringList asked = askAll();
        ASSERT_EQ(asked.size(), 4);
        EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()).size(), 4);
        EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: 4"));
        EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: 4"));
        EXPECT_EQ(textOf(w(), "Label3"), QStringLiteral("  Ваша оценка: 5"));
        QStringList sorted = asked;
        sorted.sort();
        shuffled |= sorted != asked;
        draws.insert(asked);
    }
    EXPECT_GT(draws.size(), 1u) << "each attempt draws afresh";
    EXPECT_TRUE(shuffled) << "this seed asks a draw out of the file's order";
    ASSERT_FALSE(listener.told.finished.empty());
    EXPECT_EQ(listener.told.finished.back(), (std::array<int, 3>{4, 4, 5}));
    for (int recordNo : listener.told.recordNos)
        EXPECT_TRUE(recordNo >= 1 && recordNo <= 6);
}

TEST_F(ExamOptionsWindow, StatisticsPerAnswerAreTheSameWhateverOrderThePupilSaw)
{
    // The same texts pressed over the file as it stands and under shuffle=both: the kept
    // attempts give the same figures per question and per the record's own answers.
    QByteArray file;
    for (const char* line : {"Первый", "Второй", "Третий"})
        file += bytesOf(question({QString::fromUtf8(line)}, kAnswers, 2));
    writeQuestions(file);
    const std::map<QString, QString> pressed = {{QStringLiteral("Первый"), QStringLiteral("верно")},
                                                {QStringLiteral("Второй"), QStringLiteral("дельта")},
                                                {QStringLiteral("Третий"), QStringLiteral("альфа")}};
    // One whole attempt under the given options, recorded in a store of its own: the temporary
    // folder is new for each run, so the two sets of figures cannot mix.
    auto run = [&](const QByteArray& options) {
        besideTheTest(options);
        QTemporaryDir data;
        results::Settings s;
        s.store = results::StoreKind::Sqlite;
        s.localFile = data.filePath(QStringLiteral("velt/results.sqlite"));
        auto recording = std::make_unique<app::ResultsSetup>(s);
        recording->attach(AnsForm);
        AnsForm->showForm();
        for (int k = 0; k < 3; ++k) {
            press("Button1");
            // Looks up the text for the question on the screen, because under shuffle=both neither
            // the question's turn nor the answer's place is known. at() throws on an unexpected
            // question.
            answer(placeOf(pressed.at(textOf(w(), "Label1"))));
        }
        press("Button1");
        AnsForm->close();
        recording.reset();
        std::map<QString, std::pair<std::array<int, 6>, int>> byQuestion;
        // Keyed by the record's hash, which does not depend on the order of asking, so the two
        // maps can be compared directly.
        for (const results::QuestionStats& q :
             results::summarise(results::LocalStore(s.localFile).kept()).questions)
            byQuestion[q.recordHash] = {q.choices, q.right};
        return byQuestion;
    };
    const auto plain = run("[exam]\nshuffle=off\n");
    const auto shuffled = run("[exam]\nshuffle=both\nseed=17\n");
    // Guards the comparison: two empty maps would be equal too.
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(shuffled, plain);
    const QString second = results::recordHash(QByteArrayView(file).sliced(kRecordSize, kRecordSize));
    // The index is the answer's number in the record: one press of the 4th answer puts the 1 at
    // index 4.
    EXPECT_EQ(plain.at(second).first, (std::array<int, 6>{0, 0, 0, 0, 1, 0})) << "\"дельта\", the 4th";
}

TEST_F(ExamOptionsWindow, TheTimeLimitShowsWhatIsLeftWarnsOnceAndEndsWithTheUnansweredCountedWrong)
{
    writeQuestions(numberedQuestions(6, 1));
    besideTheTest("[exam]\ndraw=4\ntime=2\nseed=3\n");
    // Time moves by advance() and tick() makes the window look at it, so the two minutes pass
    // without waiting.
    exam::ManualClock clock;
    AnsForm->setClock(&clock);
    AnsForm->showForm();
    EXPECT_EQ(w()->windowTitle(), QStringLiteral("Answers")) << "no clock before the attempt";
    // Counts visible boxes only, so a warning that was closed but is still a child of the window
    // does not count.
    auto warnings = [&] {
        int shown = 0;
        for (QMessageBox* box : w()->findChildren<QMessageBox*>(QStringLiteral("TimeWarning")))
            shown += box->isVisible() ? 1 : 0;
        return shown;
    };

    press("Button1");
    EXPECT_EQ(w()->windowTitle(), QStringLiteral("Answers — осталось 2:00"));
    answer(1);
    press("Button1");
    // 120 - 59 = 61 seconds left, shown as 1:01, one second short of the warning.
    clock.advance(59'000);
    AnsForm->tick();
    EXPECT_EQ(w()->windowTitle(), QStringLiteral("Answers — осталось 1:01"));
    EXPECT_EQ(warnings(), 0);

    clock.advance(1'000);
    AnsForm->tick();
    ASSERT_EQ(warnings(), 1);
    QMessageBox* box = w()->findChild<QMessageBox*>(QStringLiteral("TimeWarning"));
    EXPECT_EQ(box->text(), QStringLiteral("Осталась одна минута."));
    EXPECT_FALSE(box->isModal());
    answer(1); // the warning keeps no answer from the window
    EXPECT_EQ(textOf(w(), "Label10"), QStringLiteral(" Правильно "));
    box->close();
    press("Button1"); // the third question, left unanswered
    // 59 + 1 + 59 = 119 seconds gone and one left. The box has been closed, so a second warning
    // would show here.
    clock.advance(59'000);
    AnsForm->tick();
    EXPECT_EQ(warnings(), 0) << "warned once";
    EXPECT_EQ(w()->windowTitle(), QStringLiteral("Answers — осталось 0:01"));

    // At the limit: the end step, the shown question and the one never shown asked and wrong.
    clock.advance(1'000);
    AnsForm->tick();
    // Two were answered, the third was shown unanswered and the fourth was not reached; all four
    // count, two as right, which gives the mark 2.
    EXPECT_EQ(textOf(w(), "Label11"), QStringLiteral("Всего вопросов: 4"));
    EXPECT_EQ(textOf(w(), "Label12"), QStringLiteral("Правильных ответов: 2"));
    EXPECT_EQ(textOf(w(), "Label2"), QStringLiteral("Время вышло."));
    EXPECT_EQ(textOf(w(), "Label3"), QStringLiteral("  Ваша оценка: 2"));
    EXPECT_FALSE(control(w(), "Button1")->isEnabled());
    EXPECT_EQ(w()->windowTitle(), QStringLiteral("Answers"));
    EXPECT_EQ(listener.told.finished, (std::vector<std::array<int, 3>>{{4, 2, 2}}));
    // The question not reached is reported to the listener as well, each record once.
    EXPECT_EQ(listener.told.recordNos.size(), 4u) << "every question of the attempt has its row";
    EXPECT_EQ(std::set<int>(listener.told.recordNos.begin(), listener.told.recordNos.end()).size(), 4u);
    EXPECT_TRUE(listener.told.timedOut);
    // The description names the draw and the time but leaves out the seed.
    EXPECT_EQ(listener.told.options, QStringLiteral("draw=4 time=2"));
}
