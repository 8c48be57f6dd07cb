// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quiz window's measure of its texts, for the commands: the window's font, mapped to the face
// that stands in for it as the program maps it, measured as its labels measure themselves. Needs
// a QGuiApplication (the offscreen platform is enough).

#include "core/questions/formats/ScreenFit.h"

#include <QFontMetrics>
#include <array>
#include <vector>

namespace tools {

class ScreenMeasure final : public questions::formats::ScreenFit
{
public:
    ScreenMeasure();
    questions::formats::Overflow overflow(QStringView text, questions::formats::Field field) const override;
    questions::formats::Overflow storedOverflow(QByteArrayView stored,
                                                questions::formats::Field field) const override;

private:
    int advance(char16_t c) const;

    QFontMetrics m_metrics;
    mutable std::vector<int> m_advances;   // per character, -1 until measured
    std::array<int, 256> m_storedAdvances; // per stored byte
    int m_widest = 0;                      // of them
};

} // namespace tools
