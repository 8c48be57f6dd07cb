// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

namespace toolkit {

// Decodes a JPEG picture (greyscale or three-component) with libjpeg. A file that is not a
// whole JPEG picture fails with an Exception naming what is wrong.
QImage decodeJpeg(const QByteArray& bytes);

// A picture from the program's resources, e.g. ":/pictures/banner.jpg".
QImage loadJpegResource(const QString& path);

} // namespace toolkit
