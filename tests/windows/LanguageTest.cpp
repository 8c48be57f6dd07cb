// SPDX-License-Identifier: GPL-3.0-or-later
// The language a person sees: the teacher's workspace in the one the locale asks for (English
// under an English locale, Russian under any other) with its numbers written as its words are,
// the quiz's four windows word for word the same in every locale. CTest runs these under
// LANG=en_US.UTF-8 and LANG=ru_RU.UTF-8 as well.

#include "core/runtime/Language.h"
#include "core/results/LocalStore.h"
#include "support/Attempts.h"
#include "support/Modal.h"
#include "support/Program.h"
#include "support/Records.h"
#include "support/Ui.h"
#include "windows/teacher/BackupsDialog.h"
#include "windows/teacher/ResultsPage.h"
#include "windows/teacher/TeacherWindow.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

// What the environment asks for, read as the C library reads it, not as the program does.
bool englishAsked()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value.startsWith("en");
    }
    return false;
}

struct Shown
{
    const char* objectName;
    QString (*read)(QWidget*);
    const char* russian;
    const char* english;
};

QString title(QWidget* w)
{
    return w->windowTitle();
}
QString text(QWidget* w)
{
    return w->property("text").toString();
}
QString firstCell(QWidget* w)
{
    auto* table = qobject_cast<QTableWidget*>(w);
    return table && table->item(0, 0) ? table->item(0, 0)->text() : QString();
}
QString questionHeader(QWidget* w)
{
    auto* view = qobject_cast<QTableView*>(w);
    return view ? view->model()->headerData(1, Qt::Horizontal).toString() : QString();
}

// The summary's line of the marks' figures.
QString meanLine(QWidget* w)
{
    return text(w).split(u'\n').value(1);
}

QString menuTitle(QWidget* w)
{
    auto* menu = qobject_cast<QMenu*>(w);
    return menu ? menu->title() : QString();
}
QString secondTab(QWidget* w)
{
    auto* tabs = qobject_cast<QTabWidget*>(w);
    return tabs ? tabs->tabText(1) : QString();
}
// The last entry of the field's own menu, as a right click opens it, without its shortcut.
QString selectAll(QWidget* w)
{
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit)
        return {};
    const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    return menu->actions().isEmpty() ? QString() : menu->actions().last()->text().section(u'\t', 0, 0);
}

void expectShown(QWidget* window, std::initializer_list<Shown> table)
{
    const bool english = englishAsked();
    for (const Shown& s : table) {
        QWidget* w = window->objectName() == QLatin1StringView(s.objectName)
                         ? window
                         : window->findChild<QWidget*>(QString::fromLatin1(s.objectName));
        ASSERT_NE(w, nullptr) << s.objectName;
        EXPECT_EQ(s.read(w), QString::fromUtf8(english ? s.english : s.russian)) << s.objectName;
    }
}

class WorkspaceLanguage : public ::testing::Test
{
protected:
    TempFolder folder;
    // As quiz-teacher installs them.
    runtime::Translations language{runtime::Translations::QtTexts::Load};

    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.file(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.file(QStringLiteral("data"))));
    }
};

// Every text a person reads in a window and its controls, by object name.
QMap<QString, QString> textsOf(QWidget* window)
{
    QMap<QString, QString> texts;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        const QString name = w->objectName();
        if (w->isWindow())
            texts[name + QStringLiteral(" title")] = w->windowTitle();
        // Labels, buttons and fields of both toolkits hold what they show in "text".
        if (const QVariant shown = w->property("text"); shown.isValid())
            texts[name] = shown.toString();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            texts[name] = g->title();
        if (!w->toolTip().isEmpty())
            texts[name + QStringLiteral(" tip")] = w->toolTip();
    }
    return texts;
}

class QuizLanguage : public ProgramTest
{
protected:
    // The four windows as a pupil and a teacher meet them: a quiz to its mark, the password
    // dialog, the editor, and the error box of a quiz without its file.
    QMap<QString, QString> playedThrough()
    {
        QMap<QString, QString> texts;
        const auto keep = [&texts](const char* window, QWidget* w) {
            const QMap<QString, QString> these = textsOf(w);
            for (auto it = these.begin(); it != these.end(); ++it)
                texts[QLatin1StringView(window) + u'/' + it.key()] = it.value();
        };
        BoxCatcher boxes;
        writeQuestions(numberedQuestions(2, 1));
        MainForm->showForm();
        keep("main", MainForm);
        AnsForm->showForm();
        keep("quiz", AnsForm);
        click(AnsForm, "Button1");
        click(AnsForm, "Button2");
        keep("quiz, right", AnsForm);
        click(AnsForm, "Button1");
        click(AnsForm, "Button3");
        keep("quiz, wrong", AnsForm);
        click(AnsForm, "Button1");
        keep("quiz, mark", AnsForm);
        closeByUser(AnsForm);
        PassDlg->showForm();
        keep("password", PassDlg);
        closeByUser(PassDlg);
        DataForm->showForm();
        keep("editor", DataForm);
        closeByUser(DataForm);
        // A quiz without its file: the error box.
        QFile::remove(folder.file(QStringLiteral("tovi.rec")));
        AnsForm->showForm();
        closeByUser(AnsForm);
        EXPECT_GE(boxes.count(), 1);
        for (const SeenBox& b : boxes.boxes())
            texts[QStringLiteral("box %1").arg(texts.size())] =
                b.caption + u'|' + b.text + u'|' + b.informative;
        return texts;
    }
};

} // namespace

TEST_F(WorkspaceLanguage, ShowsTheLocalesLanguage)
{
    EXPECT_EQ(language.language(), englishAsked() ? QLocale::English : QLocale::Russian);
    {
        teacher::BackupsDialog backups(folder.file(QStringLiteral("tovi.rec")));
        expectShown(&backups, {{"backupsDialog", title, "Копии теста", "Copies of the test"},
                               {"restoreBackup", text, "&Вернуть эту копию", "&Bring this copy back"},
                               {"closeBackups", text, "Закрыть", "Close"},
                               {"backups", firstCell, "Копий пока нет: их оставляет каждое сохранение.",
                                "No copies yet: every save leaves one."}});
    }
    {
        // Two finished attempts, marked 4 and 3: figures with decimals, written as the words
        // around them are (the report stays Russian in every locale).
        const QString database = folder.file(QStringLiteral("results.sqlite"));
        {
            results::LocalStore store(database);
            for (const int mark : {4, 3}) {
                results::Attempt a = attemptWith({1, 1, 2}, {}, mark);
                a.mark = mark;
                store.keep(a);
            }
        }
        teacher::ResultsPage page(folder.file(QStringLiteral("none.ini")), database);
        page.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading() && !page.summaryPending(); }, 10000));
        expectShown(&page, {{"summary", meanLine, "Средняя оценка: 3,50; медиана: 3,5; разброс: 0,71",
                             "Mean mark: 3.50; median: 3.5; spread: 0.71"}});
    }
    teacher::TeacherWindow window(folder.file(QStringLiteral("tovi.rec")));
    window.show();
    expectShown(&window, {{"questionTitle", text, "Вопрос не выбран", "No question chosen"},
                          {"questions", questionHeader, "Вопрос, строка 1", "Question, line 1"},
                          {"menuFile", menuTitle, "&Файл", "&File"},
                          {"pages", secondTab, "&Результаты", "&Results"},
                          {"reloadResults", text, "Обновить", "Refresh"},
                          // Qt's own texts, in the same language.
                          {"find", selectAll, "Выделить всё", "Select All"}});
}

TEST_F(QuizLanguage, FourWindowsReadTheSameWhateverTheLocale)
{
    const QMap<QString, QString> untranslated = playedThrough();
    app::destroyWindows();
    // Even with every translation the workspace uses installed, the quiz's texts do not change.
    const runtime::Translations language(runtime::Translations::QtTexts::Load);
    app::createWindows();
    const QMap<QString, QString> translated = playedThrough();
    EXPECT_EQ(translated.keys(), untranslated.keys());
    for (auto it = untranslated.begin(); it != untranslated.end(); ++it)
        EXPECT_EQ(translated.value(it.key()), it.value()) << qPrintable(it.key());
    EXPECT_EQ(untranslated.value(QStringLiteral("quiz/Label5")),
              QStringLiteral("Для начала опроса нажмите кнопку..."));
}

TEST(QuizProgramLanguage, InstallsNoTranslation)
{
    QByteArray seen[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIZ_TEST_SETTINGS_FILE"), QStringLiteral("/nonexistent/quiz.ini"));
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"),
                   i == 0 ? QStringLiteral("en_US.UTF-8") : QStringLiteral("ru_RU.UTF-8"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUIZ_PROGRAM), {QStringLiteral("--help")});
        ASSERT_TRUE(p.waitForFinished(10000));
        seen[i] = p.readAllStandardOutput();
    }
    EXPECT_TRUE(seen[0].startsWith("Использование: Quiz")) << seen[0].constData();
    EXPECT_EQ(seen[0], seen[1]);
}
