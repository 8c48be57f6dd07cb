// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question editor: showing it starts an empty "tovi.rec"; each press of "Ввод" appends one
// record built from the ten fields.

#include "core/questions/QuestionRec.h"
#include "core/questions/QuestionSlot.h"
#include "toolkit/Form.h"
#include "ui_Data.h"

#include <cstdint>

class TDataForm : public TForm, public Ui::TDataForm
{
    Q_OBJECT
public:
    explicit TDataForm(QWidget* parent = nullptr);
    void Button1Click();

    // Records written since the program started; wraps from 255 to 0 and is never reset.
    std::uint8_t EnteredCount = 0;
    QuestionSlot QuestionFile;

protected:
    void FormShow() override;
    void FormClose() override;
};

extern TDataForm* DataForm;
