/*
 * Gathers what open windows would lose if the program ended now. Each window registers a writer
 * through a Scope; collect() calls the writers and keeps the pieces they return. currentWork links
 * the two, so the UnsavedWork object must exist before a Scope is made, or that Scope registers
 * nothing.
 */
#include "base/UnsavedWork.h"

#include <QBuffer>
#include <QImageWriter>

namespace
{
UnsavedWork *currentWork = nullptr;
} // namespace

UnsavedPiece PictureKept(const QString &file, const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib level 1: the session manager gives the program seconds, not minutes.
    writer.setQuality(85);
    // A failed write still yields a piece, but with an empty payload rather than half a PNG.
    if (!writer.write(picture))
        png.clear();
    return {UnsavedPiece::kPictureKind, file, png, QString()};
}

UnsavedPiece ItemPictureKept(const QString &item, const QImage &picture)
{
    UnsavedPiece piece = PictureKept(item, picture);
    piece.kind = UnsavedPiece::kItemPictureKind;
    return piece;
}

UnsavedPiece NoteKept(const QString &item, const QString &text, const QString &location)
{
    return {UnsavedPiece::kNoteKind, item, text.toUtf8(), location};
}

UnsavedWork::UnsavedWork()
{
    // The first object stays current; a second one made meanwhile does not replace it.
    if (!currentWork)
        currentWork = this;
}

UnsavedWork::~UnsavedWork()
{
    if (currentWork == this)
        currentWork = nullptr;
}

UnsavedWork *UnsavedWork::current()
{
    return currentWork;
}

bool UnsavedWork::ProgramEnding()
{
    return currentWork && currentWork->ending();
}

std::vector<UnsavedPiece> UnsavedWork::collect() const
{
    std::vector<UnsavedPiece> pieces;
    // Ids only grow and the map is sorted by them, which gives the order of registration.
    for (const auto &[id, writer] : m_writers)
        if (auto piece = writer())
            pieces.push_back(std::move(*piece));
    return pieces;
}

UnsavedWork::Scope::Scope(Writer writer) : m_work(currentWork)
{
    if (!m_work)
        return;
    m_id = m_work->m_nextId++;
    m_work->m_writers.emplace(m_id, std::move(writer));
}

UnsavedWork::Scope::~Scope()
{
    // The program's object outlives its windows; a test's may not.
    if (m_work && m_work == currentWork)
        m_work->m_writers.erase(m_id);
}
