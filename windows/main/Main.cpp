// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/main/Main.h"

#include "toolkit/Resources.h"

#include "toolkit/Guard.h"
#include "windows/preparation/Pw.h"
#include "windows/quiz/Ans.h"

// Builds the launcher window and passes its two button clicks on to the quiz window and the
// password dialog. The constructor names the pictures, and waitForPictures() asks for them later,
// so it has to be called after construction. The clicks go through the global form pointers, which
// must be set by then.
TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : TForm(parent)
{
    setupUi(this);
    setMainForm(true);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(573, 214);
    setWindowFont(toolkit::pixelFont(QStringLiteral("Kudriashov"), 13));

    // A picture button lies above both pictures, and the emblem above the banner.
    Image1->stackUnder(BitBtn1);
    // With the line above, the order from the bottom up is Logotip, Image1, BitBtn1.
    Logotip->stackUnder(Image1);
    Logotip->setPictureResource(QStringLiteral(":/pictures/banner.jpg"));
    Image1->setPictureResource(QStringLiteral(":/pictures/emblem.jpg"));

    const QFont captionFont = toolkit::pixelFont(QStringLiteral("Times New Roman"), 17);
    BitBtn1->setFont(captionFont);
    BitBtn2->setFont(captionFont);
    BitBtn1->setGlyphResource(QStringLiteral(":/pictures/question.bmp"));
    BitBtn2->setGlyphResource(QStringLiteral(":/pictures/keyboard.bmp"));

    toolkit::connectHandler(BitBtn1, &QPushButton::clicked, this, &TMainForm::BitBtn1Click);
    toolkit::connectHandler(BitBtn2, &QPushButton::clicked, this, &TMainForm::BitBtn2Click);
}

void TMainForm::waitForPictures()
{
    // The returned pictures are not used: the calls are made for the waiting and for the failure
    // they may raise.
    Logotip->picture();
    Image1->picture();
    setWindowIcon(toolkit::programIcon());
}

void TMainForm::BitBtn1Click()
{
    AnsForm->showForm();
}

void TMainForm::BitBtn2Click()
{
    PassDlg->showForm();
}
