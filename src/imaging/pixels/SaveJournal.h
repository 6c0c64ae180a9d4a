#pragma once

#include "imaging/pixels/RewriteInPlace.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/stat.h>

class Prompter;

// The journal of a picture rewritten in place: one hidden file beside it,
// ".<name>.nembrel-save", holding a header (the file's device and inode, both sizes and
// BLAKE2b sums), the original bytes and the new bytes. It is written to a temporary name,
// synced and renamed, so a journal that exists is complete; its sums are checked anyway.
// A pointer to it (the file's path, as bytes) waits in the unfinished saves folder, so that
// the next start finds it.

// $XDG_STATE_HOME/Nembrel/saves (~/.local/state/Nembrel/saves without it).
QString UnfinishedSavesFolder();

// The journal's path beside a file, and its temporary name, as bytes.
QByteArray SaveJournalPath(const QByteArray &file);
QByteArray SaveJournalTemporaryPath(const QByteArray &file);

// The file as the system names it, links resolved; itself when it cannot be resolved.
QByteArray RealFilePath(const QByteArray &file);

// Records, before file (open, described by st) is rewritten, that its content goes from
// original to bytes: the pointer first, then the journal, both on the disk when this returns
// true. False with error set, and nothing of either left, when it could not.
bool BeginSaveJournal(const RewriteSystemCalls &calls, const QByteArray &file, const struct stat &st,
                      const QByteArray &original, const QByteArray &bytes, QString &error);
// The rewrite is on the disk: the journal and its pointer go.
void EndSaveJournal(const RewriteSystemCalls &calls, const QByteArray &file);

struct SaveRecovery {
    enum Outcome {
        Nothing,  // no journal: the file is as a save left it
        Finished, // the journal's new content was written into the file
        Damaged,  // a journal whose sums do not match; left alone
        Refused,  // a journal that is not ours to trust (a link, another user's, another file's)
        Failed,   // the file could not be written; the journal stays for another try
    };
    Outcome outcome = Nothing;
    QString file;   // as the pointer or the caller named it
    QString reason; // for all but Nothing and Finished
};

// Finishes an unfinished save of file, if its journal says there is one. A journal that
// verifies holds everything the user accepted, so the new content is written (not the
// original put back): whatever moment the save stopped at, the file then holds what the user
// saved. A journal is never applied unless it is a regular file of ours whose header and
// sums verify and whose file is still the one it was written for.
SaveRecovery RecoverUnfinishedSave(const QString &file,
                                   const RewriteSystemCalls &calls = RewriteSystemCalls::System());

// The same for every pointer in the folder, as at start: each pointer goes once its save is
// finished or found untrustworthy (the journal, if any, stays beside its file); one whose file
// could not be written stays for the next start.
QList<SaveRecovery> RecoverUnfinishedSaves(const QString &folder = UnfinishedSavesFolder(),
                                           const RewriteSystemCalls &calls = RewriteSystemCalls::System());

// What the user is told of a recovery: text and detail; empty text for Nothing.
QString SaveRecoveryText(const SaveRecovery &recovery);
QString SaveRecoveryDetail(const SaveRecovery &recovery);

// At start: recovers every unfinished save and tells the user of each.
void RecoverUnfinishedSavesAtStart(Prompter &prompter, const QString &folder = UnfinishedSavesFolder());
