/*
 * Keeps the undo and redo history as two lists and converts an image state to and from the byte
 * stream an entry can hold. An undo takes two steps: the caller reads the last undo entry, then
 * hands the state it replaced to UnDone, which drops the entry just read and puts the other on the
 * redo list; ReDone mirrors this. The stream functions do not touch the lists: writing puts a
 * fixed header before a BMP or PNG body, and reading checks the declared size before decoding. The
 * stream does not record which body it has, so writer and reader must be given the same compress
 * value.
 */
#include "imaging/view/TUndoRedoLists.h"

#include "base/Prompter.h"
#include "imaging/pixels/PixelMath.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <new>

TUndoRedoLists::TUndoRedoLists(Prompter *prompter) : m_prompter(prompter) {}

TUndoRedoLists::~TUndoRedoLists()
{
    Reset();
}

// Leaves every field but the stream at its default, so the id stays 0 and Find cannot tell such
// entries apart. Empty bytes give an entry that counts as empty.
static TUndoEntry EntryOf(QByteArray stream)
{
    TUndoEntry e;
    e.stream = std::move(stream);
    return e;
}

void TUndoRedoLists::Save(QByteArray stream)
{
    Save(EntryOf(std::move(stream)));
}

void TUndoRedoLists::UnDone(QByteArray stream)
{
    UnDone(EntryOf(std::move(stream)));
}

void TUndoRedoLists::ReDone(QByteArray stream)
{
    ReDone(EntryOf(std::move(stream)));
}

void TUndoRedoLists::Save(TUndoEntry entry)
{
    // Returns before the redo list is touched, so a failed encode, which yields an empty stream,
    // does not cost the redo steps.
    if (entry.isEmpty())
        return;
    try {
        // The append comes first because it can run out of memory: the exception then skips the
        // clear below and the redo steps survive. With a limit of 0 the new entry is trimmed at
        // once, yet the redo list is still cleared.
        FUndoList.append(std::move(entry));
        trimUndo();
        FRedoList.clear();
    } catch (const std::bad_alloc &) {
        if (m_prompter)
            m_prompter->ShowPlainMessage(QStringLiteral("Error adding backup stream"));
    }
}

void TUndoRedoLists::UnDone(TUndoEntry entry)
{
    // The entry just used goes first, so that a list never holds more than it did.
    if (!FUndoList.isEmpty())
        FUndoList.removeLast();
    // An empty state still uses up the undo entry above, but leaves nothing to redo.
    if (!entry.isEmpty())
        FRedoList.append(std::move(entry));
}

void TUndoRedoLists::ReDone(TUndoEntry entry)
{
    if (!FRedoList.isEmpty())
        FRedoList.removeLast();
    if (!entry.isEmpty())
        FUndoList.append(std::move(entry));
}

void TUndoRedoLists::Reset()
{
    FUndoList.clear();
    FRedoList.clear();
}

const QByteArray &TUndoRedoLists::Prior() const
{
    if (FUndoList.isEmpty())
        throw EUndoRedoException(QStringLiteral("Undo list is empty"));
    return FUndoList.last().stream;
}

const QByteArray &TUndoRedoLists::Next() const
{
    if (FRedoList.isEmpty())
        throw EUndoRedoException(QStringLiteral("Redo list is empty"));
    return FRedoList.last().stream;
}

// The reference points into the list, so use it before UnDone, Save or Reset changes that list.
TUndoEntry &TUndoRedoLists::PriorEntry()
{
    if (FUndoList.isEmpty())
        throw EUndoRedoException(QStringLiteral("Undo list is empty"));
    return FUndoList.last();
}

TUndoEntry &TUndoRedoLists::NextEntry()
{
    if (FRedoList.isEmpty())
        throw EUndoRedoException(QStringLiteral("Redo list is empty"));
    return FRedoList.last();
}

// Searches the undo list first, oldest to newest. The pointer holds only until the list it points
// into changes.
TUndoEntry *TUndoRedoLists::Find(quint64 id)
{
    for (QList<TUndoEntry> *list : {&FUndoList, &FRedoList})
        for (TUndoEntry &e : *list)
            if (e.id == id)
                return &e;
    return nullptr;
}

qint64 TUndoRedoLists::Bytes() const
{
    qint64 total = 0;
    // A picture shared with another holder counts in full, so the total can exceed what clearing
    // the lists would free.
    for (const QList<TUndoEntry> *list : {&FUndoList, &FRedoList})
        for (const TUndoEntry &e : *list)
            total += e.Bytes();
    return total;
}

void TUndoRedoLists::SetMaxUndo(int value)
{
    // Clamped before narrowing to eight bits: 300 becomes 100, where a bare cast would give 44.
    FMaxUndo = TMax_Undo(value < 0 ? 0 : (value > 100 ? 100 : value));
    trimUndo();
}

void TUndoRedoLists::trimUndo()
{
    while (FUndoList.size() > FMaxUndo)
        FUndoList.removeFirst();
}

// zlib level = (100 - quality) * 9 div 91 in Qt's PNG writer, so quality 85 is level 1.
static constexpr int UndoPngQuality = 85;

// Uncompressed BMP of our own: Qt's writer drops the fourth byte of 32-bit pictures.
static QByteArray WriteBmp(const QImage &source)
{
    const bool wide = source.hasAlphaChannel();
    const QImage img = wide ? To32Bit(source) : To24Bit(source);
    const int w = img.width(), h = img.height();
    const int bpp = wide ? 32 : 24;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits give (120 + 31) / 32 = 4
    // units, so 16 bytes for 15 bytes of pixels.
    const qint64 stride = ((qint64(w) * bpp + 31) / 32) * 4;
    const qint64 total = 54 + stride * h;
    if (total > std::numeric_limits<int32_t>::max())
        return QByteArray();
    // The zero fill also sets the row padding and the compression field, which ReadBmp requires to
    // be 0.
    QByteArray out(qsizetype(total), '\0');
    char *p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<uint32_t>(uint32_t(total), p + 2);
    qToLittleEndian<uint32_t>(54, p + 10);
    qToLittleEndian<uint32_t>(40, p + 14);
    qToLittleEndian<int32_t>(w, p + 18);
    qToLittleEndian<int32_t>(h, p + 22); // bottom-up
    qToLittleEndian<uint16_t>(1, p + 26);
    qToLittleEndian<uint16_t>(uint16_t(bpp), p + 28);
    qToLittleEndian<uint32_t>(uint32_t(stride * h), p + 34);
    qToLittleEndian<int32_t>(2835, p + 38);
    qToLittleEndian<int32_t>(2835, p + 42);
    const int rowBytes = w * (bpp / 8);
    for (int y = 0; y < h; ++y)
        std::memcpy(p + 54 + stride * (h - 1 - y), img.constScanLine(y), size_t(rowBytes));
    return out;
}

// Reads the two layouts WriteBmp produces; a null image for anything else, and for a header
// that declares another size than expected (when given), before anything is allocated.
static QImage ReadBmp(const QByteArray &data, const QSize &expected)
{
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M')
        return QImage();
    const char *p = data.constData();
    const uint32_t offset = qFromLittleEndian<uint32_t>(p + 10);
    const uint32_t infoSize = qFromLittleEndian<uint32_t>(p + 14);
    const int32_t w = qFromLittleEndian<int32_t>(p + 18);
    int32_t h = qFromLittleEndian<int32_t>(p + 22);
    const uint16_t bpp = qFromLittleEndian<uint16_t>(p + 28);
    const uint32_t compression = qFromLittleEndian<uint32_t>(p + 30);
    // The lowest int32 has no positive counterpart, so it must be refused before h is negated
    // below.
    if (infoSize != 40 || compression != 0 || (bpp != 24 && bpp != 32) || w <= 0 || h == 0 ||
        h == std::numeric_limits<int32_t>::min() || w > 65535)
        return QImage();
    const bool topDown = h < 0;
    if (topDown)
        h = -h;
    if (h > 65535)
        return QImage();
    if (expected.isValid() && QSize(w, h) != expected)
        return QImage();
    const qint64 stride = ((qint64(w) * bpp + 31) / 32) * 4;
    // Checks the whole pixel block once, in 64-bit arithmetic, so that the row copies below stay
    // inside data.
    if (offset < 54 || qint64(offset) + stride * h > data.size())
        return QImage();
    QImage img(w, h, bpp == 32 ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    if (img.isNull())
        return QImage();
    const int rowBytes = w * (bpp / 8);
    for (int y = 0; y < h; ++y) {
        // In a bottom-up file of 3 rows, image row 0 is file row 2.
        const int fileRow = topDown ? y : h - 1 - y;
        std::memcpy(img.scanLine(y), p + offset + stride * fileRow, size_t(rowBytes));
    }
    return img;
}

QByteArray WriteUndoHeader(const TSaveImageRec &rec)
{
    QByteArray out(SaveImageRecSize, '\0');
    char *p = out.data();
    qToLittleEndian<int32_t>(0, p);
    // Fields go one by one to packed offsets; copying the struct would bring in the alignment
    // padding that compilers commonly put before the double. The record's saveimage is ignored.
    qToLittleEndian<double>(rec.savezoom, p + 4);
    qToLittleEndian<int32_t>(rec.savevertscrollpos, p + 12);
    qToLittleEndian<int32_t>(rec.savehorzscrollpos, p + 16);
    return out;
}

QByteArray WriteUndoStream(const TSaveImageRec &rec, const QImage &image, bool compress)
{
    QByteArray out = WriteUndoHeader(rec);
    if (image.isNull())
        return QByteArray();
    if (!compress) {
        out += WriteBmp(image);
        return out;
    }
    QBuffer buffer(&out);
    // Without Append the writer would start at offset 0 and overwrite the header.
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(UndoPngQuality);
    // A failed write gives up the header too, so the caller gets an empty stream instead of a
    // partial one.
    if (!writer.write(image))
        return QByteArray();
    return out;
}

bool ReadUndoHeader(const QByteArray &stream, TSaveImageRec &rec)
{
    if (stream.size() < SaveImageRecSize)
        return false;
    const char *p = stream.constData();
    rec.saveimage = 0; // a stale reference is never trusted
    rec.savezoom = qFromLittleEndian<double>(p + 4);
    rec.savevertscrollpos = qFromLittleEndian<int32_t>(p + 12);
    rec.savehorzscrollpos = qFromLittleEndian<int32_t>(p + 16);
    return true;
}

// The most pixels a PNG stream of this many bytes can hold: deflate shrinks at most about
// 1000 : 1, and a picture here has at least three bytes a pixel.
static bool PlausiblePngSize(const QSize &size, qsizetype bytes)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    // Up to 4096 pixels pass whatever the length. Beyond that, a body of 1000 bytes allows
    // 1,024,000 pixels: 1000 x 1000 passes, 2000 x 1000 does not.
    return pixels <= 4096 || pixels <= qint64(bytes) * 1024;
}

bool ReadUndoStream(const QByteArray &stream, TSaveImageRec &rec, QImage &image, bool compress,
                    const QSize &expected)
{
    TSaveImageRec header;
    if (!ReadUndoHeader(stream, header))
        return false;
    // A view without a copy: body is usable only while stream is alive and unchanged.
    QByteArray body =
        QByteArray::fromRawData(stream.constData() + SaveImageRecSize, stream.size() - SaveImageRecSize);
    QImage decoded;
    if (!compress) {
        // Only our own layout: any other BMP would be read by a decoder that believes its header.
        decoded = ReadBmp(body, expected);
        if (decoded.isNull())
            return false;
    } else {
        QBuffer buffer(&body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setAutoTransform(false);
        // The size comes from the PNG's header, so a wrong or implausible one is refused before
        // memory for the pixels is allocated.
        const QSize declared = reader.size();
        if (!declared.isValid() || (expected.isValid() && declared != expected) ||
            !PlausiblePngSize(declared, body.size()))
            return false;
        if (!reader.read(&decoded) || decoded.isNull() || decoded.size() != declared)
            return false;
    }
    // The PNG reader picks its own pixel format, so this brings it to the two that ReadBmp already
    // returns.
    decoded.convertTo(decoded.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    if (decoded.isNull())
        return false;
    rec = header;
    image = std::move(decoded);
    return true;
}
