#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// One piece of work a window holds and has not saved, as it is kept when the
// program is ended from outside (logout, shutdown) and offered at the next start.
struct UnsavedPiece {
    // kPictureKind, kItemPictureKind (payload: PNG) or kNoteKind (payload: UTF-8 text)
    QString kind;
    QString file; // the picture's file; for an item's picture or note, the item
    QByteArray payload;
    QString location; // a note's storage location; empty for none

    static inline const QString kPictureKind = QStringLiteral("picture");
    static inline const QString kNoteKind = QStringLiteral("note");
    // The picture of an item's data, kept beside the item once its window saves it.
    static inline const QString kItemPictureKind = QStringLiteral("itempicture");
};

// The picture losslessly, for the file it was loaded from.
UnsavedPiece PictureKept(const QString &file, const QImage &picture);
UnsavedPiece ItemPictureKept(const QString &item, const QImage &picture);
UnsavedPiece NoteKept(const QString &item, const QString &text, const QString &location);

// The windows that hold unsaved work while they are open, and whether the
// program is ending. A termination signal does not wait for a person: from
// the moment it is handled, nothing asks and nothing saves over a user's file
// unasked; what the windows hold is kept instead.
//
// One object, made by the program's start (and by tests), for the process:
// signals are the process's, so the windows reach it through current().
class UnsavedWork
{
public:
    // A writer answers what its window would lose; nothing when all is saved.
    using Writer = std::function<std::optional<UnsavedPiece>()>;

    UnsavedWork();
    ~UnsavedWork();
    UnsavedWork(const UnsavedWork &) = delete;
    UnsavedWork &operator=(const UnsavedWork &) = delete;

    // The object of the running program; null when none was made.
    static UnsavedWork *current();
    // True once the running program has begun to end on a signal.
    static bool ProgramEnding();

    bool ending() const { return m_ending; }
    void beginEnding() { m_ending = true; }

    // What every open window would lose, in the order they opened.
    std::vector<UnsavedPiece> collect() const;

    // Keeps a window's writer registered with the current object while it lives.
    class Scope
    {
    public:
        explicit Scope(Writer writer);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        UnsavedWork *m_work;
        int m_id = 0;
    };

private:
    std::map<int, Writer> m_writers;
    int m_nextId = 1;
    bool m_ending = false;
};
