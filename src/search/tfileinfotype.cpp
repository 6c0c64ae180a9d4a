#include "search/tfileinfotype.h"

#include "base/FileSystemName.h"

std::shared_ptr<HitFolder> HitFolder::fromBytes(const QByteArray &folder)
{
    auto record = std::make_shared<HitFolder>();
    record->pathBytes = folder;
    if (!record->pathBytes.endsWith('/'))
        record->pathBytes += '/';
    record->path = QString::fromUtf8(record->pathBytes);
    return record;
}

std::shared_ptr<HitFolder> HitFolder::fromPath(const QString &folder)
{
    return fromBytes(FsEncode(folder));
}

const QString &tfileinfotype::noText()
{
    static const QString none;
    return none;
}

const QString &tfileinfotype::filepath() const
{
    return folder ? folder->path : noText();
}

void tfileinfotype::setNote(const QString &location, const QString &noteline)
{
    if (location.isEmpty() && noteline.isEmpty())
        note.reset();
    else
        note = std::make_shared<const HitNote>(HitNote{location, noteline});
}

QDateTime tfileinfotype::datetime() const
{
    return hasTime() ? QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC) : QDateTime();
}

void tfileinfotype::setName(QByteArrayView bytes)
{
    auto own = std::make_shared<HitFolder>();
    if (folder) {
        own->path = folder->path;
        own->pathBytes = folder->pathBytes;
    }
    own->names = bytes.toByteArray();
    nameOffset = 0;
    nameLength = quint32(bytes.size());
    folder = std::move(own);
}

tfileinfotype MakeHit(const QString &folder, const QString &name, const QDateTime &when)
{
    tfileinfotype hit;
    auto record = HitFolder::fromPath(folder);
    record->names = FsEncode(name);
    hit.nameLength = quint32(record->names.size());
    hit.folder = std::move(record);
    hit.setDateTime(when);
    return hit;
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
