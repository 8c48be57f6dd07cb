// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/preparation/Pw.h"

#include "toolkit/Resources.h"

#include "core/passwords/PasswordCheck.h"
#include "core/runtime/Installation.h"
#include "toolkit/Guard.h"
#include "windows/preparation/Data.h"

// Checks a typed password against the installation's settings and, on a match, shows the question
// editor through the global DataForm, which must exist by then. Either button empties the field
// and closes the dialog, so nothing typed is left in it for the next showing.
TPassDlg* PassDlg = nullptr;

TPassDlg::TPassDlg(QWidget* parent) : TForm(parent)
{
    setupUi(this);
    // A dialog frame: the close box only, no icon, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(252, 99);
    setWindowFont(toolkit::pixelFont(QStringLiteral("Baltica"), 13));
    Password->setPasswordChar(u'#');
    for (TBitBtn* b : {OKBtn, CancelBtn}) {
        b->setMargin(2);
        b->setSpacing(-1);
    }
    OKBtn->setGlyphResource(QStringLiteral(":/pictures/ok.bmp"));
    CancelBtn->setGlyphResource(QStringLiteral(":/pictures/cancel.bmp"));
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);
    toolkit::connectHandler(OKBtn, &QPushButton::clicked, this, &TPassDlg::OKBtnClick);
    toolkit::connectHandler(CancelBtn, &QPushButton::clicked, this, &TPassDlg::CancelBtnClick);
}

void TPassDlg::OKBtnClick()
{
    // The text is copied before the field is emptied below.
    const QString typed = Password->text();
    if (passwords::checkPassword(runtime::installationSettingsPath(), typed))
        DataForm->showForm();
    // Reached whether or not the password matched: after a wrong one this handler closes the
    // dialog just the same.
    closeForm();
    Password->setText(QString());
}

void TPassDlg::CancelBtnClick()
{
    Password->setText(QString());
    closeForm();
}
