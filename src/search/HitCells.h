#pragma once

#include "search/tfileinfotype.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// What the Filename cell of a row is drawn from: pieces of text, some bold, some green.
struct MarkupRun {
    QString text;
    bool bold = false;
    bool green = false;
    // A byte of the name that is not UTF-8 text, shown as "\xE9"; drawn apart from the text.
    bool raw = false;
    bool operator==(const MarkupRun &) const = default;
};

// The developer-mode archive excerpt shown beside the archive document's name.
struct ArchiveNameContext {
    bool developerMode = false;
    bool searchingEbayArchive = false;
    QString savedsearchresult;
};

// The name with its first character capitalised when it is 'a' to 'z'.
QString DisplayNameOf(const QString &fileName);
// The pieces of the Filename cell: every occurrence of the (upper-cased)
// search text in bold, plus the archive excerpt in green where it applies.
// fileName is the name without loss (escaped bytes, base/FileSystemName.h):
// each byte that is not text becomes a raw run "\xE9".
QList<MarkupRun> NameCellRuns(const QString &fileName, const QString &searchtext,
                              const ArchiveNameContext &archive);
// The pieces of the Note cell: the note line with every occurrence of the
// (upper-cased) search text in bold.
QList<MarkupRun> NoteCellRuns(const QString &line, const QString &searchtext);
// The same for several texts (a query's plain terms): each one's occurrences in bold.
QList<MarkupRun> NameCellRuns(const QString &fileName, const QStringList &terms,
                              const ArchiveNameContext &archive);
QList<MarkupRun> NoteCellRuns(const QString &line, const QStringList &terms);
// The Filename cell's stored text, e.g. "<html>B<b>a</b>n<b>a</b>n<b>a</b></html>";
// the plain display name when the search text is empty. typeCell receives the Type cell.
QString BuildNameCells(const QString &fileName, const QString &searchtext, const ArchiveNameContext &archive,
                       QString *typeCell = nullptr);
// The mark-up of a run list as the Filename cell stores it.
QString RunsToMarkup(const QList<MarkupRun> &runs, bool wrapInHtml);
// The text of the runs without mark-up.
QString RunsToPlainText(const QList<MarkupRun> &runs);
// "-Info-", "Ebay", "Ali", "Amazon" or empty, by the first rule that applies.
QString TypeCellOf(const QString &fileName);
// A size as a person reads it: "512 bytes", "1.5 KiB", "3.02 MiB" (the locale's digits).
QString ReadableFileSize(qint64 bytes, const QLocale &locale = QLocale());
// The locale's short date, a blank and its long time (left out at exactly midnight).
QString FormatHitDateTime(const QDateTime &dateTime, const QLocale &locale = QLocale());
// For a name that holds bytes that are not text: the whole name as shown and
// how to read it; empty for any other name.
QString RawNameHint(const QString &fileName);
// "", "*" (data) or "**" (data and image).
QString DataMarkOf(const tfileinfotype &hit);
