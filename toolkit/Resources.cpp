// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Resources.h"

#include "toolkit/Desktop.h"
#include "toolkit/Jpeg.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QPalette>
#include <future>

QColor clBtnFace()
{
    return QApplication::palette().color(QPalette::Button);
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
    // missing one and its fallbacks first costs a millisecond for each face at start-up.
    QString shown = family;
    for (const StandIn& s : kStandIns) {
        if (family == QLatin1String(s.named) && !QFontDatabase::hasFamily(family))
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

namespace {
std::shared_future<QImage>& programIconImage()
{
    static std::shared_future<QImage> image;
    return image;
}
} // namespace

void toolkit::prepareProgramIcon()
{
    if (!programIconImage().valid())
        programIconImage() = std::async(std::launch::async, [] {
                                 return readResource(QStringLiteral(":/pictures/icon.ico"));
                             }).share();
}

const QIcon& toolkit::programIcon()
{
    prepareProgramIcon();
    static const QIcon icon(QPixmap::fromImage(programIconImage().get()));
    return icon;
}

QImage toolkit::readResource(const QString& path)
{
    // Left to find the format itself, Qt asks every image plugin about the data (and loads them).
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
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
