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

enum class TNoteRewrite { Unchanged, Changed, Failed };

// Rewrites the location line of one note file by position; the file keeps its
// encoding and byte-order mark and is only written when its location changes.
TNoteRewrite RewriteNoteLocation(const QString &path, const QStringList &oldList, const QStringList &newList,
                                 QString *error = nullptr);

struct TLocationUpdateResult {
    int examined = 0;
    int modified = 0;
    // Set when a note could not be written; the run stopped there.
    QString failedFile;
    QString error;
    bool completed() const { return failedFile.isEmpty(); }
};

// Every ".txt" file under folder (hidden and read-only files too), then every
// sub-folder whose name does not begin with a full stop; folder links are not
// followed. Stops at the first note that cannot be written.
TLocationUpdateResult UpdateLocationsInFolder(const QString &folder, const QStringList &oldList,
                                              const QStringList &newList);

// The old list's backup name: its path + "_yyyymmdd h_n_s am" (12-hour clock,
// no leading zeros), e.g. "locations.txt_20240105 3_7_9 pm".
QString LocationBackupName(const QString &oldFile, const QDateTime &when);

enum class TListReplacement { Replaced, BackupFailed, CopyFailed };

// Moves the old list to its backup name, then copies the new list under the old name.
TListReplacement ReplaceLocationList(const QString &oldFile, const QString &newFile, const QDateTime &when);

// What the tool starts with: the list of locations in the settings folder, if
// it exists, and the main window's search folder from the settings file (its
// data folder when it has one).
struct TLocationUpdateDefaults {
    QString oldFile;
    QString folder;
};
TLocationUpdateDefaults LocationUpdateDefaults(const QString &settingsFolder);
