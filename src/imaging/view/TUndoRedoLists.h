#pragma once

#include "base/NembrelError.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <cstdint>

class Prompter;

// Raised when a state is read from an empty list.
class EUndoRedoException : public NembrelError
{
public:
    using NembrelError::NembrelError;
};

using TMax_Undo = uint8_t; // 0..100

// The 20-byte little-endian header in front of every saved image state.
struct TSaveImageRec {
    int32_t saveimage = 0; // reserved, always written as 0
    double savezoom = 100;
    int32_t savevertscrollpos = 0;
    int32_t savehorzscrollpos = 0;
};

// One saved state. The lists know it only as its stream; the image view keeps beside it the
// picture itself while it is still needed decoded (the stream may then still be on its way
// from the encoder), and what the view looked like beyond the stream's header.
struct TUndoEntry {
    QByteArray stream; // header + encoded picture; empty while it is being encoded
    QImage picture;    // the state's picture while kept decoded, shared with whoever shows it
    TSaveImageRec rec;
    double zoomFactor = 0; // the view's exact zoom (image pixels per surface pixel)
    bool fitted = false;   // the picture was fitted to the view
    QSize size;            // the picture's size, to check the stream against
    quint64 id = 0;
    // A step that changed one part of the picture keeps that part alone, and no stream: on the
    // undo list the pixels it had before the change, on the redo list the ones it had after.
    bool partial = false;
    QRect patchRect; // image coordinates; empty when the change touched no pixel
    QImage patch;

    bool isEmpty() const { return !partial && stream.isEmpty() && picture.isNull(); }
    // The memory the entry holds: stream, decoded picture and patch.
    qint64 Bytes() const { return stream.size() + picture.sizeInBytes() + patch.sizeInBytes(); }
};

// Two bounded lists of saved states. A state is an opaque byte stream (see TSaveImageRec
// below for what the image view puts into one); the lists own their entries.
class TUndoRedoLists
{
public:
    // prompter receives "Error adding backup stream" when a state cannot be stored; may be null.
    explicit TUndoRedoLists(Prompter *prompter = nullptr);
    ~TUndoRedoLists();
    TUndoRedoLists(const TUndoRedoLists &) = delete;
    TUndoRedoLists &operator=(const TUndoRedoLists &) = delete;

    // Takes a new state; drops the oldest beyond MaxUndo and ends every redo.
    void Save(QByteArray stream);
    void Save(TUndoEntry entry);
    // The state an undo replaced goes to the redo list; the undo entry just used is dropped.
    void UnDone(QByteArray stream);
    void UnDone(TUndoEntry entry);
    // The state a redo replaced goes to the undo list; the redo entry just used is dropped.
    void ReDone(QByteArray stream);
    void ReDone(TUndoEntry entry);
    void Reset();

    bool CanUndo() const { return !FUndoList.isEmpty(); }
    bool CanRedo() const { return !FRedoList.isEmpty(); }
    // Newest undo / redo entry, not removed. Throw EUndoRedoException when the list is empty.
    const QByteArray &Prior() const;
    const QByteArray &Next() const;
    TUndoEntry &PriorEntry();
    TUndoEntry &NextEntry();
    // The entry with this id in either list, or null.
    TUndoEntry *Find(quint64 id);
    // Both lists, oldest first, for the owner's memory keeping.
    QList<TUndoEntry> &UndoEntries() { return FUndoList; }
    QList<TUndoEntry> &RedoEntries() { return FRedoList; }

    TMax_Undo MaxUndo() const { return FMaxUndo; }
    // Values above 100 are taken as 100.
    void SetMaxUndo(int value);

    int UndoCount() const { return int(FUndoList.size()); }
    // What both lists hold in memory, decoded pictures included.
    qint64 Bytes() const;
    int RedoCount() const { return int(FRedoList.size()); }

private:
    void trimUndo();

    QList<TUndoEntry> FUndoList; // oldest first
    QList<TUndoEntry> FRedoList; // most recently undone last
    TMax_Undo FMaxUndo = 20;
    Prompter *m_prompter;
};

constexpr int SaveImageRecSize = 20;

// The 20-byte header alone.
QByteArray WriteUndoHeader(const TSaveImageRec &rec);

// A complete state: the header, then the image as PNG (zlib level 1) or as BMP.
QByteArray WriteUndoStream(const TSaveImageRec &rec, const QImage &image, bool compress);

// Reads a state written by WriteUndoStream. The image comes back 32-bit (Format_ARGB32)
// when it was stored with an alpha channel, else 24-bit (Format_BGR888).
// False, with rec and image untouched, for a stream that is too short, holds no readable image,
// or declares a size other than expected (when given) before anything is decoded.
bool ReadUndoStream(const QByteArray &stream, TSaveImageRec &rec, QImage &image, bool compress,
                    const QSize &expected = QSize());
// Only the header; false when the stream is shorter than 20 bytes.
bool ReadUndoHeader(const QByteArray &stream, TSaveImageRec &rec);
