// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Image.h"

#include "toolkit/Jpeg.h"
#include "toolkit/Resources.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

// --- TImage --------------------------------------------------------------------------------

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setToolTip(QString());
}

void TImage::setPicture(const QImage& picture)
{
    m_preparing = {};
    m_picture = picture;
    m_resource.clear();
    m_dense = QImage();
    m_denseRead = false;
    m_shown = QPixmap();
    update();
}

void TImage::setPictureResource(const QString& path)
{
    setPicture(QImage());
    m_resource = path;
    const QSize box = size();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // Decoded when first asked for, on this thread: a thread of its own costs more to start than
    // the small picture takes to decode.
    m_preparing = std::async(std::launch::deferred, [path, box, ratio] {
        Prepared ready;
        ready.picture = toolkit::loadJpegResource(path);
        ready.denseRead = ratio > 1;
        if (ready.denseRead)
            ready.dense = denseOf(path);
        ready.stretched = stretched(ready.dense.isNull() ? ready.picture : ready.dense, box, ratio);
        return ready;
    });
}

const QImage& TImage::picture() const
{
    if (m_preparing.valid()) {
        Prepared ready = m_preparing.get(); // a failure leaves nothing to wait for next time
        m_picture = std::move(ready.picture);
        m_dense = std::move(ready.dense);
        m_denseRead = ready.denseRead;
        m_shown = QPixmap::fromImage(std::move(ready.stretched));
    }
    return m_picture;
}

QImage TImage::denseOf(const QString& path)
{
    const QString dense = toolkit::doubleDensityPath(path);
    try {
        if (QFile::exists(dense))
            return toolkit::loadJpegResource(dense);
    } catch (const std::exception&) {
        // a damaged drawing for dense screens: the ordinary one is stretched instead
    }
    return {};
}

QImage TImage::stretched(const QImage& source, QSize box, qreal ratio)
{
    // Stretched once, the way a paint would stretch it, and then only copied. In bands: Qt hands
    // a fill of more than 96 rows to a pool of threads, which it would start for this.
    const QSize device = (QSizeF(box) * ratio).toSize();
    if (device.isEmpty() || source.isNull())
        return {};
    QImage shown(device, QImage::Format_RGB32);
    QPainter stretch(&shown);
    stretch.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target{QPointF(), QSizeF(device)};
    for (int top = 0; top < device.height(); top += 64) {
        stretch.setClipRect(QRect(0, top, device.width(), 64));
        stretch.drawImage(target, source);
    }
    stretch.end();
    shown.setDevicePixelRatio(ratio);
    return shown;
}

void TImage::paintEvent(QPaintEvent*)
{
    try {
        if (picture().isNull())
            return;
    } catch (const std::exception&) {
        return; // reported where the picture was asked for; nothing to paint
    }
    const qreal ratio = devicePixelRatioF();
    const QSize device = (QSizeF(size()) * ratio).toSize();
    if (m_shown.size() != device || m_shown.devicePixelRatio() != ratio) {
        const QImage* source = &m_picture;
        if (ratio > 1 && !m_resource.isEmpty()) {
            if (!m_denseRead) {
                m_denseRead = true;
                m_dense = denseOf(m_resource);
            }
            if (!m_dense.isNull())
                source = &m_dense;
        }
        m_shown = QPixmap::fromImage(stretched(*source, size(), ratio));
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_shown);
}
