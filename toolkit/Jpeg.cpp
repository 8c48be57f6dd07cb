// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/Jpeg.h"

#include "core/runtime/Failures.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

namespace toolkit {
namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

// libjpeg's own handler ends the process; jump back to the decoder instead.
void onError(j_common_ptr info)
{
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->text);
    std::longjmp(err->jump, 1);
}

// A damaged picture only raises warnings ("premature end of data"); count them so that it is
// refused rather than shown half grey.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

} // namespace

QImage decodeJpeg(const QByteArray& bytes)
{
    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.emit_message = onMessage;
    err.text[0] = 0;
    QImage image; // constructed before setjmp: nothing with a destructor is created after it

    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        throw Exception(QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(err.text)));
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // A colour picture straight into the 32-bit form the window draws from (libjpeg sets the
    // fourth byte to 0xFF), so that stretching it converts no pixel it fetches. A grey one stays
    // grey: stretched from 32 bits it would come out a shade apart here and there.
    const bool grey = info.num_components == 1;
    info.out_color_space = grey                              ? JCS_GRAYSCALE
                           : Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX
                                                             : JCS_EXT_XRGB;
    jpeg_start_decompress(&info);
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const long warnings = err.base.num_warnings;
    jpeg_destroy_decompress(&info);
    if (warnings > 0)
        throw Exception(QStringLiteral("JPEG error: the picture is damaged"));
    return image;
}

QImage loadJpegResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Picture %1 is missing").arg(path));
    return decodeJpeg(file.readAll());
}

} // namespace toolkit
