#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The bulk rewrite of stored locations when the list of locations is replaced
// as a whole: a note whose location names entry i of the old list gets entry i
// of the new list.

// Why the inputs of an update were refused; an empty message means they are fine.
struct TLocationUpdateInputs {
    QString message;
    QString detail;
    QStringList oldList;
    QStringList newList;
    bool ok() const { return message.isEmpty(); }
};

// Checks the folder, the two list files and their contents in the order the
// user sees them; folderCaption names the folder field in the message.
TLocationUpdateInputs CheckLocationUpdateInputs(const QString &folderCaption, const QString &folder,
                                                const QString &oldFile, const QString &newFile);

enum class TNoteRewrite { Unchanged, Changed, Unreadable, Failed };

// Rewrites the location line of one note file by position; the file keeps its
// encoding and byte-order mark and is only written when its location changes.
// path is a file-system name (see FileSystemName.h); error receives the
// reason when the note cannot be read or written.
TNoteRewrite RewriteNoteLocation(const QString &path, const QStringList &oldList, const QStringList &newList,
                                 QString *error = nullptr);

struct TLocationUpdateResult {
    int examined = 0;
    int modified = 0;
    // Notes and folders that could not be read: a note naming an old location
    // may hide in them. The first few are named, as file-system names.
    int unreadableNotes = 0;
    int unreadableFolders = 0;
    QStringList firstUnreadable;
    // Set when a note could not be written; the run stopped there.
    QString failedFile;
    QString error;
    bool completed() const { return failedFile.isEmpty(); }
    // Every note that names an old location now names its new one.
    bool everyNoteRewritten() const { return completed() && unreadableNotes == 0 && unreadableFolders == 0; }
};

// How many unreadable notes or folders a result names.
inline constexpr int kNamedUnreadable = 5;

// The notes of every ___itemdata___ folder under folder (folder itself may be
// one): the ".txt" files in them, hidden and read-only ones too. Sub-folders
// whose names begin with a full stop and links to folders are not walked, and
// no other file is ever opened. Names are handled as the bytes they are. A
// note or folder that cannot be read is counted and the walk goes on; the
// walk stops at the first note that cannot be written.
TLocationUpdateResult UpdateLocationsInFolder(const QString &folder, const QStringList &oldList,
                                              const QStringList &newList);

// The summary shown after a run, one figure a line, and the detail that names
// the first notes and folders that could not be read (empty when there are none).
QString LocationUpdateSummary(const TLocationUpdateResult &result, bool replaced);
QString UnreadableDetail(const TLocationUpdateResult &result);

// The old list's backup name: its path + "_yyyymmdd h_n_s am" (12-hour clock,
// no leading zeros), e.g. "locations.txt_20240105 3_7_9 pm".
QString LocationBackupName(const QString &oldFile, const QDateTime &when);

enum class TListReplacement { Replaced, BackupFailed, CopyFailed };

// Moves the old list to its backup name, then copies the new list under the old name.
TListReplacement ReplaceLocationList(const QString &oldFile, const QString &newFile, const QDateTime &when);

// What the tool starts with: the list of locations in the settings folder, if
// it exists, and the main window's search folder from the settings file, whose
// data folders the update rewrites, those of its subfolders included.
struct TLocationUpdateDefaults {
    QString oldFile;
    QString folder;
};
TLocationUpdateDefaults LocationUpdateDefaults(const QString &settingsFolder);
