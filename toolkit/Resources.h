// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The look the windows share: the colours by name, fonts given by pixel height with their
// stand-ins, the program's icon, and pictures read from the resources.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>

// The button face colour, which is also every window's background.
QColor clBtnFace();
constexpr QColor clRed{255, 0, 0};
constexpr QColor clBlue{0, 0, 255};
constexpr QColor clYellow{255, 255, 0};
constexpr QColor clGreen{0, 128, 0};
constexpr QColor clAqua{0, 255, 255};
constexpr QColor clBlack{0, 0, 0};

namespace toolkit {
// How far apart two colours are to the eye: the ratio of their relative luminances (each + 0.05),
// 1 for the same colour, 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);
// A font given by its character height in pixels, as the layouts record it.
QFont pixelFont(const QString& family, int pixelHeight, bool bold = false);
// Families the layouts name that a Linux desktop lacks, mapped to Debian's Cyrillic fonts.
void installFontFallbacks();
// The program's icon, decoded once and shared by every window that shows it.
const QIcon& programIcon();
// A picture of the resources read in the format its name gives, with no other format tried.
QImage readResource(const QString& path);
// Where the resources keep the drawing of `path` for screens of twice the pixel density.
QString doubleDensityPath(const QString& path);
} // namespace toolkit

// The two glyph images of a bitmap, each with the bottom-left pixel's colour made transparent.
QPixmap glyphImage(const QImage& twoImages, int index);
