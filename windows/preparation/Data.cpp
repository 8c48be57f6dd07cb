// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/preparation/Data.h"

#include "toolkit/Resources.h"

#include "core/exam/ShownText.h"
#include "core/questions/Backups.h"
#include "core/questions/QuestionsFolder.h"
#include "core/runtime/Numbers.h"
#include "toolkit/Guard.h"

// Runs the question editor: showing the window starts an empty questions file, each button press
// adds one record to it, and closing the window releases the file. The records therefore go into
// the file in the order they are entered, and the three handlers share one open QuestionFile.
TDataForm* DataForm = nullptr;

TDataForm::TDataForm(QWidget* parent) : TForm(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(455, 404);
    setWindowFont(toolkit::pixelFont(QStringLiteral("Baltica"), 16));
    setWindowIcon(toolkit::programIcon());
    // The text fields show what the pupil will see: the quiz window's face, and what is past the
    // 70 characters a record keeps marked.
    const QFont shown =
        toolkit::pixelFont(QString::fromLatin1(exam::kShownFont.family), exam::shownPixels(16));
    for (TEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9}) {
        e->setFont(shown);
        e->setKeptLength(kTextCapacity);
        e->setHomeOnLeave(true);
    }
    toolkit::connectHandler(Button1, &QPushButton::clicked, this, &TDataForm::Button1Click);
}

void TDataForm::FormShow()
{
    // The name has to be attached first, since CreateEmpty works on the file the slot names.
    QuestionFile.AttachName(questions::questionsFileName());
    // A test is never emptied before its copy is kept: a failed copy fails the create.
    QuestionFile.CreateEmpty(kRecordSize, questions::keepBackup);
}

void TDataForm::Button1Click()
{
    TQuestionRec rec = zeroRecord();
    // Question lines come first and answers after them, so answer i is read from the field at
    // kQuestionLineCount + i.
    TEdit* const fields[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9};
    for (int i = 0; i < kQuestionLineCount; ++i)
        storeText(rec.questionLine(i), fields[i]->text());
    for (int i = 0; i < kAnswerCount; ++i)
        storeText(rec.answer(i), fields[kQuestionLineCount + i]->text());
    if (Edit10->text().isEmpty())
        Edit10->setText(QStringLiteral("0"));
    // Only the low byte is kept: 257 is stored as 1, and -1 as 255.
    rec.RightAnswer = static_cast<std::uint8_t>(
        static_cast<std::uint32_t>(runtime::parseWholeNumber(Edit10->text())) & 0xFFu);
    // Written before the fields are cleared, so an exception here leaves the typed text in place.
    QuestionFile.WriteNext(rec);
    for (TEdit* e : fields)
        e->setText(QString());
    Edit10->setText(QString());
    // The count is kept to one byte: after 255 it shows 0.
    EnteredCount = static_cast<std::uint8_t>(EnteredCount + 1);
    Label1->setText(QString::number(EnteredCount));
}

void TDataForm::FormClose()
{
    QuestionFile.CloseSlot();
}
