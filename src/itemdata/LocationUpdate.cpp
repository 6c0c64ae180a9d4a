/*
 * Renames the locations stored in notes by their position in two lists, and swaps the list file
 * itself. The checked lists go to UpdateLocationsInFolder, whose scan walks the tree and hands
 * each note to RewriteNoteLocation; the outcomes add up in one result, which also tells the walk
 * when to stop. ReplaceLocationList is a separate call that looks at no result, so the caller must
 * decide on it after the run, while the old list is still needed to match notes.
 */
#include "itemdata/LocationUpdate.h"

#include "base/AtomicFile.h"
#include "base/FileSystemName.h"
#include "base/IniFile.h"
#include "base/NembrelError.h"
#include "base/SafeRename.h"
#include "base/TextFileCodec.h"
#include "base/TextHelpers.h"
#include "itemdata/ItemDataFolderIndex.h"
#include "itemdata/NoteFile.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// List files and notes are a few lines; anything bigger is not one of them.
constexpr qint64 kMaxTextBytes = 16LL * 1024 * 1024;

bool readLines(const QString &path, QStringList &lines)
{
    QByteArray bytes;
    if (!FsReadFile(path, &bytes, nullptr, kMaxTextBytes))
        return false;
    lines = SplitTextLines(DecodeTextFile(bytes).text);
    return true;
}

// The size test keeps the pointer from starting before the name. A file called just ".txt" passes,
// and so does "A.TXT".
bool hasTxtExtension(const QByteArray &name)
{
    return name.size() >= 4 && qstrnicmp(name.constData() + name.size() - 4, ".txt", 4) == 0;
}

// Only name.size() bytes are compared, so without equal sizes a mere beginning of the folder name
// would match.
bool isDataFolderName(const QByteArray &name)
{
    const QByteArray wanted = ItemDataFolderName().toLatin1();
    return name.size() == wanted.size() && qstrnicmp(name.constData(), wanted.constData(), name.size()) == 0;
}

// "/a/b//" gives "b". The loop stops at one character, so "/" stays as it is and gives an empty
// name.
QByteArray nameOf(const QByteArray &path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf('/') + 1);
}

QByteArray joined(const QByteArray &folder, const char *name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The walk over a tree: names stay the bytes they are from readdir to open.
class LocationScan
{
public:
    LocationScan(const QStringList &oldList, const QStringList &newList, TLocationUpdateResult &result)
        : m_oldList(oldList), m_newList(newList), m_result(result)
    {
    }

    // Goes depth-first. In a data folder only notes are taken and sub-folders are ignored;
    // elsewhere only sub-folders are taken. A failed write travels up through completed(), checked
    // after each recursive call.
    void walk(const QByteArray &folder, bool isDataFolder)
    {
        DIR *dir = ::opendir(folder.constData());
        if (!dir) {
            unreadable(folder, m_result.unreadableFolders);
            return;
        }
        // Notes first, in the order the file system lists them; then the sub-folders.
        QList<QByteArray> notes;
        // Entries are gathered and the directory closed before a note is written or a sub-folder
        // entered: files made by the rewriting cannot turn up in the listing, and a deep tree
        // keeps only one directory open.
        QList<QByteArray> dataFolders;
        QList<QByteArray> folders;
        // readdir returns null both at the end and on an error; only an errno that was zero
        // beforehand tells them apart.
        errno = 0;
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = joined(folder, entry->d_name);
            unsigned char type = entry->d_type;
            // Some file systems do not fill in the type. lstat does not follow links, so a link to
            // a folder stays a link and is not walked.
            if (type == DT_UNKNOWN) {
                struct stat st;
                type = ::lstat(path.constData(), &st) != 0 ? DT_UNKNOWN
                       : S_ISDIR(st.st_mode)               ? DT_DIR
                       : S_ISLNK(st.st_mode)               ? DT_LNK
                       : S_ISREG(st.st_mode)               ? DT_REG
                                                           : DT_UNKNOWN;
            }
            if (isDataFolder) {
                // A link to a note is a note, rewritten where it leads; a link to nothing is none.
                struct stat st;
                // A link whose target cannot be examined for a reason other than absence stays in,
                // so that the attempt to read it decides whether it counts as unreadable.
                if (hasTxtExtension(name) &&
                    (type == DT_REG ||
                     (type == DT_LNK &&
                      (::stat(path.constData(), &st) == 0 ? S_ISREG(st.st_mode) : errno != ENOENT))))
                    notes.append(path);
            } else if (type == DT_DIR && !name.startsWith('.')) {
                (isDataFolderName(name) ? dataFolders : folders).append(path);
            }
            // The lstat and stat calls above may have set errno, which would make a normal end
            // look like an error.
            errno = 0;
        }
        // Taken before closedir, which may change errno.
        const bool listed = errno == 0;
        ::closedir(dir);
        if (!listed)
            unreadable(folder, m_result.unreadableFolders);
        for (const QByteArray &note : std::as_const(notes))
            if (!rewrite(note))
                return;
        for (const QByteArray &data : std::as_const(dataFolders)) {
            walk(data, true);
            if (!m_result.completed())
                return;
        }
        for (const QByteArray &sub : std::as_const(folders)) {
            walk(sub, false);
            if (!m_result.completed())
                return;
        }
    }

private:
    // False only for a note that could not be written, which ends the whole walk. That note still
    // counts as examined.
    bool rewrite(const QByteArray &note)
    {
        const QString path = FsDecode(note);
        QString error;
        switch (RewriteNoteLocation(path, m_oldList, m_newList, &error)) {
        case TNoteRewrite::Changed:
            ++m_result.examined;
            ++m_result.modified;
            return true;
        case TNoteRewrite::Unchanged:
            ++m_result.examined;
            return true;
        case TNoteRewrite::Unreadable:
            ++m_result.examined;
            unreadable(note, m_result.unreadableNotes);
            return true;
        case TNoteRewrite::Failed:
            ++m_result.examined;
            m_result.failedFile = path;
            m_result.error = error;
            return false;
        }
        return true;
    }

    // Notes and folders have their own counts but share one list of names: four notes followed by
    // three folders leave four notes and one folder named.
    void unreadable(const QByteArray &path, int &count)
    {
        ++count;
        if (m_result.firstUnreadable.size() < kNamedUnreadable)
            m_result.firstUnreadable.append(FsDecode(path));
    }

    const QStringList &m_oldList;
    const QStringList &m_newList;
    TLocationUpdateResult &m_result;
};

} // namespace

TLocationUpdateInputs CheckLocationUpdateInputs(const QString &folderCaption, const QString &folder,
                                                const QString &oldFile, const QString &newFile)
{
    TLocationUpdateInputs in;
    // Returns a copy of in as it stands: a refusal over the new file can already carry the old
    // list, so callers must go by ok().
    auto refuse = [&in](const QString &message, const QString &detail) {
        in.message = message;
        in.detail = detail;
        return in;
    };
    if (!FsIsDir(folder))
        return refuse(QStringLiteral("The entry for \"") + folderCaption +
                          QStringLiteral("\" is not a folder"),
                      QLatin1Char('"') + FsDisplay(folder) + QLatin1Char('"'));
    if (!FsIsFile(oldFile))
        return refuse(QStringLiteral("Input file of locations is not found"), FsDisplay(oldFile));
    if (!hasTxtExtension(FsEncode(oldFile)))
        return refuse(QStringLiteral("Input file does not have an extension of \".TXT\""),
                      FsDisplay(oldFile));
    if (!readLines(oldFile, in.oldList) || in.oldList.isEmpty())
        return refuse(QStringLiteral("Input file of locations is empty"), FsDisplay(oldFile));
    if (!FsIsFile(newFile))
        return refuse(QStringLiteral("File for new locations is not found"), FsDisplay(newFile));
    if (!hasTxtExtension(FsEncode(newFile)))
        return refuse(QStringLiteral("File containing new locations does not have an extension of \".TXT\""),
                      FsDisplay(newFile));
    // Two spellings of one name, or two names of one file, are the same list.
    struct stat oldStat;
    struct stat newStat;
    // stat follows links, so a symbolic or hard link to the old list shows the same device and
    // inode. Names that differ only in case are refused even where the file system tells them
    // apart.
    if (oldFile.toUpper() == newFile.toUpper() ||
        (::stat(FsEncode(oldFile).constData(), &oldStat) == 0 &&
         ::stat(FsEncode(newFile).constData(), &newStat) == 0 && oldStat.st_dev == newStat.st_dev &&
         oldStat.st_ino == newStat.st_ino))
        return refuse(QStringLiteral("The new locations file cannot be the same file as the old one."),
                      QString());
    if (!readLines(newFile, in.newList) || in.newList.isEmpty())
        return refuse(QStringLiteral("File for new locations is empty"), FsDisplay(newFile));
    return in;
}

TNoteRewrite RewriteNoteLocation(const QString &path, const QStringList &oldList, const QStringList &newList,
                                 QString *error)
{
    QByteArray bytes;
    if (!FsReadFile(path, &bytes, error, kMaxTextBytes))
        return TNoteRewrite::Unreadable;
    TNoteFile note;
    note.decode(bytes);
    QStringList lines = note.lines();
    // last() below needs at least one line.
    if (lines.isEmpty())
        return TNoteRewrite::Unchanged;
    QString location;
    if (!TNoteFile::ParseLocationLine(lines.last(), &location))
        return TNoteRewrite::Unchanged;
    const QString current = location.trimmed().toUpper();
    // Entries beyond the shorter list have no partner: with three old names and two new ones, a
    // note naming the third stays Unchanged.
    const qsizetype count = std::min(oldList.size(), newList.size());
    for (qsizetype i = 0; i < count; ++i) {
        // The first match wins when the old list repeats a name. Every path after a match returns,
        // so one call renames once: with old A, B and new B, A, a note at A becomes B and is not
        // turned back.
        if (oldList.at(i).trimmed().toUpper() != current)
            continue;
        // Asked only after a match: a linked note that names no old location needs no write and
        // stays Unchanged.
        if (FsIsLinkOfAnotherUser(path)) {
            // Left as it is and named with the notes that could not be read.
            if (error)
                *error = QStringLiteral("The note is a link made by another user");
            return TNoteRewrite::Unreadable;
        }
        // Only the last line is replaced, and the object that decoded the note also encodes it,
        // which is how its encoding is kept.
        lines.last() = QStringLiteral("Loc:") + newList.at(i).trimmed();
        note.setLines(lines);
        if (!WriteFileAtomically(path, note.encode(), error))
            return TNoteRewrite::Failed;
        return TNoteRewrite::Changed;
    }
    return TNoteRewrite::Unchanged;
}

TLocationUpdateResult UpdateLocationsInFolder(const QString &folder, const QStringList &oldList,
                                              const QStringList &newList)
{
    TLocationUpdateResult result;
    const QByteArray path = FsEncode(folder);
    // walk classifies only the entries inside a folder, so the starting folder's own name has to
    // be tested here.
    LocationScan(oldList, newList, result).walk(path, isDataFolderName(nameOf(path)));
    return result;
}

QString LocationBackupName(const QString &oldFile, const QDateTime &when)
{
    const QTime t = when.time();
    // Hours 0 and 12 both become 12, so five past midnight gives "12_5_0 am".
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return oldFile + QLatin1Char('_') + when.date().toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(" %1_%2_%3 ").arg(hour12).arg(t.minute()).arg(t.second()) +
           (t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

// After BackupFailed no list has been written; after CopyFailed the old list has already moved to
// its backup name.
TListReplacement ReplaceLocationList(const QString &oldFile, const QString &newFile, const QDateTime &when)
{
    if (!RenameFileNoReplace(oldFile, LocationBackupName(oldFile, when)))
        return TListReplacement::BackupFailed;
    QByteArray bytes;
    // Something that appeared under the old name since the rename is not overwritten. newFile is
    // read only now, so it must not be oldFile itself, which has just moved;
    // CheckLocationUpdateInputs refuses such a pair.
    if (FsExists(oldFile) || !FsReadFile(newFile, &bytes, nullptr, kMaxTextBytes))
        return TListReplacement::CopyFailed;
    // The bytes are copied without decoding, so the new list keeps its encoding.
    return WriteFileAtomically(oldFile, bytes) ? TListReplacement::Replaced : TListReplacement::CopyFailed;
}

TLocationUpdateDefaults LocationUpdateDefaults(const QString &settingsFolder)
{
    TLocationUpdateDefaults d;
    // An empty path would make QDir stand for the working folder.
    if (settingsFolder.isEmpty())
        return d;
    const QDir dir(settingsFolder);
    const QString list = dir.filePath(QStringLiteral("locations.txt"));
    if (FsIsFile(list))
        d.oldFile = list;
    // The settings file's name compares without regard to case.
    const QStringList ini = dir.entryList({QStringLiteral("nembrel.ini")}, QDir::Files | QDir::Hidden);
    if (ini.isEmpty())
        return d;
    // Only the folder depends on the settings file; oldFile, set above, survives the exception.
    try {
        IniFile settings(dir.filePath(ini.first()));
        d.folder = settings.value(QStringLiteral("Settings"), QStringLiteral("Folder")).value_or(QString());
    } catch (const NembrelError &) {
        // An unreadable settings file gives no default folder.
    }
    return d;
}

// Unreadable notes and folders get a line only when there are some. replaced comes from the
// caller, as the result holds nothing about the list file.
QString LocationUpdateSummary(const TLocationUpdateResult &result, bool replaced)
{
    // One line for each figure, a blank line between them.
    QStringList lines{QStringLiteral("Modified data files: ") + FormatCount(0, result.modified),
                      QStringLiteral("Examined data files: ") + FormatCount(0, result.examined)};
    if (result.unreadableNotes > 0)
        lines << QStringLiteral("Data files that could not be read: ") +
                     FormatCount(0, result.unreadableNotes);
    if (result.unreadableFolders > 0)
        lines << QStringLiteral("Folders that could not be read: ") +
                     FormatCount(0, result.unreadableFolders);
    lines << QStringLiteral("Replaced locations list file: ") +
                 (replaced ? QStringLiteral("True") : QStringLiteral("False"));
    return lines.join(QStringLiteral("\n\n"));
}

QString UnreadableDetail(const TLocationUpdateResult &result)
{
    const int total = result.unreadableNotes + result.unreadableFolders;
    if (total == 0)
        return QString();
    QStringList lines{QStringLiteral("The list of locations is replaced only when every data file can be "
                                     "read. Could not be read:")};
    for (const QString &name : result.firstUnreadable)
        lines << FsDisplay(name);
    // Seven unreadable entries with five named give "and 2 more".
    if (total > result.firstUnreadable.size())
        lines << QStringLiteral("and %1 more").arg(FormatCount(0, total - result.firstUnreadable.size()));
    return lines.join(QLatin1Char('\n'));
}
