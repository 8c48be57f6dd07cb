// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/teacher/WorkspaceActions.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QUndoStack>

namespace teacher {

WorkspaceActions::WorkspaceActions(QMainWindow* window, QUndoStack& undoStack, QWidget* questions)
    : QObject(window)
{
    // Makes an action owned by the window and adds it to the window itself, so its shortcut does
    // not depend on a menu or tool bar holding it. The object name lets it be found with
    // findChild().
    const auto action = [window](const QString& name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, window);
        a->setObjectName(name);
        a->setShortcut(key);
        window->addAction(a);
        return a;
    };
    // The standard keys (Save, Undo, Find and the like) are resolved by Qt for the platform; the
    // others are fixed combinations, the same everywhere.
    save = action(QStringLiteral("actionSave"), tr("&Сохранить"), QKeySequence::Save);
    close = action(QStringLiteral("actionClose"), tr("&Закрыть"), QKeySequence::Quit);
    importText =
        action(QStringLiteral("actionImport"), tr("&Импорт из текста…"), QKeySequence(Qt::CTRL | Qt::Key_I));
    exportText =
        action(QStringLiteral("actionExport"), tr("&Экспорт в текст…"), QKeySequence(Qt::CTRL | Qt::Key_E));
    backups =
        action(QStringLiteral("actionBackups"), tr("&Копии теста…"), QKeySequence(Qt::CTRL | Qt::Key_B));
    // The stack makes these two itself: it keeps them enabled only while there is a step to undo
    // or redo, and puts the step's name after the prefix. After a change of the exam options the
    // text reads "Отменить параметры экзамена".
    undo = undoStack.createUndoAction(window, tr("&Отменить"));
    undo->setObjectName(QStringLiteral("actionUndo"));
    undo->setShortcut(QKeySequence::Undo);
    redo = undoStack.createRedoAction(window, tr("&Повторить"));
    redo->setObjectName(QStringLiteral("actionRedo"));
    redo->setShortcut(QKeySequence::Redo);
    // Undo and redo did not pass through the helper above, so they are added to the window here.
    window->addAction(undo);
    window->addAction(redo);
    add =
        action(QStringLiteral("actionAdd"), tr("&Новый вопрос в конце"), QKeySequence(Qt::CTRL | Qt::Key_N));
    insert = action(QStringLiteral("actionInsert"), tr("&Вставить вопрос перед выбранным"),
                    QKeySequence(Qt::Key_Insert));
    duplicate =
        action(QStringLiteral("actionDuplicate"), tr("&Дублировать"), QKeySequence(Qt::CTRL | Qt::Key_D));
    remove = action(QStringLiteral("actionDelete"), tr("&Удалить"), QKeySequence::Delete);
    up = action(QStringLiteral("actionUp"), tr("В&ыше"), QKeySequence(Qt::ALT | Qt::Key_Up));
    down = action(QStringLiteral("actionDown"), tr("Н&иже"), QKeySequence(Qt::ALT | Qt::Key_Down));
    find = action(QStringLiteral("actionFind"), tr("&Найти…"), QKeySequence::Find);
    tryOut = action(QStringLiteral("actionTry"), tr("&Попробовать"), QKeySequence(Qt::Key_F5));
    tryOut->setToolTip(tr("Пройти тест в окне опроса, как ученик, с несохранёнными правками; "
                          "результат не записывается"));
    examOptions = action(QStringLiteral("actionExamOptions"), tr("Параметры &экзамена…"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    examOptions->setToolTip(tr("Перемешивание вопросов и ответов, выбор части вопросов, время на тест"));
    findNext = action(QStringLiteral("actionFindNext"), tr("Найти &далее"), QKeySequence::FindNext);
    // The table's own Delete would be eaten by an open editor; the action's belongs to the window.
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    questions->addAction(remove);

    // menuBar() creates the bar on the first call. The menus and the tool bar below share the same
    // QAction objects, so enabling or disabling one in update() shows in every place at once.
    QMenu* file = window->menuBar()->addMenu(tr("&Файл"));
    file->setObjectName(QStringLiteral("menuFile"));
    file->addAction(save);
    file->addSeparator();
    file->addActions({importText, exportText, backups});
    file->addSeparator();
    file->addAction(close);
    QMenu* edit = window->menuBar()->addMenu(tr("&Правка"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    edit->addActions({undo, redo});
    edit->addSeparator();
    edit->addActions({add, insert, duplicate, remove});
    edit->addSeparator();
    edit->addActions({up, down});
    edit->addSeparator();
    edit->addActions({find, findNext});
    QMenu* test = window->menuBar()->addMenu(tr("&Тест"));
    test->setObjectName(QStringLiteral("menuTest"));
    test->addAction(tryOut);
    test->addAction(examOptions);

    QToolBar* bar = window->addToolBar(tr("Вопросы"));
    // QMainWindow::saveState() tells tool bars apart by object name, so this one needs a name that
    // stays the same.
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setMovable(false);
    bar->addActions({save, undo, redo});
    bar->addSeparator();
    bar->addActions({add, insert, duplicate, remove, up, down});
    bar->addSeparator();
    bar->addAction(tryOut);
    bar->addSeparator();
    findField = new QLineEdit(bar);
    findField->setObjectName(QStringLiteral("find"));
    findField->setPlaceholderText(tr("Найти в вопросах и ответах"));
    findField->setAccessibleName(tr("Найти"));
    findField->setClearButtonEnabled(true);
    findField->setMaximumWidth(280);
    // The bar wraps the field in an action of its own; the field is not one of the commands and
    // update() leaves it alone.
    bar->addWidget(findField);
    // Find is wired here because it only moves the focus to the field; the search itself is not
    // started. With the field as context, the connection ends when the field is destroyed.
    // Selecting the old text lets the next typing replace it.
    connect(find, &QAction::triggered, findField, [field = findField] {
        field->setFocus();
        field->selectAll();
    });
}

// Nothing here watches the test or the selection: the caller must call this again whenever the
// access, the chosen rows or the presence of questions changes. Close, find and find next are not
// touched, so they work at any access level.
void WorkspaceActions::update(questions::TestAccess::Level level, bool anyChosen, bool anyQuestion)
{
    const bool write = level == questions::TestAccess::Write;
    save->setEnabled(write);
    importText->setEnabled(write);
    backups->setEnabled(write);
    // Trying the test needs only the right to read, so a view keeps it.
    tryOut->setEnabled(level != questions::TestAccess::None);
    examOptions->setEnabled(write);
    // Export also needs only reading, but there must be something to write: an empty test leaves
    // it off even with full access.
    exportText->setEnabled(level != questions::TestAccess::None && anyQuestion);
    add->setEnabled(write);
    // Insert does not ask for a chosen row, unlike the four below. With Write and nothing chosen,
    // add and insert are on while duplicate, remove, up and down are off; with ReadOnly all six
    // are off, chosen row or not.
    insert->setEnabled(write);
    duplicate->setEnabled(write && anyChosen);
    remove->setEnabled(write && anyChosen);
    up->setEnabled(write && anyChosen);
    down->setEnabled(write && anyChosen);
    // Undo is the stack's own business, but a view never undoes.
    if (!write) {
        // Only the off state is forced. Setting them on under Write would offer undo on an empty
        // stack, so that case is left to the stack.
        undo->setEnabled(false);
        redo->setEnabled(false);
    }
}

} // namespace teacher
