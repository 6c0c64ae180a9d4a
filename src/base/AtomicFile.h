#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Replaces a file of ours as a whole, so that a reader sees either the old or
// the new content and a failure never leaves a damaged file behind.
//
// The data goes to a temporary file in the same folder (".<name>.<random>.tmp",
// locked with flock while its writer works on it); only when every byte was
// written and has reached the disk (fsync) does the temporary file take the
// place of the old one. An existing file keeps its permission bits (and, for
// root, its owner); a symbolic link keeps pointing at the file it named, which
// is the one rewritten (the user may keep a file as a link into another
// folder). On failure the old file is untouched, the temporary file is
// removed, and error (when given) receives the system's reason, such as
// "No space left on device".
bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

// The same for a file of the program's own (the walk cache), which only its
// owner may read (mode 0600), new or replaced: no moment passes in which others
// could read it. Whatever stands at the path but a folder is replaced: a link
// there is never followed, so no file it leads to is written.
bool WritePrivateFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

// Removes from the folder the temporary files that writers of the two functions
// above left behind when they were killed: those of the user's own whose lock
// can be had. A file a live writer holds stays. Returns how many were removed.
int RemoveStaleTemporaryFiles(const QString &folder);

// Test seam: the next WriteFileAtomically fails with errorNumber (an errno
// value) as if writing its data had failed, after its temporary file exists.
// Zero clears a pending failure.
void InjectAtomicWriteFailure(int errorNumber);

// Test seam: probe (when set) is called by each write with the path of its
// temporary file, once the file exists and before its data is written.
void SetAtomicWriteProbe(std::function<void(const QString &temporary)> probe);
