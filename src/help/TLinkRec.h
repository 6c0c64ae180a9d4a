#pragma once

#include <QList>
#include <QString>

// An active range of a rendered help page.
struct TLinkRec {
    enum Kind { Web = 0, ContentsEntry = 1, Anchor = 2, FileLink = 3, Picture = 4 };
    int Start = 0;
    int Length = 0; // 0 for anchors and contents entries
    int Kind = Web;
};

// One entry of FURLs: the link target, the anchor or contents label, or the picture's path.
struct TUrlEntry {
    QString text;
    TLinkRec rec;
};

struct TContentsEntry {
    QString label;
    int start = 0;
};

// The contents entries of the links, in order, labels without trailing blanks.
QList<TContentsEntry> BuildContents(const QList<TUrlEntry> &urls);
