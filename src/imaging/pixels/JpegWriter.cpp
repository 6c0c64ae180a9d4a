/*
 * Encodes a QImage to JPEG bytes in memory through libjpeg. WriteJpeg checks the size, converts
 * the pixels to the row layout libjpeg expects, hands them to Compress and copies the result into
 * a QByteArray. A libjpeg error travels from ErrorExit by longjmp back into Compress, which
 * returns false with the message, so the objects with destructors stay in WriteJpeg, outside the
 * jump.
 */
#include "imaging/pixels/JpegWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace
{

// pub must stay the first member: libjpeg only knows its address, and ErrorExit casts that back to
// the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler never return. The text is formatted before the jump, while
// cinfo still describes the error.
void ErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void NoOutput(j_common_ptr) {}

// Kept apart from anything with a destructor: libjpeg leaves by longjmp on failure.
bool Compress(const QImage &rows, const JpegWriteOptions &o, unsigned char **out, unsigned long *size,
              char *message)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = NoOutput;
    err.message[0] = 0;
    // Set before the first call that can fail, since ErrorExit needs a valid place to jump to.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // With *out null, libjpeg allocates the buffer with malloc, so the caller releases it with
    // free, not delete.
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = JDIMENSION(rows.width());
    cinfo.image_height = JDIMENSION(rows.height());
    cinfo.input_components = o.grey ? 1 : o.cmyk ? 4 : 3;
    cinfo.in_color_space = o.grey ? JCS_GRAYSCALE : o.cmyk ? JCS_CMYK : JCS_RGB;
    // Needs in_color_space to be set already, and overwrites quality, sampling and scan settings,
    // so the choices below must follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(o.quality, 1, 100), TRUE);
    // With chroma fixed at 1 × 1, the luma factors are the subsampling ratio: 2, 2 halves the
    // chroma both ways.
    if (!o.grey && !o.cmyk) {
        cinfo.comp_info[0].h_samp_factor = std::clamp(o.lumaH, 1, 4);
        cinfo.comp_info[0].v_samp_factor = std::clamp(o.lumaV, 1, 4);
        for (int c = 1; c < 3; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (o.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // The profile goes into marker segments, which libjpeg accepts only after the start and before
    // the first scanline.
    if (!o.icc.isEmpty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET *>(o.icc.constData()),
                               unsigned(o.icc.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Inverted CMYK rows (0 is full ink), the form Qt's reader and Adobe's programs take: with
// black k = max(r, g, b), each colour is c = r / k, so that r = c × k comes back.
QImage ToInvertedCmyk(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QImage out(rgb.width(), rgb.height(), QImage::Format_RGBA8888); // 4 bytes a pixel, any meaning
    if (rgb.isNull() || out.isNull())
        return QImage();
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar *p = rgb.constScanLine(y);
        uchar *q = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x, p += 3, q += 4) {
            // For (200, 100, 50), k is 200 and the colours become 255, 128 and 64; 128 × 200 / 255
            // gives back 100. Black has k = 0, so its colours are set to 255, no ink, which also
            // avoids dividing by zero.
            const int k = std::max({p[0], p[1], p[2]});
            for (int c = 0; c < 3; ++c)
                q[c] = uchar(k == 0 ? 255 : (p[c] * 255 + k / 2) / k);
            q[3] = uchar(k);
        }
    }
    return out;
}

} // namespace

QByteArray WriteJpeg(const QImage &picture, const JpegWriteOptions &options, QString *error)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0 ||
        picture.width() > JPEG_MAX_DIMENSION || picture.height() > JPEG_MAX_DIMENSION) {
        if (error)
            *error = QStringLiteral("A JPEG cannot hold a picture of this size");
        return QByteArray();
    }
    const QImage rows = options.cmyk ? ToInvertedCmyk(picture)
                                     : picture.convertToFormat(options.grey ? QImage::Format_Grayscale8
                                                                            : QImage::Format_RGB888);
    if (rows.isNull()) {
        if (error)
            *error = QStringLiteral("Not enough memory to save the picture");
        return QByteArray();
    }
    unsigned char *out = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {0};
    const bool ok = Compress(rows, options, &out, &size, message);
    QByteArray bytes;
    // QByteArray makes its own copy here, so the libjpeg buffer can be freed straight after.
    if (ok && out)
        bytes = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    if (!ok && error)
        *error = QString::fromLocal8Bit(message);
    return bytes;
}
