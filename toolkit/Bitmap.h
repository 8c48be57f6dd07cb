// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The resources' bitmaps and the icon decoded here: through Qt's image reader, even a format it
// has built in makes it look through every image plugin on the system first.

#include <QByteArray>
#include <QImage>

namespace toolkit {

// An uncompressed Windows bitmap (BMP) of 1, 4, 8, 24 or 32 bits a pixel, as Qt's reader gives
// it: a colour table image up to 8 bits. A file it cannot read gives a null image.
QImage decodeBmp(const QByteArray& bytes);
// The first picture of an icon file (ICO) in that form, its mask made transparent.
QImage decodeIco(const QByteArray& bytes);

} // namespace toolkit
