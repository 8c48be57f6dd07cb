// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/QuizPreview.h"

#include "core/exam/MemorySource.h"
#include "core/exam/ShownText.h"
#include "toolkit/Guard.h"
#include "windows/quiz/Ans.h"

#include <QApplication>
#include <QStringList>
#include <QVBoxLayout>

namespace teacher {

// Renders a record through a hidden quiz form and shows the resulting picture with a warning about
// texts that are too wide. The form is made at the first record and reused afterwards; each call
// loads the record into it, grabs its pixels and then measures its labels, so the warning
// describes the same state as the picture.
QuizPreview::QuizPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quizPreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(tr("Так вопрос увидит ученик:"), this);
    title->setObjectName(QStringLiteral("previewTitle"));
    layout->addWidget(title);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("previewPicture"));
    m_picture->setAccessibleName(tr("Вопрос в окне опроса"));
    m_picture->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_picture);
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("previewWarning"));
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral("color: #a00000"));
    layout->addWidget(m_warning);
    layout->addStretch(1);
}

// Defined here, where TAnsForm is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
QuizPreview::~QuizPreview() = default;

// Empties the picture and the warning but keeps the hidden form for the next record.
void QuizPreview::clear()
{
    m_picture->clear();
    m_warning->clear();
}

void QuizPreview::showRecord(const TQuestionRec& record)
{
    toolkit::guarded([&] {
        if (!m_form) {
            // Drawn off the screen: the quiz window lays itself out at its first showing, as it
            // does for a pupil, but never appears, and the workspace keeps the keyboard.
            QWidget* active = QApplication::activeWindow();
            m_form = std::make_unique<TAnsForm>();
            // Has to be set before showForm, or the window would appear on the screen. The source,
            // holding just this record, is also in place before the showing.
            m_form->setAttribute(Qt::WA_DontShowOnScreen);
            m_form->useSource(std::make_unique<exam::MemorySource>(std::vector<TQuestionRec>{record}));
            m_form->showForm();
            if (active)
                active->activateWindow();
        }
        // The record must be loaded before the grab and the measuring below, which both read the
        // form's labels.
        m_form->showOnly(record);
        m_picture->setPixmap(m_form->grab());
        // What the window cuts off: a text wider than its room, measured in the face it is shown in.
        QStringList cut;
        TLabel* const lines[] = {m_form->Label1, m_form->Label2, m_form->Label3, m_form->Label4};
        for (int i = 0; i < kQuestionLineCount; ++i) {
            // A text exactly as wide as its room gives 0 and fits; one 12 pixels wider gives 12,
            // and that number goes into the warning.
            const int over =
                lines[i]->fontMetrics().horizontalAdvance(lines[i]->text()) - exam::kQuestionLineRoom;
            if (over > 0)
                cut << tr("строка %1 (на %2 пикс.)").arg(i + 1).arg(over);
        }
        TLabel* const answers[] = {m_form->Label5, m_form->Label6, m_form->Label7, m_form->Label8,
                                   m_form->Label9};
        for (int i = 0; i < kAnswerCount; ++i) {
            const int over =
                answers[i]->fontMetrics().horizontalAdvance(answers[i]->text()) - exam::kAnswerRoom;
            if (over > 0)
                cut << tr("ответ %1 (на %2 пикс.)").arg(i + 1).arg(over);
        }
        // Set even when nothing is cut off, so that the previous record's warning does not linger.
        m_warning->setText(cut.isEmpty()
                               ? QString()
                               : tr("Не помещается в окне опроса: %1.").arg(cut.join(QStringLiteral(", "))));
    });
}

} // namespace teacher
