// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The workspace's commands: each an action of the window with its shortcut, in the menus and on
// the tool bar beside the find field, and which of them the test and the selection leave on.
// The window connects each to what it does.

#include "core/questions/TestAccess.h"

#include <QObject>

QT_BEGIN_NAMESPACE
class QAction;
class QLineEdit;
class QMainWindow;
class QUndoStack;
class QWidget;
QT_END_NAMESPACE

namespace teacher {

class WorkspaceActions : public QObject
{
    Q_OBJECT
public:
    // `questions`: the table of questions, where Delete acts.
    WorkspaceActions(QMainWindow* window, QUndoStack& undo, QWidget* questions);

    // What the account may do with the test; whether questions are chosen, and the test has any.
    void update(questions::TestAccess::Level level, bool anyChosen, bool anyQuestion);

    QAction *save, *close, *importText, *exportText, *backups;
    QAction *undo, *redo, *add, *insert, *duplicate, *remove, *up, *down, *find, *findNext;
    QAction *tryOut, *examOptions;
    QLineEdit* findField;
};

} // namespace teacher
