// SPDX-License-Identifier: GPL-3.0-or-later
// The questions file as a class shares it: pupils who may only read it, the copies the editor
// keeps, the folder the installation names, and writers that keep out of each other's way.

#include "core/questions/ReplacingWriter.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"
#include "support/Modal.h"
#include "support/Program.h"
#include "support/QtPrint.h"
#include "support/Records.h"
#include "support/Settings.h"
#include "support/Ui.h"

#include <QSettings>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QString kName = QStringLiteral("tovi.rec");
// The writers' lock file, which stays once a writer has made it.
const QString kLock = QStringLiteral(".tovi.rec.lock");

// Fixture on top of the program's own: each test sets up the questions file in `folder`, drives
// the quiz or editor window, then compares both the file's bytes and the folder's listing.
class SharedQuestions : public ProgramTest
{
protected:
    // With 0755 on the folder, users other than its owner can enter and list it but cannot create,
    // rename or delete anything there. `fileMode` decides separately whether they may write the
    // file itself: 0644 forbids it, 0666 allows it.
    void makeReadOnlyForPupils(mode_t fileMode)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder.file(kName)).constData(), fileMode), 0);
    }
    QStringList entries() const
    {
        // Hidden is needed for the lock file, whose name starts with a dot. QDir sorts by name, so
        // the expected lists put the lock first, then the questions file, then its numbered
        // copies.
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

} // namespace

TEST_F(SharedQuestions, APupilWhoMayOnlyReadTakesTheQuizAndCannotOpenTheEditor)
{
    const QByteArray test = numberedQuestions(3, 2);
    writeQuestions(test);
    makeReadOnlyForPupils(0644);
    // The lambda reports through its return value, with a different number for each step, so a
    // failed comparison with 0 below tells which step went wrong.
    const int code = runInChild([] {
        if (!dropToNobody())
            return 90;
        BoxCatcher catcher;
        AnsForm->showForm();
        for (int k = 0; k < 3; ++k) {
            click(AnsForm, "Button1");
            click(AnsForm, "Button3"); // answer 2, the right one
        }
        // All three questions are answered by now, so this click brings up the result instead of a
        // fourth question. Three right answers out of three give the mark 5.
        click(AnsForm, "Button1");
        if (catcher.count() != 0)
            return 91;
        if (textOf(AnsForm, "Label3") != QStringLiteral("  Ваша оценка: 5"))
            return 92;
        DataForm->showForm();
        // The quiz raised no box, so a count of exactly one belongs to the editor's refused
        // opening.
        if (catcher.count() != 1 || catcher.lastText() != QStringLiteral("File access denied."))
            return 93;
        return DataForm->isVisible() && !DataForm->QuestionFile.isOpen() ? 0 : 94;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(questionsFile(), test);
    // Even the lock file is absent: an editor refused for lack of rights leaves no trace in the
    // folder.
    EXPECT_EQ(entries(), QStringList{kName}) << "no copy and nothing else was made";
}

TEST_F(SharedQuestions, TheEditorKeepsACopyOfTheTestBeforeEmptyingIt)
{
    const QByteArray test = numberedQuestions(4);
    writeQuestions(test);
    BoxCatcher catcher;
    DataForm->showForm();
    EXPECT_EQ(catcher.count(), 0);
    EXPECT_EQ(questionsFile(), QByteArray()) << "the window does as before: an empty file";
    EXPECT_EQ(textOf(DataForm, "Label1"), QString());
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.1")), test) << "the copy holds exactly the old bytes";

    // Clicking with nothing typed writes one record of zero bytes. The second show therefore has
    // something to keep: that record becomes copy 1 and the original test moves up to copy 2. The
    // third show finds an empty file and must not shift the copies again, or the blank record
    // would no longer be copy 1.
    click(DataForm, "Button1");
    DataForm->close();
    DataForm->showForm();
    DataForm->close();
    DataForm->showForm(); // the file is empty now: nothing to keep
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.1")), QByteArray(kRecordSize, '\0'));
    EXPECT_EQ(folder.read(QStringLiteral("tovi.rec.2")), test);
    EXPECT_EQ(entries(),
              (QStringList{kLock, kName, QStringLiteral("tovi.rec.1"), QStringLiteral("tovi.rec.2")}));
}

TEST_F(SharedQuestions, AFailedCopyLeavesTheTestAndFailsTheShowAsARefusedCreate)
{
    const QByteArray test = numberedQuestions(3);
    writeQuestions(test);
    {
        // Room for one record only: the copy cannot be whole.
        FileSizeLimit limit(kRecordSize);
        ASSERT_TRUE(limit.ok());
        BoxCatcher catcher;
        DataForm->showForm();
        EXPECT_EQ(catcher.lastText(), QStringLiteral("I/O error 223."));
        EXPECT_TRUE(DataForm->isVisible());
        EXPECT_FALSE(DataForm->QuestionFile.isOpen());
        click(DataForm, "Button1");
        EXPECT_EQ(catcher.lastText(), QStringLiteral("File access denied.")) << "as after a refused create";
    }
    EXPECT_EQ(questionsFile(), test);
    // The partly written copy is gone, so no tovi.rec.1 can be mistaken for a whole one. Only the
    // lock stays.
    EXPECT_EQ(entries(), (QStringList{kLock, kName}));

    // A folder the editor may not write in, though the file it may.
    DataForm->hide();
    // The file is writable for everybody here, so the refusal can only come from the folder, where
    // the copy would have to be made.
    makeReadOnlyForPupils(0666);
    const int code = runInChild([] {
        if (!dropToNobody())
            return 90;
        BoxCatcher catcher;
        DataForm->showForm();
        if (catcher.lastText() != QStringLiteral("File access denied."))
            return 91;
        return DataForm->QuestionFile.isOpen() ? 92 : 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(questionsFile(), test);
    EXPECT_EQ(entries(), (QStringList{kLock, kName}));
}

TEST_F(SharedQuestions, TheEditorAndAReplaceKeepOutOfEachOthersWay)
{
    const QByteArray test = numberedQuestions(2);
    writeQuestions(test);
    {
        // A command replacing the file: the editor's create is refused, the test untouched.
        questions::ReplacingWriter import(folder.file(kName));
        BoxCatcher catcher;
        DataForm->showForm();
        EXPECT_EQ(catcher.lastText(), QStringLiteral("I/O error 32."));
        EXPECT_TRUE(DataForm->isVisible());
        EXPECT_FALSE(DataForm->QuestionFile.isOpen());
        EXPECT_EQ(questionsFile(), test);
        EXPECT_EQ(entries(), (QStringList{kLock, kName}));
    }
    // The refused window stayed visible. Hiding it makes the next showForm a fresh show that tries
    // the file again.
    DataForm->hide();

    // The editor open: a replace is refused at once, and every record typed is in the file.
    DataForm->showForm();
    for (int k = 1; k <= 4; ++k) {
        // Each pass types the same texts numberedQuestions builds: the numbered question, answers
        // a to e, and 1 as the right one. That lets the final check compare whole files byte for
        // byte.
        control<TEdit>(DataForm, "Edit1")->setText(QStringLiteral("Вопрос %1").arg(k));
        control<TEdit>(DataForm, "Edit5")->setText(QStringLiteral("a"));
        control<TEdit>(DataForm, "Edit6")->setText(QStringLiteral("b"));
        control<TEdit>(DataForm, "Edit7")->setText(QStringLiteral("c"));
        control<TEdit>(DataForm, "Edit8")->setText(QStringLiteral("d"));
        control<TEdit>(DataForm, "Edit9")->setText(QStringLiteral("e"));
        control<TEdit>(DataForm, "Edit10")->setText(QStringLiteral("1"));
        click(DataForm, "Button1");
        // The replace is tried halfway, with two records written and two still to come, so the
        // comparison at the end covers records on both sides of the refusal.
        if (k == 2) {
            try {
                // The constructor itself throws, so a replace is turned down before it has been
                // given any data.
                questions::ReplacingWriter import(folder.file(kName));
                ADD_FAILURE() << "the replace went through";
            } catch (const questions::ReplaceError& e) {
                EXPECT_EQ(e.kind(), questions::ReplaceError::Kind::OpenInEditor);
            }
        }
    }
    DataForm->close();
    EXPECT_EQ(questionsFile(), numberedQuestions(4));
}

TEST_F(SharedQuestions, TheFolderTheInstallationNamesOrElseTheCurrentOne)
{
    TempSettings settings;
    TempFolder shared; // becomes the working folder; the test's own stays beside it
    QDir::setCurrent(folder.path());
    shared.write(kName, numberedQuestions(2));
    // Its text differs from the shared file's "Вопрос 1", so the label shows which of the two
    // files the quiz opened.
    writeQuestions(bytesOf(question({QStringLiteral("из текущей папки")}, {QStringLiteral("a")}, 1)));
    {
        // QSettings writes its changes out when destroyed, so the block has to end before a window
        // looks for the folder.
        QSettings s(settings.file(), QSettings::IniFormat);
        s.setValue(QStringLiteral("questions/folder"), shared.path());
    }
    AnsForm->showForm();
    click(AnsForm, "Button1");
    EXPECT_EQ(textOf(AnsForm, "Label1"), QStringLiteral("Вопрос 1"));
    AnsForm->close();
    DataForm->showForm();
    click(DataForm, "Button1");
    DataForm->close();
    // The editor emptied the shared file on showing, and the click then wrote one blank record
    // into it.
    EXPECT_EQ(shared.read(kName), QByteArray(kRecordSize, '\0'));
    EXPECT_EQ(shared.read(QStringLiteral("tovi.rec.1")), numberedQuestions(2)) << "the copy beside the file";
    EXPECT_EQ(questionsFile().size(), kRecordSize) << "the current folder's file untouched";

    {
        QSettings s(settings.file(), QSettings::IniFormat);
        s.remove(QStringLiteral("questions/folder"));
    }
    // The window follows the removed setting on its next show, within the same run.
    AnsForm->showForm();
    click(AnsForm, "Button1");
    EXPECT_EQ(textOf(AnsForm, "Label1"), QStringLiteral("из текущей папки"));
    AnsForm->close();
}
