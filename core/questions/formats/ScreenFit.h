// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the quiz window shows a text whole. The window draws each question line and answer on
// one line at its font and cuts off what runs past its right edge; measuring needs fonts, which
// the core does not have, so the commands pass in a measure (tools/ScreenMeasure.h).

#include <QString>
#include <QStringView>

namespace questions::formats {

enum class Field
{
    QuestionLine,
    Answer,
};

struct Overflow
{
    int pixels = 0;      // how far the text runs past the window's edge; 0 when it fits
    int hiddenChars = 0; // characters not seen, wholly or in part
};

class ScreenFit
{
public:
    virtual ~ScreenFit() = default;
    virtual Overflow overflow(QStringView text, Field field) const = 0;
    // The same for a text as the record stores it (windows-1251); a measure may answer it
    // faster than by decoding it first.
    virtual Overflow storedOverflow(QByteArrayView stored, Field field) const;
    bool fits(QStringView text, Field field) const { return overflow(text, field).pixels == 0; }
};

// The warning for a text the window cuts off, or an empty string.
QString overflowWarning(const Overflow& overflow);

} // namespace questions::formats
