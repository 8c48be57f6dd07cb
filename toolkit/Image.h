// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Picture boxes that stretch their picture.

#include <QImage>
#include <QWidget>
#include <future>

// A picture box that stretches its picture to fill the whole box. The stretched picture is made
// once for the box's size on the screen and kept.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    // A JPEG picture of the resources, decoded and stretched to the box when first asked for. On a screen of
    // more than one device pixel per pixel its drawing for twice the density, when there is one, is stretched
    // instead.
    void setPictureResource(const QString& path);
    // Decodes a picture not decoded yet; its failure comes out here (Exception).
    const QImage& picture() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Prepared
    {
        QImage picture;
        QImage dense;
        bool denseRead = false;
        QImage stretched;
    };
    static QImage denseOf(const QString& path);
    static QImage stretched(const QImage& source, QSize box, qreal ratio);

    mutable std::future<Prepared> m_preparing;
    mutable QImage m_picture;
    mutable QImage m_dense;
    mutable bool m_denseRead = false;
    mutable QPixmap m_shown;
    QString m_resource;
};
