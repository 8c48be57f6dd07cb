// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/TeacherWindow.h"

#include "core/exam/MemorySource.h"
#include "core/exam/PlannedSource.h"
#include "core/questions/ReplacingWriter.h"
#include "core/questions/TestSaving.h"
#include "core/questions/formats/Aiken.h"
#include "core/questions/formats/Gift.h"
#include "core/questions/formats/NativeText.h"
#include "core/runtime/Installation.h"
#include "windows/quiz/Ans.h"
#include "windows/teacher/BackupsDialog.h"
#include "windows/teacher/ExamOptionsDialog.h"
#include "windows/teacher/ImportDialog.h"
#include "windows/teacher/PasswordPrompt.h"
#include "windows/teacher/ResultsPage.h"
#include "windows/teacher/WorkspaceActions.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace teacher {
namespace {

// The user's own settings (window geometry), never the installation's.
std::unique_ptr<QSettings> userSettings()
{
    // With IniFormat and UserScope the values go to an INI file in the user's own configuration
    // directory on each platform, the Windows registry included. QSettings writes pending changes
    // when it is destroyed, so the local object in closeEvent needs no explicit sync.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velt"),
                                       QStringLiteral("quiz-teacher"));
}

} // namespace

// The model works on the document's own table and undo stack, so m_document has to be declared
// before m_model and outlive it. The body builds the widgets, then the actions, then the
// connections, and only then opens the test, because open() uses all of them.
TeacherWindow::TeacherWindow(const QString& path, QWidget* parent)
    : QMainWindow(parent), m_document(path), m_model(m_document.table(), m_document.undoStack())
{
    setObjectName(QStringLiteral("TeacherWindow"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("testPage"));
    auto* layout = new QVBoxLayout(central);
    m_banner = new QLabel(central);
    m_banner->setObjectName(QStringLiteral("accessBanner"));
    m_banner->setWordWrap(true);
    m_banner->setStyleSheet(QStringLiteral("background: #fff3c4; color: #3d3000; padding: 6px"));
    m_banner->hide();
    layout->addWidget(m_banner);
    m_splitter = new QSplitter(central);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    // The table and the form share the one model and never copy questions between themselves; what
    // links them is the row number passed to showRow.
    m_view = new QuestionsView(m_model, m_splitter);
    m_form = new QuestionForm(m_model, m_splitter);
    m_splitter->addWidget(m_view);
    m_splitter->addWidget(m_form);
    // Extra width goes to the table rather than the form, 3 to 2, though QSplitter also weighs
    // these factors by the widgets' initial sizes.
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    layout->addWidget(m_splitter, 1);
    // The test and its results, a page each; the results are read when their page is first shown.
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    // No mnemonic: Alt+Т is the menu "Тест"; Ctrl+Tab goes between the pages.
    pages->addTab(central, tr("Тест"));
    // The empty second argument makes the page read the store that the settings file names.
    pages->addTab(new ResultsPage(runtime::installationSettingsPath(), {}, pages), tr("&Результаты"));
    setCentralWidget(pages);

    // Has to exist before connectActions(), which dereferences it, and before open(), which ends
    // in updateActions().
    m_actions = new WorkspaceActions(this, m_document.undoStack(), m_view);
    connectActions();
    connect(m_view, &QuestionsView::rowChosen, m_form, &QuestionForm::showRow);
    // The current row moves by keyboard as well as by mouse, and goes invalid when no row is left;
    // the form is then given -1, the same value open() uses for an empty test.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                m_form->showRow(current.isValid() ? current.row() : -1);
                updateActions();
            });
    // The selection can change while the current row stays put, as when a range is extended or a
    // row deselected, so the actions listen to both signals.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TeacherWindow::updateActions);
    connect(&m_document.undoStack(), &QUndoStack::cleanChanged, this, &TeacherWindow::updateTitle);
    // The index moves on every push, undo and redo. Any of these may add or remove rows, and the
    // actions depend on whether there are any.
    connect(&m_document.undoStack(), &QUndoStack::indexChanged, this, &TeacherWindow::updateActions);

    // Called after the connections, so that the selection it makes reaches the form and the
    // actions.
    open();
    // On a first run both values are empty byte arrays and both restores return false. The window
    // then becomes 1200 wide, and a form whose size hint is 450 gets 450 of it and the table 750.
    const auto settings = userSettings();
    if (!restoreGeometry(settings->value(QStringLiteral("window/geometry")).toByteArray()))
        resize(1200, 720);
    // The table gets the room; the form keeps what its fields need.
    if (!m_splitter->restoreState(settings->value(QStringLiteral("window/splitter")).toByteArray()))
        m_splitter->setSizes({width() - m_form->sizeHint().width(), m_form->sizeHint().width()});
}

TeacherWindow::~TeacherWindow()
{
    // The stack empties itself as the document goes, after the model: nothing is left to update.
    disconnect(&m_document.undoStack(), nullptr, this, nullptr);
}

// Called once, from the constructor: a second call would connect everything twice, and each action
// would then run twice.
void TeacherWindow::connectActions()
{
    const WorkspaceActions& a = *m_actions;
    connect(a.save, &QAction::triggered, this, [this] { save(); });
    // Goes through close(), so the menu meets the same question about unsaved edits in closeEvent
    // as the window's own close button.
    connect(a.close, &QAction::triggered, this, [this] { close(); });
    connect(a.importText, &QAction::triggered, this, &TeacherWindow::importText);
    connect(a.exportText, &QAction::triggered, this, &TeacherWindow::exportText);
    connect(a.backups, &QAction::triggered, this, &TeacherWindow::showBackups);
    connect(a.add, &QAction::triggered, this, [this] { addQuestion(true); });
    connect(a.insert, &QAction::triggered, this, [this] { addQuestion(false); });
    connect(a.duplicate, &QAction::triggered, m_view, &QuestionsView::duplicateChosen);
    connect(a.remove, &QAction::triggered, m_view, &QuestionsView::deleteChosen);
    // The view is the context object here, so the connection ends with it.
    connect(a.up, &QAction::triggered, m_view, [this] { m_view->moveChosen(-1); });
    connect(a.down, &QAction::triggered, m_view, [this] { m_view->moveChosen(1); });
    connect(a.tryOut, &QAction::triggered, this, &TeacherWindow::tryOut);
    connect(a.examOptions, &QAction::triggered, this, &TeacherWindow::editExamOptions);
    connect(a.findNext, &QAction::triggered, this, &TeacherWindow::findNext);
    connect(a.findField, &QLineEdit::returnPressed, this, &TeacherWindow::findNext);
}

void TeacherWindow::addQuestion(bool atEnd)
{
    m_view->addQuestion(atEnd);
    // The field is found by its object name, which must stay the same as in the form; the pointer
    // is used without a check.
    m_form->findChild<QLineEdit*>(QStringLiteral("line1"))->setFocus();
}

// Runs at start and again when the teacher chooses to reread a test changed on disk. It settles
// the access first, then passes it to the model and the form, then resets the model so the views
// show what was read.
void TeacherWindow::open()
{
    const QString problem = m_document.open();
    const questions::TestAccess& access = m_document.access();
    // The password is asked only for a test that can be written and that everyone may write. Once
    // given it holds for the life of the window, so rereading the test doesn't ask again.
    if (m_document.mayWrite() && access.everyoneMayWrite && !m_passwordGiven) {
        // An empty answer means the password was accepted; otherwise the text is the reason, and
        // the test stays open for viewing only.
        const QString why = askInstallationPassword(this);
        if (why.isEmpty())
            m_passwordGiven = true;
        else
            m_document.viewOnly(why);
    }
    m_model.setReadOnly(!m_document.mayWrite());
    m_form->setReadOnly(m_model.readOnly());
    m_model.reset();
    // The reason for limited access takes precedence over the problem met on opening; with
    // neither, the banner is hidden.
    const QString banner = access.why.isEmpty() ? problem : access.why;
    m_banner->setText(banner);
    m_banner->setVisible(!banner.isEmpty());
    m_view->setEnabled(m_document.mayRead());
    if (m_model.rowCount() > 0)
        m_view->choose(0, 1);
    else
        m_form->showRow(-1);
    updateTitle();
    updateActions();
}

// Qt shows the [*] placeholder as an asterisk while the window is marked modified and as nothing
// otherwise, so setWindowModified needs it in the title.
void TeacherWindow::updateTitle()
{
    // The application's name ("Учительская") follows the file's in the title.
    setWindowTitle(QStringLiteral("%1[*]").arg(QFileInfo(path()).fileName()));
    setWindowModified(isModified());
}

void TeacherWindow::updateActions()
{
    m_actions->update(m_document.access().level, !m_view->chosenRows().empty(), m_model.rowCount() > 0);
}

void TeacherWindow::findNext()
{
    const QString wanted = m_actions->findField->text().trimmed();
    if (wanted.isEmpty() || m_model.rowCount() == 0)
        return;
    // Success clears the message, so an earlier "не найдено" doesn't linger beside a question that
    // was found.
    if (m_view->findNext(wanted))
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(tr("«%1» не найдено").arg(wanted), 5000);
}

void TeacherWindow::tryOut()
{
    // A quiz window of its own over the test as it stands here, in direct mode whatever judge the
    // installation names, recording nothing: exactly what a pupil would meet. So are its exam
    // options, unsaved ones included, under the installation's keys as the quiz has them.
    exam::ExamOptions options = exam::withInstallation(
        m_document.examOptions(), runtime::installationSettingsPath(), runtime::isTestBuild());
    // The text is passed as an argument to "%s", so a percent sign within a warning isn't taken
    // for a format. The loop has to come before the options are moved into the source below.
    for (const QString& warning : options.warnings)
        qWarning("%s", qPrintable(warning));
    const QString name = QFileInfo(path()).fileName();
    // A vector of its own, so the trial is built from the questions as they are at this moment.
    const std::vector<TQuestionRec> records = m_document.table().records();
    // Replaces the pointer, which destroys the window of an earlier trial: there is at most one at
    // a time.
    m_tryWindow = std::make_unique<TAnsForm>();
    // With any exam option on, the questions come through PlannedSource, which takes the options;
    // with none, straight from MemorySource.
    if (options.anyOn())
        m_tryWindow->useSource(std::make_unique<exam::PlannedSource>(records, name, std::move(options)));
    else
        m_tryWindow->useSource(std::make_unique<exam::MemorySource>(records, name));
    m_tryWindow->showForm();
}

void TeacherWindow::editExamOptions()
{
    if (!m_document.mayWrite())
        return;
    ExamOptionsDialog dialog(m_document.examOptions(), runtime::installationSettingsPath(),
                             m_document.table().count(), this);
    // Cancelling the dialog leaves the document's options untouched.
    if (dialog.exec() == QDialog::Accepted)
        setExamOptions(dialog.options());
}

void TeacherWindow::setExamOptions(const exam::ExamOptions& options)
{
    m_document.setExamOptions(options);
}

void TeacherWindow::importText()
{
    const QString text =
        QFileDialog::getOpenFileName(this, tr("Импорт вопросов из текста"), QFileInfo(path()).absolutePath(),
                                     tr("Тексты с вопросами (*.txt *.gift *.aiken);;Все файлы (*)"));
    if (!text.isEmpty())
        importFrom(text);
}

void TeacherWindow::importFrom(const QString& text)
{
    ImportDialog dialog(text, this);
    dialog.exec();
    // The result of exec() is ignored because choice() says which way the import goes; any value
    // but Add or Replace changes nothing.
    if (dialog.choice() == ImportDialog::Add) {
        // Taken before the insertion, so it is the index of the first new row: with 10 questions
        // and 3 imported, rows 10 to 12 are chosen afterwards.
        const int at = m_model.rowCount();
        m_model.insertRecords(at, dialog.records(), tr("импорт"));
        m_view->choose(at, static_cast<int>(dialog.records().size()));
    } else if (dialog.choice() == ImportDialog::Replace) {
        m_model.replaceAll(dialog.records(), tr("импорт вместо теста"));
        m_view->choose(0, 1);
    }
}

void TeacherWindow::exportText()
{
    const QString native = tr("Свой текст (*.txt)");
    const QString aiken = tr("Aiken для платформ обучения (*.txt)");
    const QString gift = tr("GIFT для платформ обучения (*.gift *.txt)");
    // Goes in as the filter selected at first and comes back as the one the teacher picked. The
    // form is decided by comparing that text, since the extension can't tell them apart: .txt
    // belongs to all three.
    QString filter = native;
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Экспорт теста в текст"), QFileInfo(this->path()).absolutePath() + tr("/вопросы.txt"),
        QStringList{native, aiken, gift}.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty())
        return;
    exportTo(path, filter == aiken  ? ExportForm::Aiken
                   : filter == gift ? ExportForm::Gift
                                    : ExportForm::Native);
}

// Returns false only when the file could not be written. Questions the format can't express are
// left out and listed to the teacher, and the result is still true.
bool TeacherWindow::exportTo(const QString& path, ExportForm form)
{
    std::unique_ptr<questions::formats::QuestionFormat> format;
    if (form == ExportForm::Aiken)
        format = std::make_unique<questions::formats::Aiken>();
    else if (form == ExportForm::Gift)
        format = std::make_unique<questions::formats::Gift>();
    else
        format = std::make_unique<questions::formats::NativeText>();
    std::vector<QString> refused;
    const QByteArray text = questions::formats::writeText(*format, m_document.table().records(), &refused);
    try {
        questions::ReplacingWriter out(path);
        out.write(text);
        // Comes last, so a write that throws skips it.
        out.commit();
    } catch (const Exception& e) {
        report(e.message());
        return false;
    }
    // One entry in refused stands for one question left out: of 20 questions with 3 refused, 17
    // were written.
    const int written = m_document.table().count() - static_cast<int>(refused.size());
    if (refused.empty()) {
        statusBar()->showMessage(tr("Записано вопросов: %1 в %2").arg(written).arg(path), 5000);
        return true;
    }
    QMessageBox box(QMessageBox::Warning, tr("Учительская"),
                    tr("Записано вопросов: %1; не записано: %2, их в %3 не сказать.")
                        .arg(written)
                        .arg(refused.size())
                        .arg(format->name()),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("exportRefused"));
    QStringList lines;
    for (const QString& r : refused)
        lines << r;
    box.setDetailedText(lines.join(u'\n'));
    box.exec();
    return true;
}

void TeacherWindow::showBackups()
{
    BackupsDialog dialog(path(), this);
    // Zero means no copy was chosen, even if the dialog was accepted.
    if (dialog.exec() != QDialog::Accepted || dialog.chosen() == 0)
        return;
    // Only the model's questions change here; the file on disk keeps the present test until
    // save().
    m_model.replaceAll(dialog.records(), tr("копия %1").arg(dialog.chosen()));
    m_view->choose(0, 1);
    statusBar()->showMessage(
        tr("Копия %1 возвращена в окно; сохраните тест, и нынешний останется копией.").arg(dialog.chosen()),
        8000);
}

// Returns true only when the document has been written; closeEvent relies on this to decide
// whether the window may go.
bool TeacherWindow::save()
{
    if (!m_document.mayWrite())
        return false;
    try {
        // The result tells whether the questions were written or only the exam options, which have
        // a file of their own, and the message names the one that applies.
        const TestDocument::Saved saved = m_document.save();
        statusBar()->showMessage(
            saved == TestDocument::Saved::Test
                ? tr("Сохранено: вопросов %1, прежний тест — копия 1").arg(m_document.table().count())
                : tr("Параметры экзамена сохранены в %1")
                      .arg(QFileInfo(exam::optionsFileOf(path())).fileName()),
            5000);
        return true;
    } catch (const questions::ChangedOnDisk&) {
        // ChangedOnDisk is caught ahead of the general Exception, because this case offers the
        // teacher a choice instead of a plain error.
        changedOnDisk();
    } catch (const Exception& e) {
        report(e.message());
    }
    // Reached after changedOnDisk() too, whichever button was pressed: even when the test was
    // reread or a copy saved, the edits did not go into this file, so a close under way stops.
    return false;
}

void TeacherWindow::changedOnDisk()
{
    QMessageBox box(QMessageBox::Warning, tr("Учительская"),
                    tr("Тест изменён на диске после того, как вы его открыли (другим учителем или "
                       "импортом). Ничего не записано."),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("changedOnDisk"));
    box.setInformativeText(tr("Перечитать тест с диска (ваши правки пропадут) или сохранить ваш вариант "
                              "в другой файл?"));
    QPushButton* reload = box.addButton(tr("&Перечитать"), QMessageBox::DestructiveRole);
    reload->setObjectName(QStringLiteral("reload"));
    QPushButton* copy = box.addButton(tr("&Сохранить копию…"), QMessageBox::AcceptRole);
    copy->setObjectName(QStringLiteral("saveCopy"));
    QPushButton* cancel = box.addButton(tr("Отмена"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Enter does the harmless thing: with Cancel neither the edits nor the file on disk are
    // touched.
    box.setDefaultButton(cancel);
    box.exec();
    if (box.clickedButton() == reload)
        open();
    else if (box.clickedButton() == copy)
        saveCopy();
}

// False covers both a cancelled file dialog and a failed write; only the failure shows a message.
bool TeacherWindow::saveCopy()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Сохранить копию теста"),
                                                      QFileInfo(this->path()).absolutePath(),
                                                      tr("Тесты (*.rec);;Все файлы (*)"));
    if (path.isEmpty())
        return false;
    try {
        m_document.saveCopy(path);
        statusBar()->showMessage(tr("Копия сохранена: %1").arg(path), 5000);
        return true;
    } catch (const Exception& e) {
        report(e.message());
        return false;
    }
}

void TeacherWindow::report(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, tr("Учительская"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("failure"));
    box.exec();
}

void TeacherWindow::closeEvent(QCloseEvent* event)
{
    // A test open for viewing only closes without a question, since save() would refuse it anyway.
    if (isModified() && m_document.mayWrite()) {
        QMessageBox box(QMessageBox::Question, tr("Учительская"),
                        tr("В тесте есть несохранённые правки. Сохранить их?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("unsaved"));
        // button() returns null for a standard button the box doesn't have, so these three calls
        // depend on the set passed to the constructor.
        box.button(QMessageBox::Save)->setText(tr("&Сохранить"));
        box.button(QMessageBox::Discard)->setText(tr("&Не сохранять"));
        box.button(QMessageBox::Cancel)->setText(tr("Отмена"));
        box.setDefaultButton(QMessageBox::Save);
        const int answer = box.exec();
        // save() runs only if the teacher answered Save, and its failure keeps the window open
        // with the edits in it. Discard falls through to closing.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save())) {
            event->ignore();
            return;
        }
    }
    // Reached only when the window really closes; the two keys must match those the constructor
    // reads.
    const auto settings = userSettings();
    settings->setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings->setValue(QStringLiteral("window/splitter"), m_splitter->saveState());
    event->accept();
}

} // namespace teacher
