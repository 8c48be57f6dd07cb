// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/ExamOptionsDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace teacher {
namespace {

// Lets the teacher edit how a test is put to pupils, while respecting what the installation has
// fixed. The constructor shows the effective values, the teacher's merged with the installation's,
// and disables the field of each fixed option with a line explaining why. options() goes the other
// way: it starts from the teacher's own values and overwrites those whose fields could be edited.
// The two shuffle flags travel through one combo box, whose item order must match this enum.
enum Shuffle
{
    Off,
    Questions,
    Answers,
    Both
};

// Folds two flags into one combo index: questions alone give 1, answers alone 2, both 3 and
// neither 0. options() unfolds it again.
int shuffleIndex(const exam::ExamOptions& o)
{
    return o.shuffleQuestions && o.shuffleAnswers ? Both
           : o.shuffleQuestions                   ? Questions
           : o.shuffleAnswers                     ? Answers
                                                  : Off;
}

// The note put under a disabled field, naming the settings file that holds the key. The parent
// owns the label, and `name` sets apart the notes of different fields.
QLabel* fixedLine(const QString& name, const QString& settingsFile, QWidget* parent)
{
    auto* label = new QLabel(ExamOptionsDialog::tr("Задано настройками компьютера (раздел [exam] в %1); "
                                                   "значение теста не действует, пока там есть этот ключ.")
                                 .arg(settingsFile),
                             parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #6b4f00"));
    return label;
}

} // namespace

ExamOptionsDialog::ExamOptionsDialog(const exam::ExamOptions& teachers, const QString& settingsFile,
                                     int questionCount, QWidget* parent)
    : QDialog(parent), m_teachers(teachers), m_fixed(exam::installationKeys(settingsFile))
{
    setObjectName(QStringLiteral("examOptionsDialog"));
    setWindowTitle(tr("Параметры экзамена"));
    // What an attempt meets: the teacher's values where the installation leaves them.
    const exam::ExamOptions effective = exam::withInstallation(teachers, settingsFile, false);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("Как ученику задаются вопросы этого теста. Сохраняются с тестом "
                                "(Ctrl+S) в файле рядом с ним."),
                             this);
    intro->setObjectName(QStringLiteral("examOptionsIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_shuffle = new QComboBox(this);
    m_shuffle->setObjectName(QStringLiteral("shuffle"));
    m_shuffle->setAccessibleName(tr("Перемешивать"));
    // Added in the order of Shuffle, since the index is used as that enum both here and in
    // options(). A new item or another order has to be made in both places.
    m_shuffle->addItems({tr("ничего: вопросы и ответы как в тесте"), tr("вопросы"),
                         tr("ответы каждого вопроса"), tr("вопросы и ответы")});
    m_shuffle->setCurrentIndex(shuffleIndex(effective));
    auto* shuffleLabel = new QLabel(tr("&Перемешивать:"), this);
    shuffleLabel->setBuddy(m_shuffle);
    form->addRow(shuffleLabel, m_shuffle);
    // The field stays visible but disabled, so the teacher sees the value that is in force;
    // options() tests the same flag and leaves the value out.
    if (m_fixed.shuffle) {
        m_shuffle->setEnabled(false);
        form->addRow(QString(), fixedLine(QStringLiteral("shuffleFixed"), settingsFile, this));
    }

    m_draw = new QSpinBox(this);
    m_draw->setObjectName(QStringLiteral("draw"));
    m_draw->setAccessibleName(tr("Задавать вопросов"));
    // The range is set before the value because a spin box clamps to its current range, 0 to 99 at
    // first: a draw of 120 set earlier would become 99.
    m_draw->setRange(0, 65535);
    // Shown in place of the number at the minimum, so 0 reads as no limit on the draw.
    m_draw->setSpecialValueText(tr("все"));
    m_draw->setValue(effective.draw);
    auto* drawLabel = new QLabel(tr("&Задавать вопросов:"), this);
    drawLabel->setBuddy(m_draw);
    form->addRow(drawLabel, m_draw);
    if (m_fixed.draw) {
        m_draw->setEnabled(false);
        form->addRow(QString(), fixedLine(QStringLiteral("drawFixed"), settingsFile, this));
    }
    // The question count serves this text alone and does not bound the field above.
    auto* drawNote = new QLabel(tr("Вопросов в тесте: %1. Каждому ученику задаётся столько из них, "
                                   "выбранных наугад, без повторов; 0 — все.")
                                    .arg(questionCount),
                                this);
    drawNote->setObjectName(QStringLiteral("drawNote"));
    drawNote->setWordWrap(true);
    form->addRow(QString(), drawNote);

    m_time = new QSpinBox(this);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setAccessibleName(tr("Время на тест, минут"));
    m_time->setRange(0, exam::kMaxTimeMinutes);
    // At 0 this text also replaces the suffix, so no minutes are shown for an unlimited test.
    m_time->setSpecialValueText(tr("не ограничено"));
    m_time->setSuffix(tr(" мин"));
    m_time->setValue(effective.timeMinutes);
    auto* timeLabel = new QLabel(tr("&Время на тест:"), this);
    timeLabel->setBuddy(m_time);
    form->addRow(timeLabel, m_time);
    if (m_fixed.time) {
        m_time->setEnabled(false);
        form->addRow(QString(), fixedLine(QStringLiteral("timeFixed"), settingsFile, this));
    }
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("examOptionsButtons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("examOptionsOk"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Готово"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("examOptionsCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(480);
}

exam::ExamOptions ExamOptionsDialog::options() const
{
    // Starting from the teacher's copy keeps what has no field here, and keeps the teacher's value
    // where the installation rules. With a teacher's draw of 20 and an installation's draw of 10,
    // the disabled box shows 10 but 20 is returned.
    exam::ExamOptions o = m_teachers;
    if (!m_fixed.shuffle) {
        const int s = m_shuffle->currentIndex();
        // Index 2, the answers alone, gives false here and true on the next line; index 3 gives
        // true for both.
        o.shuffleQuestions = s == Questions || s == Both;
        o.shuffleAnswers = s == Answers || s == Both;
    }
    if (!m_fixed.draw)
        o.draw = m_draw->value();
    if (!m_fixed.time)
        o.timeMinutes = m_time->value();
    // Warnings that came with the options passed in are not handed back with the edited ones.
    o.warnings.clear();
    return o;
}

} // namespace teacher
