#pragma once

#include <QString>
#include <QStringList>

// The developer-mode archive: a document whose index text file is searched in
// place of the document's own name.
inline QString ArchiveDocumentName()
{
    return QStringLiteral("Ebay archive 2010-2018.pdf");
}
inline QString ArchiveIndexName()
{
    return QStringLiteral("Ebay archive 2010-2018 [Info].TXT");
}

struct ArchiveLookup {
    bool readIndex = false; // the index was read: the saved excerpt is replaced by `excerpt`
    bool found = false;     // the index contains the search text: the document is a hit
    QString excerpt;        // empty when the text occurs only across a line break
};

// folder ends with a separator; searchText is upper-cased.
ArchiveLookup SearchArchiveIndex(const QString &folder, const QString &searchText);

// The excerpt of a line around the 1-based position p of the search text.
QString ArchiveExcerpt(const QString &line, int p);

// Lines of a text file: a byte-order mark selects UTF-8 or UTF-16, else the locale's encoding.
QStringList DecodeTextLines(const QByteArray &bytes);
