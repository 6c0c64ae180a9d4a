/*
 * Unsaved pieces are written as pairs of files into a private folder, read back as entries and
 * removed once they are dealt with. KeepUnsavedWork first has prepareFolder make or check the
 * folder, then writes each piece's payload and, after it, the JSON descriptor from describe.
 * ReadKeptWork groups the names it finds by stem, loads both halves through readOwnFile and joins
 * them in parse; whatever does not fit becomes an entry with a problem text. ForgetKeptEntry
 * deletes the paths such an entry lists. The two sides share nothing but the folder, so suffixes
 * and JSON keys must match between them.
 */
#include "base/KeptWork.h"

#include "base/AtomicFile.h"
#include "base/FileSystemName.h"
#include "base/SpecialFolders.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Writing appends these and reading chops them off to pair the halves; with a changed suffix,
// files kept earlier would read as incomplete entries.
const QString kEntrySuffix = QStringLiteral(".entry");
const QString kDataSuffix = QStringLiteral(".data");
constexpr qint64 kMaxDescriptor = 64 * 1024;
// 2 GiB, one more than a 32-bit int can hold, hence the cast before the shift.
constexpr qint64 kMaxPayload = qint64(2) << 30;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder of ours to write into: made 0700 when missing, a link in its place
// replaced, a folder of another user refused.
bool prepareFolder(const QString &folder, QString *error)
{
    const QByteArray path = FsEncode(folder);
    // Only the parents are made here; the last folder is left to mkdir below, which sets its mode
    // at creation.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    struct stat st = {};
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        ::unlink(path.constData());
    // EEXIST passes for now, since the check after it decides whether what stands there is usable.
    // That also catches a link that could not be unlinked: lstat sees the link, not a folder.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *error = FsDisplay(folder) + QStringLiteral(": ") + systemReason(errno);
        return false;
    }
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        *error = FsDisplay(folder) + QStringLiteral(": not a folder of this user");
        return false;
    }
    // A folder that was there before may be wider, so 0755, for example, is narrowed to 0700.
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0) {
        *error = FsDisplay(folder) + QStringLiteral(": ") + systemReason(errno);
        return false;
    }
    return true;
}

// A file of the folder, opened without following a link or waiting on a pipe,
// read only when it is a regular file of this user of at most maxBytes.
QString readOwnFile(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    const int fd = ::open(FsEncode(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? QStringLiteral("it is a link") : systemReason(errno);
    // The checks ask the open descriptor and not the path, so they hold for the very file that is
    // read even if the name is replaced meanwhile.
    struct stat st = {};
    QString problem;
    if (::fstat(fd, &st) != 0)
        problem = systemReason(errno);
    else if (!S_ISREG(st.st_mode))
        problem = QStringLiteral("it is not a regular file");
    else if (st.st_uid != ::geteuid())
        problem = QStringLiteral("it belongs to another user");
    else if (st.st_size > maxBytes)
        problem = QStringLiteral("it is too big");
    if (problem.isEmpty()) {
        bytes->resize(qsizetype(st.st_size));
        qint64 done = 0;
        while (done < st.st_size) {
            const ssize_t n = ::read(fd, bytes->data() + done, size_t(st.st_size - done));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the file ended before the size fstat gave, so it shrank meanwhile and the
            // buffer is only partly filled.
            if (n <= 0) {
                problem = n < 0 ? systemReason(errno) : QStringLiteral("it is damaged");
                break;
            }
            done += n;
        }
    }
    ::close(fd);
    return problem;
}

QString describe(const UnsavedPiece &piece)
{
    QJsonObject object;
    object.insert(QStringLiteral("kind"), piece.kind);
    // A file name is its bytes, whatever their encoding.
    object.insert(QStringLiteral("file"), QString::fromLatin1(FsEncode(piece.file).toBase64()));
    // Left out when empty; parse reads a missing key as an empty string, so the piece comes back
    // the same.
    if (!piece.location.isEmpty())
        object.insert(QStringLiteral("location"), piece.location);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The piece a descriptor and its payload make; a problem when they make none.
QString parse(const QByteArray &descriptor, const QByteArray &payload, UnsavedPiece *piece)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(descriptor, &parseError);
    if (!document.isObject())
        return QStringLiteral("it is damaged");
    const QJsonObject object = document.object();
    // A missing key or a value of another type gives an empty string, which the checks on kind and
    // file below turn down.
    piece->kind = object.value(QStringLiteral("kind")).toString();
    piece->file =
        FsDecode(QByteArray::fromBase64(object.value(QStringLiteral("file")).toString().toLatin1()));
    piece->location = object.value(QStringLiteral("location")).toString();
    piece->payload = payload;
    // A relative path is refused because its meaning would depend on the current directory. The
    // piece is already filled in at this point, so callers must look at the returned problem
    // before using it.
    if ((piece->kind != UnsavedPiece::kPictureKind && piece->kind != UnsavedPiece::kNoteKind &&
         piece->kind != UnsavedPiece::kItemPictureKind) ||
        piece->file.isEmpty() || !QDir::isAbsolutePath(piece->file))
        return QStringLiteral("it is damaged");
    if (!FsExists(piece->file))
        return QStringLiteral("its file no longer exists");
    return QString();
}
} // namespace

QString KeptWorkFolder()
{
    return StateFolder() + QStringLiteral("/recovery");
}

bool KeepUnsavedWork(const QString &folder, const std::vector<UnsavedPiece> &pieces, QString *error)
{
    if (pieces.empty())
        return true;
    QString reason;
    if (!prepareFolder(folder, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    bool all = true;
    // Fixed width and in UTC, so sorting by name sorts by time, whatever the local time zone does.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
    int number = 0;
    for (const UnsavedPiece &piece : pieces) {
        // The process id keeps apart two processes writing in the same millisecond, and the number
        // keeps apart the pieces of one call.
        const QString stem =
            QStringLiteral("%1/%2-%3-%4-%5").arg(folder, stamp).arg(::getpid()).arg(++number).arg(piece.kind);
        // An empty note is valid work, while an empty picture is a failure. If either write fails,
        // the payload is removed so that no half entry stays behind.
        QString failure;
        // The descriptor last: an entry whose descriptor exists is complete.
        if (piece.payload.isEmpty() && piece.kind != UnsavedPiece::kNoteKind)
            failure = QStringLiteral("the picture could not be encoded");
        else if (!WritePrivateFileAtomically(stem + kDataSuffix, piece.payload, &failure) ||
                 !WritePrivateFileAtomically(stem + kEntrySuffix, describe(piece).toUtf8(), &failure))
            ::unlink(FsEncode(stem + kDataSuffix).constData());
        if (!failure.isEmpty()) {
            all = false;
            // The loop goes on to the other pieces; when several fail, the caller gets the reason
            // of the last one.
            reason = FsDisplay(piece.file) + QStringLiteral(": ") + failure;
        }
    }
    if (!all && error)
        *error = reason;
    return all;
}

std::vector<KeptEntry> ReadKeptWork(const QString &folder)
{
    std::vector<KeptEntry> entries;
    const QByteArray path = FsEncode(folder);
    struct stat st = {};
    // A folder that cannot be looked up, as when nothing was ever kept, gives no entries and no
    // problem.
    if (::lstat(path.constData(), &st) != 0)
        return entries;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        KeptEntry entry;
        entry.name = FsDisplay(folder);
        entry.problem = QStringLiteral("it is not a folder of this user");
        // A link or a file of ours in its place goes; another user's folder stays.
        if (!S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
            entry.files << folder;
        entries.push_back(entry);
        return entries;
    }
    // Stems in name order, which begins with the time they were kept.
    std::map<QString, QStringList> stems;
    QStringList names = FsFileNames(folder) + FsFolderNames(folder);
    names.sort();
    // "a.entry" and "a.data" both go under "a". A stray "b.txt" keeps its whole name as stem,
    // lacks both halves and so shows up as incomplete.
    for (const QString &name : names) {
        QString stem = name;
        if (name.endsWith(kEntrySuffix))
            stem.chop(kEntrySuffix.size());
        else if (name.endsWith(kDataSuffix))
            stem.chop(kDataSuffix.size());
        stems[stem] << name;
    }
    for (const auto &[stem, members] : stems) {
        KeptEntry entry;
        entry.name = FsDisplay(stem);
        for (const QString &member : members)
            entry.files << folder + QLatin1Char('/') + member;
        if (!members.contains(stem + kEntrySuffix) || !members.contains(stem + kDataSuffix)) {
            entry.problem = QStringLiteral("it is incomplete");
        } else {
            QByteArray descriptor;
            QByteArray payload;
            // The small descriptor goes first, so a bad one spares reading a large payload; the
            // first problem found is the one kept.
            entry.problem =
                readOwnFile(folder + QLatin1Char('/') + stem + kEntrySuffix, kMaxDescriptor, &descriptor);
            if (entry.problem.isEmpty())
                entry.problem =
                    readOwnFile(folder + QLatin1Char('/') + stem + kDataSuffix, kMaxPayload, &payload);
            if (entry.problem.isEmpty())
                entry.problem = parse(descriptor, payload, &entry.piece);
        }
        entries.push_back(entry);
    }
    return entries;
}

void ForgetKeptEntry(const KeptEntry &entry)
{
    for (const QString &file : entry.files) {
        const QByteArray path = FsEncode(file);
        // On Linux, unlink answers EISDIR for a folder. rmdir removes only an empty one, so a
        // folder with contents stays and is listed again at the next read.
        if (::unlink(path.constData()) != 0 && errno == EISDIR)
            ::rmdir(path.constData());
    }
}
