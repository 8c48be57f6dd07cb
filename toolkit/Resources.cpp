// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Resources.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Desktop.h"
#include "toolkit/Jpeg.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QPalette>
#include <cmath>

QColor clBtnFace()
{
    return QApplication::palette().color(QPalette::Button);
}

double toolkit::contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {
struct StandIn
{
    const char* named;
    const char* debian;
};
constexpr StandIn kStandIns[] = {
    {"Baltica", "PT Sans"},
    {"Kudriashov", "PT Serif"},
    {"Times New Roman", "Liberation Serif"},
};
} // namespace

QFont toolkit::pixelFont(const QString& family, int pixelHeight, bool bold)
{
    // A family this system lacks is asked for by its stand-in's name at once: looking for the
    // missing one and its fallbacks first costs a millisecond for each face at start-up. Looked
    // up among the installed families: hasFamily() would first have the font configuration
    // resolve the name as an alias, which costs more than all the windows' making.
    QString shown = family;
    for (const StandIn& s : kStandIns) {
        if (family == QLatin1String(s.named) &&
            !QFontDatabase::families().contains(family, Qt::CaseInsensitive))
            shown = QString::fromLatin1(s.debian);
    }
    QFont font(shown);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void toolkit::installFontFallbacks()
{
    for (const StandIn& s : kStandIns)
        QFont::insertSubstitution(QString::fromLatin1(s.named), QString::fromLatin1(s.debian));
}

const QIcon& toolkit::programIcon()
{
    static const QIcon icon(QPixmap::fromImage(readResource(QStringLiteral(":/pictures/icon.ico"))));
    return icon;
}

QImage toolkit::readResource(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"bmp" || suffix == u"ico") {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return suffix == u"bmp" ? decodeBmp(bytes) : decodeIco(bytes);
    }
    // Left to find the format itself, Qt asks every image plugin about the data (and loads them).
    QImageReader reader(path, suffix.toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QString toolkit::doubleDensityPath(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    return dot > slash ? path.left(dot) + QStringLiteral("@2x") + path.mid(dot)
                       : path + QStringLiteral("@2x");
}

QPixmap glyphImage(const QImage& twoImages, int index)
{
    if (twoImages.isNull())
        return {};
    const int w = twoImages.width() / 2;
    QImage part = twoImages.copy(index * w, 0, w, twoImages.height()).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = twoImages.pixel(0, twoImages.height() - 1);
    for (int y = 0; y < part.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if (row[x] == key)
                row[x] = 0;
        }
    }
    return QPixmap::fromImage(part);
}
