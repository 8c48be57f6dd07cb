// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The password dialog that guards the question editor. Modeless; all its effect is in its two
// button handlers.

#include "toolkit/Form.h"
#include "ui_Pw.h"

class TPassDlg : public TForm, public Ui::TPassDlg
{
    Q_OBJECT
public:
    explicit TPassDlg(QWidget* parent = nullptr);
    void OKBtnClick();
    void CancelBtnClick();
};

extern TPassDlg* PassDlg;
