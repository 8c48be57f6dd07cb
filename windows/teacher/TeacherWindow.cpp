// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/TeacherWindow.h"

#include "core/exam/ExamOptionsFile.h"
#include "core/exam/MemorySource.h"
#include "core/exam/PlannedSource.h"
#include "core/passwords/PasswordCheck.h"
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
#include "windows/teacher/ResultsPage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoCommand>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>

namespace teacher {
namespace {

// The user's own settings (window geometry), never the installation's.
std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velt"),
                                       QStringLiteral("quiz-teacher"));
}

TQuestionRec emptyQuestion()
{
    TQuestionRec r = zeroRecord();
    r.RightAnswer = 1;
    return r;
}

// A change of the exam options, undone as any edit of the test is.
class OptionsChange : public QUndoCommand
{
public:
    OptionsChange(exam::ExamOptions before, exam::ExamOptions after,
                  std::function<void(const exam::ExamOptions&)> set)
        : QUndoCommand(TeacherWindow::tr("параметры экзамена")), m_before(std::move(before)),
          m_after(std::move(after)), m_set(std::move(set))
    {
    }
    void undo() override { m_set(m_before); }
    void redo() override { m_set(m_after); }

private:
    exam::ExamOptions m_before, m_after;
    std::function<void(const exam::ExamOptions&)> m_set;
};

} // namespace

TeacherWindow::TeacherWindow(const QString& path, QWidget* parent)
    : QMainWindow(parent), m_path(path), m_model(m_table, m_undo)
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
    m_view = new QTableView(m_splitter);
    m_view->setObjectName(QStringLiteral("questions"));
    m_view->setAccessibleName(tr("Вопросы теста"));
    m_view->setModel(&m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->verticalHeader()->hide();
    // Rows of one height, measured once: a test of 65,535 questions must not be measured row by row.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setColumnWidth(QuestionModel::Number,
                           m_view->fontMetrics().horizontalAdvance(QStringLiteral("65535")) + 16);
    m_view->setColumnWidth(QuestionModel::Line1, 260);
    m_view->setColumnWidth(QuestionModel::Line2, 160);
    for (int c = QuestionModel::Answer1; c <= QuestionModel::Answer5; ++c)
        m_view->setColumnWidth(c, 110);
    m_view->setColumnWidth(QuestionModel::Right, 60);
    m_form = new QuestionForm(m_model, m_splitter);
    m_splitter->addWidget(m_view);
    m_splitter->addWidget(m_form);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    layout->addWidget(m_splitter, 1);
    // The test and its results, a page each; the results are read when their page is first shown.
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    // No mnemonic: Alt+Т is the menu "Тест"; Ctrl+Tab goes between the pages.
    pages->addTab(central, tr("Тест"));
    pages->addTab(new ResultsPage(runtime::installationSettingsPath(), {}, pages), tr("&Результаты"));
    setCentralWidget(pages);

    buildActions();
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                m_form->showRow(current.isValid() ? current.row() : -1);
                updateActions();
            });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TeacherWindow::updateActions);
    connect(&m_undo, &QUndoStack::cleanChanged, this, &TeacherWindow::updateTitle);
    connect(&m_undo, &QUndoStack::indexChanged, this, &TeacherWindow::updateActions);

    open();
    const auto settings = userSettings();
    if (!restoreGeometry(settings->value(QStringLiteral("window/geometry")).toByteArray()))
        resize(1200, 720);
    // The table gets the room; the form keeps what its fields need.
    if (!m_splitter->restoreState(settings->value(QStringLiteral("window/splitter")).toByteArray()))
        m_splitter->setSizes({width() - m_form->sizeHint().width(), m_form->sizeHint().width()});
}

TeacherWindow::~TeacherWindow() = default;

void TeacherWindow::buildActions()
{
    const auto action = [this](const QString& name, const QString& text, const QKeySequence& key, auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    m_save = action(QStringLiteral("actionSave"), tr("&Сохранить"), QKeySequence::Save, [this] { save(); });
    m_close = action(QStringLiteral("actionClose"), tr("&Закрыть"), QKeySequence::Quit, [this] { close(); });
    m_import = action(QStringLiteral("actionImport"), tr("&Импорт из текста…"),
                      QKeySequence(Qt::CTRL | Qt::Key_I), [this] { importText(); });
    m_export = action(QStringLiteral("actionExport"), tr("&Экспорт в текст…"),
                      QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportText(); });
    m_backups = action(QStringLiteral("actionBackups"), tr("&Копии теста…"),
                       QKeySequence(Qt::CTRL | Qt::Key_B), [this] { showBackups(); });
    m_undoAction = m_undo.createUndoAction(this, tr("&Отменить"));
    m_undoAction->setObjectName(QStringLiteral("actionUndo"));
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_redoAction = m_undo.createRedoAction(this, tr("&Повторить"));
    m_redoAction->setObjectName(QStringLiteral("actionRedo"));
    m_redoAction->setShortcut(QKeySequence::Redo);
    addAction(m_undoAction);
    addAction(m_redoAction);
    m_add = action(QStringLiteral("actionAdd"), tr("&Новый вопрос в конце"),
                   QKeySequence(Qt::CTRL | Qt::Key_N), [this] { addQuestion(true); });
    m_insert = action(QStringLiteral("actionInsert"), tr("&Вставить вопрос перед выбранным"),
                      QKeySequence(Qt::Key_Insert), [this] { addQuestion(false); });
    m_duplicate = action(QStringLiteral("actionDuplicate"), tr("&Дублировать"),
                         QKeySequence(Qt::CTRL | Qt::Key_D), [this] { duplicateQuestions(); });
    m_delete = action(QStringLiteral("actionDelete"), tr("&Удалить"), QKeySequence::Delete,
                      [this] { deleteQuestions(); });
    m_up = action(QStringLiteral("actionUp"), tr("В&ыше"), QKeySequence(Qt::ALT | Qt::Key_Up),
                  [this] { moveQuestions(-1); });
    m_down = action(QStringLiteral("actionDown"), tr("Н&иже"), QKeySequence(Qt::ALT | Qt::Key_Down),
                    [this] { moveQuestions(1); });
    m_findAction = action(QStringLiteral("actionFind"), tr("&Найти…"), QKeySequence::Find, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });
    m_try = action(QStringLiteral("actionTry"), tr("&Попробовать"), QKeySequence(Qt::Key_F5),
                   [this] { tryOut(); });
    m_try->setToolTip(tr("Пройти тест в окне опроса, как ученик, с несохранёнными правками; "
                         "результат не записывается"));
    m_examOptions = action(QStringLiteral("actionExamOptions"), tr("Параметры &экзамена…"),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [this] { editExamOptions(); });
    m_examOptions->setToolTip(tr("Перемешивание вопросов и ответов, выбор части вопросов, время на тест"));
    m_findNext = action(QStringLiteral("actionFindNext"), tr("Найти &далее"), QKeySequence::FindNext,
                        [this] { findNext(); });
    // The table's own Delete would be eaten by an open editor; the action's belongs to the window.
    m_delete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_view->addAction(m_delete);

    QMenu* file = menuBar()->addMenu(tr("&Файл"));
    file->setObjectName(QStringLiteral("menuFile"));
    file->addAction(m_save);
    file->addSeparator();
    file->addActions({m_import, m_export, m_backups});
    file->addSeparator();
    file->addAction(m_close);
    QMenu* edit = menuBar()->addMenu(tr("&Правка"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    edit->addActions({m_undoAction, m_redoAction});
    edit->addSeparator();
    edit->addActions({m_add, m_insert, m_duplicate, m_delete});
    edit->addSeparator();
    edit->addActions({m_up, m_down});
    edit->addSeparator();
    edit->addActions({m_findAction, m_findNext});
    QMenu* test = menuBar()->addMenu(tr("&Тест"));
    test->setObjectName(QStringLiteral("menuTest"));
    test->addAction(m_try);
    test->addAction(m_examOptions);

    QToolBar* bar = addToolBar(tr("Вопросы"));
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setMovable(false);
    bar->addActions({m_save, m_undoAction, m_redoAction});
    bar->addSeparator();
    bar->addActions({m_add, m_insert, m_duplicate, m_delete, m_up, m_down});
    bar->addSeparator();
    bar->addAction(m_try);
    bar->addSeparator();
    m_find = new QLineEdit(bar);
    m_find->setObjectName(QStringLiteral("find"));
    m_find->setPlaceholderText(tr("Найти в вопросах и ответах"));
    m_find->setAccessibleName(tr("Найти"));
    m_find->setClearButtonEnabled(true);
    m_find->setMaximumWidth(280);
    connect(m_find, &QLineEdit::returnPressed, this, &TeacherWindow::findNext);
    bar->addWidget(m_find);
}

void TeacherWindow::open()
{
    m_access = questions::accessTo(m_path);
    m_table = questions::QuestionTable();
    m_stamp = {};
    QString problem;
    if (m_access.level != questions::TestAccess::None && QFileInfo::exists(m_path)) {
        try {
            qint64 trailing = 0;
            m_table = questions::QuestionTable::read(m_path, &m_stamp, &trailing);
            if (trailing > 0)
                problem =
                    tr("В конце файла %1 байт — часть записи; при сохранении её не будет.").arg(trailing);
        } catch (const Exception& e) {
            m_access = {questions::TestAccess::None, tr("Тест %1 не открыть: %2").arg(m_path, e.message())};
        }
    }
    if (m_access.level == questions::TestAccess::Write && m_access.everyoneMayWrite && !m_passwordGiven)
        askPassword();
    m_options = m_savedOptions = {};
    if (m_access.level != questions::TestAccess::None) {
        m_options = exam::readTestOptions(m_path, runtime::isTestBuild());
        for (const QString& warning : m_options.warnings)
            qWarning("%s", qPrintable(warning));
        m_options.warnings.clear();
        m_savedOptions = m_options;
    }
    m_undo.clear();
    m_model.setReadOnly(m_access.level != questions::TestAccess::Write);
    m_form->setReadOnly(m_model.readOnly());
    m_model.reset();
    const QString banner = m_access.why.isEmpty() ? problem : m_access.why;
    m_banner->setText(banner);
    m_banner->setVisible(!banner.isEmpty());
    m_view->setEnabled(m_access.level != questions::TestAccess::None);
    if (m_model.rowCount() > 0)
        selectRows(0, 1);
    else
        m_form->showRow(-1);
    updateTitle();
    updateActions();
}

void TeacherWindow::askPassword()
{
    const QString settings = runtime::installationSettingsPath();
    if (!passwords::passwordIsSet(settings)) {
        m_access = {questions::TestAccess::ReadOnly,
                    tr("Только просмотр: этот тест может менять любой пользователь компьютера, а "
                       "пароль установки не задан (его задаёт администратор командой quiz-password).")};
        return;
    }
    for (;;) {
        QInputDialog dialog(this);
        dialog.setObjectName(QStringLiteral("passwordDialog"));
        dialog.setWindowTitle(tr("Учительская"));
        dialog.setLabelText(tr("Этот тест может менять любой пользователь компьютера. Чтобы "
                               "править его, введите пароль установки (тот же, что у редактора "
                               "вопросов):"));
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setOkButtonText(tr("Войти"));
        dialog.setCancelButtonText(tr("Только просмотр"));
        if (dialog.exec() != QDialog::Accepted) {
            m_access = {questions::TestAccess::ReadOnly, tr("Только просмотр: пароль установки не введён.")};
            return;
        }
        if (passwords::checkPassword(settings, dialog.textValue())) {
            m_passwordGiven = true;
            return;
        }
        QMessageBox box(QMessageBox::Warning, tr("Учительская"), tr("Пароль неверен."), QMessageBox::Ok,
                        this);
        box.setObjectName(QStringLiteral("wrongPassword"));
        box.exec();
    }
}

void TeacherWindow::updateTitle()
{
    // The application's name ("Учительская") follows the file's in the title.
    setWindowTitle(QStringLiteral("%1[*]").arg(QFileInfo(m_path).fileName()));
    setWindowModified(isModified());
}

void TeacherWindow::updateActions()
{
    const bool write = m_access.level == questions::TestAccess::Write;
    const bool any = !selectedRows().empty();
    m_save->setEnabled(write);
    m_import->setEnabled(write);
    m_backups->setEnabled(write);
    m_try->setEnabled(m_access.level != questions::TestAccess::None);
    m_examOptions->setEnabled(write);
    m_export->setEnabled(m_access.level != questions::TestAccess::None && m_model.rowCount() > 0);
    m_add->setEnabled(write);
    m_insert->setEnabled(write);
    m_duplicate->setEnabled(write && any);
    m_delete->setEnabled(write && any);
    m_up->setEnabled(write && any);
    m_down->setEnabled(write && any);
    // Undo is the stack's own business, but a view never undoes.
    if (!write) {
        m_undoAction->setEnabled(false);
        m_redoAction->setEnabled(false);
    }
}

std::vector<int> TeacherWindow::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        rows.push_back(i.row());
    if (rows.empty() && m_view->currentIndex().isValid())
        rows.push_back(m_view->currentIndex().row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TeacherWindow::selectRows(int first, int count)
{
    if (count <= 0 || first < 0 || first >= m_model.rowCount())
        return;
    QItemSelectionModel* s = m_view->selectionModel();
    s->setCurrentIndex(m_model.index(first, QuestionModel::Line1), QItemSelectionModel::NoUpdate);
    s->select(QItemSelection(m_model.index(first, 0),
                             m_model.index(first + count - 1, QuestionModel::ColumnCount - 1)),
              QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(m_model.index(first, QuestionModel::Number));
    m_form->showRow(first);
}

void TeacherWindow::addQuestion(bool atEnd)
{
    const std::vector<int> rows = selectedRows();
    const int row = atEnd || rows.empty() ? m_model.rowCount() : rows.front();
    m_model.insertRecords(row, {emptyQuestion()}, tr("новый вопрос"));
    selectRows(row, 1);
    m_form->findChild<QLineEdit*>(QStringLiteral("line1"))->setFocus();
}

void TeacherWindow::duplicateQuestions()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    std::vector<TQuestionRec> copies;
    for (const int r : rows)
        copies.push_back(m_model.record(r));
    const int at = rows.back() + 1;
    m_model.insertRecords(at, copies, tr("копия вопросов"));
    selectRows(at, static_cast<int>(copies.size()));
}

void TeacherWindow::deleteQuestions()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    m_model.removeRows(rows);
    selectRows(std::min(rows.front(), m_model.rowCount() - 1), 1);
}

void TeacherWindow::moveQuestions(int step)
{
    const std::vector<int> rows = selectedRows();
    if (!m_model.moveRows(rows, step))
        return;
    QItemSelection moved;
    for (const int r : rows)
        moved.select(m_model.index(r + step, 0), m_model.index(r + step, QuestionModel::ColumnCount - 1));
    m_view->selectionModel()->setCurrentIndex(m_model.index(rows.front() + step, QuestionModel::Line1),
                                              QItemSelectionModel::NoUpdate);
    m_view->selectionModel()->select(moved, QItemSelectionModel::ClearAndSelect);
    m_form->showRow(rows.front() + step);
}

void TeacherWindow::findNext()
{
    const QString wanted = m_find->text().trimmed();
    const int count = m_model.rowCount();
    if (wanted.isEmpty() || count == 0)
        return;
    const int start = m_view->currentIndex().isValid() ? m_view->currentIndex().row() + 1 : 0;
    for (int k = 0; k < count; ++k) {
        const int row = (start + k) % count;
        for (int c = QuestionModel::Line1; c <= QuestionModel::Answer5; ++c)
            if (m_model.index(row, c).data().toString().contains(wanted, Qt::CaseInsensitive)) {
                selectRows(row, 1);
                statusBar()->clearMessage();
                return;
            }
    }
    statusBar()->showMessage(tr("«%1» не найдено").arg(wanted), 5000);
}

void TeacherWindow::tryOut()
{
    // A quiz window of its own over the test as it stands here, in direct mode whatever judge the
    // installation names, recording nothing: exactly what a pupil would meet. So are its exam
    // options, unsaved ones included, under the installation's keys as the quiz has them.
    exam::ExamOptions options =
        exam::withInstallation(m_options, runtime::installationSettingsPath(), runtime::isTestBuild());
    for (const QString& warning : options.warnings)
        qWarning("%s", qPrintable(warning));
    const QString name = QFileInfo(m_path).fileName();
    m_tryWindow = std::make_unique<TAnsForm>();
    if (options.anyOn())
        m_tryWindow->useSource(
            std::make_unique<exam::PlannedSource>(m_table.records(), name, std::move(options)));
    else
        m_tryWindow->useSource(std::make_unique<exam::MemorySource>(m_table.records(), name));
    m_tryWindow->showForm();
}

void TeacherWindow::editExamOptions()
{
    if (m_access.level != questions::TestAccess::Write)
        return;
    ExamOptionsDialog dialog(m_options, runtime::installationSettingsPath(), m_table.count(), this);
    if (dialog.exec() == QDialog::Accepted)
        setExamOptions(dialog.options());
}

void TeacherWindow::setExamOptions(const exam::ExamOptions& options)
{
    if (exam::sameOptions(options, m_options))
        return;
    m_undo.push(new OptionsChange(m_options, options, [this](const exam::ExamOptions& o) { m_options = o; }));
}

bool TeacherWindow::testAsSaved() const
{
    if (!(questions::stampOf(m_path) == m_stamp) || !m_stamp.exists)
        return false;
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == m_table.bytes();
}

void TeacherWindow::importText()
{
    const QString text =
        QFileDialog::getOpenFileName(this, tr("Импорт вопросов из текста"), QFileInfo(m_path).absolutePath(),
                                     tr("Тексты с вопросами (*.txt *.gift *.aiken);;Все файлы (*)"));
    if (!text.isEmpty())
        importFrom(text);
}

void TeacherWindow::importFrom(const QString& text)
{
    ImportDialog dialog(text, this);
    dialog.exec();
    if (dialog.choice() == ImportDialog::Add) {
        const int at = m_model.rowCount();
        m_model.insertRecords(at, dialog.records(), tr("импорт"));
        selectRows(at, static_cast<int>(dialog.records().size()));
    } else if (dialog.choice() == ImportDialog::Replace) {
        m_model.replaceAll(dialog.records(), tr("импорт вместо теста"));
        selectRows(0, 1);
    }
}

void TeacherWindow::exportText()
{
    const QString native = tr("Свой текст (*.txt)");
    const QString aiken = tr("Aiken для платформ обучения (*.txt)");
    const QString gift = tr("GIFT для платформ обучения (*.gift *.txt)");
    QString filter = native;
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Экспорт теста в текст"), QFileInfo(m_path).absolutePath() + tr("/вопросы.txt"),
        QStringList{native, aiken, gift}.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty())
        return;
    exportTo(path, filter == aiken  ? ExportForm::Aiken
                   : filter == gift ? ExportForm::Gift
                                    : ExportForm::Native);
}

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
    const QByteArray text = questions::formats::writeText(*format, m_table.records(), &refused);
    try {
        questions::ReplacingWriter out(path);
        out.write(text);
        out.commit();
    } catch (const Exception& e) {
        report(e.message());
        return false;
    }
    const int written = m_table.count() - static_cast<int>(refused.size());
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
    BackupsDialog dialog(m_path, this);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen() == 0)
        return;
    m_model.replaceAll(dialog.records(), tr("копия %1").arg(dialog.chosen()));
    selectRows(0, 1);
    statusBar()->showMessage(
        tr("Копия %1 возвращена в окно; сохраните тест, и нынешний останется копией.").arg(dialog.chosen()),
        8000);
}

bool TeacherWindow::save()
{
    if (m_access.level != questions::TestAccess::Write)
        return false;
    const bool optionsChanged = !exam::sameOptions(m_options, m_savedOptions);
    try {
        // Options changed alone leave the test and its copies as they are.
        const bool testSaved = !optionsChanged || !testAsSaved();
        if (testSaved)
            m_stamp = questions::saveTable(m_path, m_table, m_stamp);
        if (optionsChanged) {
            exam::writeTestOptions(m_path, m_options);
            m_savedOptions = m_options;
        }
        m_undo.setClean();
        statusBar()->showMessage(
            testSaved ? tr("Сохранено: вопросов %1, прежний тест — копия 1").arg(m_table.count())
                      : tr("Параметры экзамена сохранены в %1")
                            .arg(QFileInfo(exam::optionsFileOf(m_path)).fileName()),
            5000);
        return true;
    } catch (const questions::ChangedOnDisk&) {
        changedOnDisk();
    } catch (const Exception& e) {
        report(e.message());
    }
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
    box.setDefaultButton(cancel);
    box.exec();
    if (box.clickedButton() == reload)
        open();
    else if (box.clickedButton() == copy)
        saveCopy();
}

bool TeacherWindow::saveCopy()
{
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Сохранить копию теста"), QFileInfo(m_path).absolutePath(),
                                     tr("Тесты (*.rec);;Все файлы (*)"));
    if (path.isEmpty())
        return false;
    try {
        questions::saveTable(path, m_table, questions::stampOf(path));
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
    if (isModified() && m_access.level == questions::TestAccess::Write) {
        QMessageBox box(QMessageBox::Question, tr("Учительская"),
                        tr("В тесте есть несохранённые правки. Сохранить их?"),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("unsaved"));
        box.button(QMessageBox::Save)->setText(tr("&Сохранить"));
        box.button(QMessageBox::Discard)->setText(tr("&Не сохранять"));
        box.button(QMessageBox::Cancel)->setText(tr("Отмена"));
        box.setDefaultButton(QMessageBox::Save);
        const int answer = box.exec();
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save())) {
            event->ignore();
            return;
        }
    }
    const auto settings = userSettings();
    settings->setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings->setValue(QStringLiteral("window/splitter"), m_splitter->saveState());
    event->accept();
}

} // namespace teacher
