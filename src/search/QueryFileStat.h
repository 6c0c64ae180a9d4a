#pragma once

#include <QByteArrayView>

#include <optional>

// What a query's size: and date: terms read of a file that passed its name terms.
struct QueryFileStat {
    bool read = false;    // the file was there to look at
    bool regular = false; // a regular file (a link: its target is)
    std::optional<qint64> size;
    std::optional<qint64> birthMSecs; // none where the file system keeps no creation time
    std::optional<qint64> modifiedMSecs;
};

// One look at the file `name` in the open folder `folderFd`, following a link
// as the hit's time does. Everything stays unknown when the file cannot be read.
QueryFileStat StatForQuery(int folderFd, QByteArrayView name);
