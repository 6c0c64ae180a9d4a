#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// One search hit. Its index in fileinfolist is its identity: grid rows and the
// file commands reach the hit through that index.
struct tfileinfotype {
    QString filename; // as the file system reports it (invalid UTF-8 shows replacement characters)
    QString filepath; // the folder holding the file, ending with a separator; shared by its folder's hits
    // The creation or last-modified time. Kept as a UTC instant so that a million
    // of them sort without time-zone look-ups; shown in local time.
    QDateTime datetime;
    bool hasdata = false;
    bool hastext = false; // no operation sets it
    bool hasimage = false;
    // Taken from the item's note when the search read notes: its location
    // (empty when none) and the first line of the note that holds the search
    // text (empty when the note does not hold it).
    QString location;
    QString noteline;
    // The file system's own bytes where they are not valid UTF-8 (filename and
    // filepath then show replacement characters); empty otherwise, which costs
    // nothing for the usual names.
    QByteArray filepathbytes; // ends with a separator
    QByteArray filenamebytes;
};

// The hit's full path without loss: a plain path, or for a name that is not
// valid UTF-8 the escaped text of its bytes (base/FileSystemName.h). Every file
// operation on a hit starts from this path.
QString HitPath(const tfileinfotype &hit);
// The file's name without loss, escaped as HitPath is.
QString HitFileName(const tfileinfotype &hit);
// The full path as the file system's bytes.
QByteArray HitPathBytes(const tfileinfotype &hit);

using fileinfolist = std::vector<tfileinfotype>;
