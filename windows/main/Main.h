// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The launcher window. The program is four windows, created once and hidden at start-up in this order and
// alive for the whole run:
//   MainForm (here)          the launcher: "Опрос" shows AnsForm, "Подготовка данных" PassDlg;
//   DataForm (preparation/)  the question editor, which writes a new "tovi.rec";
//   AnsForm  (quiz/)         the quiz window, which reads "tovi.rec" and grades;
//   PassDlg  (preparation/)  the password dialog that shows DataForm on the right password.
// The quiz window and the editor each reach the questions file through a file slot of their own
// (core/questions/QuestionSlot.h). Every handler runs inside toolkit::guarded (toolkit/Guard.h), which
// shows a failure in the error box; closing MainForm ends the program.

#include "toolkit/Form.h"
#include "ui_Main.h"

class TMainForm : public TForm, public Ui::TMainForm
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    // The pictures and the icon are decoded while the other windows are made; a damaged picture
    // fails here.
    void waitForPictures();
    void BitBtn2Click();
    void BitBtn1Click();
};

extern TMainForm* MainForm;
