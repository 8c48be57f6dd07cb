// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Single-line edit fields with a mask character.

#include "toolkit/Form.h"

#include <QLineEdit>

// A single-line edit field; with a mask character set it shows that for every character typed.
// In a window not yet shown, a change of font reaches the field's text only at the first showing.
class TEdit : public QLineEdit, public WaitsForFirstShowing
{
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);
    void setPasswordChar(QChar mask);

protected:
    void changeEvent(QEvent* event) override;

private:
    void firstShowing() override { takeUpFont(); }
    void takeUpFont();

    QStyle* m_maskStyle = nullptr;
    bool m_fontPending = false;
};
