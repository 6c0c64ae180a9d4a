// What a picture file carries besides its pixels is read from the file as it comes: no file may
// crash the reader, nor the save that writes what was read into a new picture.
#include "imaging/pixels/JpegLayout.h"
#include "imaging/pixels/PictureEncoder.h"
#include "imaging/pixels/PictureMetadata.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)EstimateJpegQuality(ReadJpegLayout(bytes));
    const PictureMetadata metadata = ReadPictureMetadata(bytes);
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    for (const char *format : {"jpeg", "png"}) {
        const EncodedPicture saved = EncodeSavedPicture(picture, format, 90, metadata);
        // Whatever the file said, the picture itself is always written.
        if (saved.bytes.isEmpty())
            __builtin_trap();
    }
    return 0;
}
