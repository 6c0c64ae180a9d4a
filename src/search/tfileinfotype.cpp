/*
 * Builds the records that search hits share and turns hits into names and paths. A hit holds only
 * an offset and length into its folder record's block of names, and a counted reference keeps that
 * record alive. Text for display may lose invalid bytes, while HitPath and HitFileName go through
 * FsDecode to keep them.
 */
#include "search/tfileinfotype.h"

#include "base/FileSystemName.h"

HitFolderRef HitFolder::fromBytes(const QByteArray &folder, const QByteArray &names)
{
    auto *record = new HitFolder;
    record->pathBytes = folder;
    if (!record->pathBytes.isEmpty() && !record->pathBytes.endsWith('/'))
        record->pathBytes += '/';
    record->names = names;
    // The first count belongs to the reference built below, which is why its pointer is set
    // directly.
    record->m_refs.store(1, std::memory_order_relaxed);
    HitFolderRef ref;
    ref.m_folder = record;
    return ref;
}

const QString &HitFolder::path() const
{
    // call_once lets several threads ask at once; pathBytes must not change afterwards.
    std::call_once(m_decoded, [this] { m_path = QString::fromUtf8(pathBytes); });
    return m_path;
}

HitFolderRef HitFolder::fromPath(const QString &folder, const QByteArray &names)
{
    return fromBytes(FsEncode(folder), names);
}

const QString &tfileinfotype::noText()
{
    static const QString none;
    return none;
}

const QString &tfileinfotype::filepath() const
{
    return folder ? folder->path() : noText();
}

void tfileinfotype::setNote(const QString &location, const QString &noteline)
{
    if (location.isEmpty() && noteline.isEmpty())
        note.reset();
    else
        note = new HitNote(location, noteline);
}

QDateTime tfileinfotype::datetime() const
{
    return hasTime() ? QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC) : QDateTime();
}

void tfileinfotype::setName(QByteArrayView bytes)
{
    // The new record copies its bytes before the old one is let go, so the argument may point into
    // the old names.
    folder = HitFolder::fromBytes(folder ? folder->pathBytes : QByteArray(), bytes.toByteArray());
    nameOffset = 0;
    nameLength = quint16(bytes.size());
}

tfileinfotype MakeHit(const QString &folder, const QString &name, const QDateTime &when)
{
    tfileinfotype hit;
    const QByteArray bytes = FsEncode(name);
    hit.folder = HitFolder::fromPath(folder, bytes);
    hit.nameLength = quint16(bytes.size());
    hit.setDateTime(when);
    return hit;
}

void DropHits(fileinfolist &hits)
{
    const HitFolder *run = nullptr;
    qint64 count = 0;
    for (tfileinfotype &hit : hits) {
        const HitFolder *folder = hit.folder.release();
        // Folders A, A, B, A give three drops, of 2, 1 and 1. The counts still owed keep a record
        // alive until its run ends.
        if (folder != run) {
            HitFolderRef::dropCounts(run, count);
            run = folder;
            count = 0;
        }
        ++count;
    }
    HitFolderRef::dropCounts(run, count);
    fileinfolist().swap(hits);
}

QByteArray HitPathBytes(const tfileinfotype &hit)
{
    if (!hit.folder)
        return QByteArray();
    QByteArray path = hit.folder->pathBytes;
    path += hit.nameBytes();
    return path;
}

QString HitPath(const tfileinfotype &hit)
{
    return FsDecode(HitPathBytes(hit));
}

QString HitFileName(const tfileinfotype &hit)
{
    return FsDecode(hit.nameBytes().toByteArray());
}
