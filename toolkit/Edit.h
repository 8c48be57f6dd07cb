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
    // The characters after the first `count` are drawn tinted and the tooltip says that only
    // `count` are kept; typing goes on unlimited. 0 marks nothing.
    void setKeptLength(int count);
    // When the focus moves on to another control, the field shows its text from the start again.
    void setHomeOnLeave(bool on) { m_homeOnLeave = on; }

protected:
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void firstShowing() override { takeUpFont(); }
    void takeUpFont();
    void markPastKept();

    QStyle* m_maskStyle = nullptr;
    bool m_fontPending = false;
    int m_keptLength = 0;
    bool m_homeOnLeave = false;
};
