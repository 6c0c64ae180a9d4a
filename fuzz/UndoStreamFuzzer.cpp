// Undo states are read back from memory; a damaged one must be refused, never crash.
#include "imaging/view/TUndoRedoLists.h"

#include <QImageReader>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QImageReader::setAllocationLimit(64);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (bool compress : {true, false}) {
        TSaveImageRec rec;
        QImage image;
        if (ReadUndoStream(bytes, rec, image, compress)) {
            // What was read must write and read back the same.
            TSaveImageRec again;
            QImage back;
            if (!ReadUndoStream(WriteUndoStream(rec, image, compress), again, back, compress) ||
                back != image)
                __builtin_trap();
        }
    }
    return 0;
}
