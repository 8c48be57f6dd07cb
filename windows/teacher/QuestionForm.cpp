// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/QuestionForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QValidator>

namespace teacher {
namespace {

// Binds one row of the question model to a set of edit fields, in both directions. A keystroke
// reaches fieldEdited or rightEdited, which copies the record, changes one field in the copy and
// passes it to changeRecord. When that changes the table, the model emits recordsChanged and
// refresh fills the widgets from the stored record again. While refresh runs, m_filling is set so
// that its own writes are not taken for edits.
constexpr int kFieldCount = kQuestionLineCount + kAnswerCount;

// Only what a record field can hold is typed at all: a character windows-1251 lacks is refused
// at the key, not turned into "?" on saving.
class FieldValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    // Invalid, rather than Intermediate, makes QLineEdit drop the keystroke and keep the text it
    // had.
    State validate(QString& input, int&) const override { return fieldAccepts(input) ? Acceptable : Invalid; }
};

Text70& fieldOf(TQuestionRec& r, int field)
{
    // Fields 0 to 3 are the question lines and 4 to 8 the answers: field 6 gives answer(6 - 4),
    // the third answer.
    return field < kQuestionLineCount ? r.questionLine(field) : r.answer(field - kQuestionLineCount);
}

} // namespace

QuestionForm::QuestionForm(QuestionModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("questionForm"));
    auto* outer = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("questionTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    outer->addWidget(m_title);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    auto* validator = new FieldValidator(this);
    for (int f = 0; f < kFieldCount; ++f) {
        const bool line = f < kQuestionLineCount;
        const int n = (line ? f : f - kQuestionLineCount) + 1;
        auto* edit = new QLineEdit(this);
        edit->setObjectName(line ? QStringLiteral("line%1").arg(n) : QStringLiteral("answer%1").arg(n));
        edit->setMaxLength(kTextCapacity);
        edit->setValidator(validator);
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 36);
        const QString name = line ? tr("Строка %1 вопроса").arg(n) : tr("Ответ %1").arg(n);
        edit->setAccessibleName(name);
        auto* counter = new QLabel(this);
        counter->setObjectName(edit->objectName() + QStringLiteral("Count"));
        counter->setAccessibleName(name + tr(": знаков"));
        counter->setMinimumWidth(counter->fontMetrics().horizontalAdvance(QStringLiteral("70/70")));
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(counter);
        auto* label = new QLabel(line ? tr("Строка &%1:").arg(n) : tr("Ответ %1:").arg(n), this);
        label->setBuddy(edit);
        form->addRow(label, row);
        m_fields[static_cast<size_t>(f)] = edit;
        m_counters[static_cast<size_t>(f)] = counter;
        // textEdited fires for typing but not for setText, so filling the field from the record
        // does not come back here.
        connect(edit, &QLineEdit::textEdited, this, [this, f](const QString& text) { fieldEdited(f, text); });
    }
    m_right = new QSpinBox(this);
    m_right->setObjectName(QStringLiteral("rightAnswer"));
    m_right->setRange(0, 255);
    m_right->setAccessibleName(tr("Номер правильного ответа"));
    auto* rightLabel = new QLabel(tr("&Правильный ответ:"), this);
    rightLabel->setBuddy(m_right);
    form->addRow(rightLabel, m_right);
    connect(m_right, &QSpinBox::valueChanged, this, &QuestionForm::rightEdited);
    m_warnings = new QLabel(this);
    m_warnings->setObjectName(QStringLiteral("questionWarnings"));
    m_warnings->setWordWrap(true);
    m_warnings->setStyleSheet(QStringLiteral("color: #a00000"));
    outer->addWidget(m_warnings);
    m_preview = new QuizPreview(this);
    outer->addWidget(m_preview);
    outer->addStretch(1);
    connect(&m_model, &QuestionModel::recordsChanged, this, &QuestionForm::refresh);
    showRow(-1);
}

void QuestionForm::setReadOnly(bool readOnly)
{
    // changeRecord does not look at the model's read-only flag, so the form needs this one to hold
    // back its own edits.
    m_readOnly = readOnly;
    refresh();
}

void QuestionForm::showRow(int row)
{
    m_row = row;
    refresh();
}

void QuestionForm::refresh()
{
    // Rows may have been removed since: with row 5 shown and 4 rows left the form moves to row 3,
    // and an empty table gives -1, the state with no question.
    if (m_row >= m_model.rowCount())
        m_row = m_model.rowCount() - 1;
    const bool any = m_row >= 0;
    // QSpinBox emits valueChanged for setValue too, so the fill below would otherwise re-enter
    // rightEdited.
    m_filling = true;
    const TQuestionRec r = any ? m_model.record(m_row) : zeroRecord();
    m_title->setText(any ? tr("Вопрос %1 из %2").arg(m_row + 1).arg(m_model.rowCount())
                         : tr("Вопрос не выбран"));
    TQuestionRec copy = r;
    for (int f = 0; f < kFieldCount; ++f) {
        QLineEdit* edit = m_fields[static_cast<size_t>(f)];
        const QString text = storedText(fieldOf(copy, f));
        // setText puts the cursor at the end, which would disturb typing in the middle of a word,
        // so a field that already matches is left alone.
        if (edit->text() != text) {
            const int cursor = edit->cursorPosition();
            edit->setText(text);
            // A shorter text pulls the cursor in: position 10 in a text of 6 becomes 6.
            edit->setCursorPosition(std::min<int>(cursor, static_cast<int>(text.size())));
        }
        edit->setEnabled(any);
        edit->setReadOnly(m_readOnly);
        m_counters[static_cast<size_t>(f)]->setText(
            QStringLiteral("%1/%2").arg(text.size()).arg(kTextCapacity));
    }
    m_right->setValue(r.RightAnswer);
    m_right->setEnabled(any);
    m_right->setReadOnly(m_readOnly);
    m_warnings->setText(any ? m_model.warnings(m_row).join(u'\n') : QString());
    if (any)
        m_preview->showRecord(r);
    else
        m_preview->clear();
    m_filling = false;
}

void QuestionForm::fieldEdited(int field, const QString& text)
{
    if (m_filling || m_row < 0 || m_readOnly)
        return;
    TQuestionRec r = m_model.record(m_row);
    storeText(fieldOf(r, field), text);
    // Keys 100 to 108 stay clear of the table's column numbers, so typing in one field merges into
    // one undo step but not with a cell edit in the table.
    m_model.changeRecord(m_row, r, tr("правка вопроса %1").arg(m_row + 1), 100 + field);
}

void QuestionForm::rightEdited(int value)
{
    if (m_filling || m_row < 0 || m_readOnly)
        return;
    TQuestionRec r = m_model.record(m_row);
    r.RightAnswer = static_cast<std::uint8_t>(value);
    // The table's Right column uses the same key, so successive changes to one row's right answer
    // merge whether made here or there.
    m_model.changeRecord(m_row, r, tr("правильный ответ вопроса %1").arg(m_row + 1), QuestionModel::Right);
}

} // namespace teacher
