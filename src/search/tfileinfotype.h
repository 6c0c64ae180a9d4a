#pragma once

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
};

using fileinfolist = std::vector<tfileinfotype>;
