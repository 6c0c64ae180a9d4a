/*
 * Lays out a small tree of files with fixed sizes and modification times, and fills a QTest table
 * with queries over it, each with the file names or the error text it must give. files() is the
 * source for both halves: makeTree() writes its entries to disk and addRows() takes the list of
 * all names from it. A data function calls addRows(); the test then fetches the columns, calls
 * makeTree() on a new tree, runs the query and compares through asSet(), so the order of hits does
 * not count.
 */
#pragma once

// The queries of a "Words" search, asked through the window's search box and
// through `nembrel --find --words` alike, over one fixture tree.

#include "TempTree.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTime>

#include <fcntl.h>
#include <sys/stat.h>

namespace WordsCases
{

struct FixtureFile {
    // Relative to the root of the tree, in UTF-8. The rows name a file by its last part alone, so
    // that part must be unique in the list.
    const char *path;
    qint64 size;
    QDateTime modified; // invalid: now
};

// Local time. Noon keeps a file clear of both ends of its day; "x y.txt" asks for 23:00 on the
// last day of 2023 instead, to test the end of a year.
inline QDateTime on(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

inline const std::vector<FixtureFile> &files()
{
    // Some sizes sit on limits that rows ask for: 1024 and 2048 are the ends of 1k..2k, and
    // 1572864 is 1.5 * 1024 * 1024.
    static const std::vector<FixtureFile> list = {
        {"invoice 2024 march.pdf", 2048, on(2024, 3, 10)},
        {"March invoice.pdf", 100, on(2023, 6, 1)},
        {"invoice draft.odt", 5000, on(2024, 1, 15)},
        {"IMG_0042.jpg", 1572864, on(2022, 7, 1)},
        {"IMG_12.png", 10, on(2024, 3, 12)},
        {"notes.txt", 0, on(2021, 1, 1)},
        {".bashrc", 30, on(2020, 5, 5)},
        {"README", 300, on(2020, 5, 6)},
        {"archive.tar.gz", 3145728, on(2019, 2, 2)},
        {"docs/2024/invoice april.pdf", 1024, on(2024, 4, 1)},
        {"My Docs/x y.txt", 1, on(2023, 12, 31, 23)},
        {"colon:name.txt", 7, on(2018, 8, 8)},
        {"fresh.txt", 2, QDateTime()},
    };
    return list;
}

// Sizes set by the contents, modification times by utimensat.
inline void makeTree(TempTree &tree)
{
    for (const FixtureFile &f : files()) {
        const QString path = tree.write(QString::fromUtf8(f.path), QByteArray(f.size, 'x'));
        if (!f.modified.isValid())
            continue;
        // Set after the write, which would itself renew the time. The first entry is the access
        // time, the second the modification time, both in whole seconds.
        const qint64 ms = f.modified.toMSecsSinceEpoch();
        const struct timespec times[2] = {{ms / 1000, 0}, {ms / 1000, 0}};
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    }
}

// Expected hits by file name; an error row expects no hits and the message.
inline void addRows()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("error");
    // The values are streamed in the order the columns were added. An empty error marks a query
    // that must succeed, even if it finds nothing.
    const auto row = [](const char *tag, const char *query, QStringList names, const char *error = "") {
        QTest::newRow(tag) << QString::fromUtf8(query) << names << QString::fromUtf8(error);
    };
    const QString everything;
    QStringList all;
    for (const FixtureFile &f : files())
        all.append(QString::fromUtf8(f.path).section(QLatin1Char('/'), -1));
    row("no term", "", all);
    row("words any order", "invoice march", {"invoice 2024 march.pdf", "March invoice.pdf"});
    row("words other order", "march invoice", {"invoice 2024 march.pdf", "March invoice.pdf"});
    row("pattern star", "*.pdf", {"invoice 2024 march.pdf", "March invoice.pdf", "invoice april.pdf"});
    row("pattern question marks", "IMG_????.jpg", {"IMG_0042.jpg"});
    row("pattern prefix", "img_*", {"IMG_0042.jpg", "IMG_12.png"});
    row("not", "invoice !draft", {"invoice 2024 march.pdf", "March invoice.pdf", "invoice april.pdf"});
    row("quoted blank", "\"x y\"", {"x y.txt"});
    row("quoted keyword is text", "\"ext:pdf\"", {});
    row("not keyword", "!ext:txt",
        {"invoice 2024 march.pdf", "March invoice.pdf", "invoice draft.odt", "IMG_0042.jpg", "IMG_12.png",
         ".bashrc", "README", "archive.tar.gz", "invoice april.pdf"});
    // The "!" covers both alternatives: the four invoice files and the two IMG files drop out,
    // which leaves seven of the thirteen.
    row("not alternatives", "!invoice|img",
        {"notes.txt", ".bashrc", "README", "archive.tar.gz", "x y.txt", "colon:name.txt", "fresh.txt"});
    row("or", "jpg|png", {"IMG_0042.jpg", "IMG_12.png"});
    row("or keywords", "ext:odt|ext:gz", {"invoice draft.odt", "archive.tar.gz"});
    // Empty alternatives are dropped; an empty text would otherwise match each name.
    row("empty alternatives", "|jpg|", {"IMG_0042.jpg"});
    row("ext list", "ext:pdf;odt",
        {"invoice 2024 march.pdf", "March invoice.pdf", "invoice draft.odt", "invoice april.pdf"});
    row("ext none", "ext:", {".bashrc", "README"});
    row("ext last dot", "ext:gz", {"archive.tar.gz"});
    row("size exact", "size:0", {"notes.txt"});
    row("size greater", "size:>1mb", {"IMG_0042.jpg", "archive.tar.gz"});
    row("size decimals", "size:1.5MB", {"IMG_0042.jpg"});
    row("size range", "size:1k..2k", {"invoice 2024 march.pdf", "invoice april.pdf"});
    row("size at most", "size:<=10", {"IMG_12.png", "notes.txt", "x y.txt", "colon:name.txt", "fresh.txt"});
    row("date year", "date:2024",
        {"invoice 2024 march.pdf", "invoice draft.odt", "IMG_12.png", "invoice april.pdf"});
    row("date month", "date:2024-03", {"invoice 2024 march.pdf", "IMG_12.png"});
    row("date day", "date:2024-03-10", {"invoice 2024 march.pdf"});
    // Counts from the end of 2023, so "x y.txt", one hour before it, is left out.
    row("date after year", "date:>2023",
        {"invoice 2024 march.pdf", "invoice draft.odt", "IMG_12.png", "invoice april.pdf", "fresh.txt"});
    row("date up to year", "date:<=2020", {".bashrc", "README", "archive.tar.gz", "colon:name.txt"});
    row("date range", "date:2023..2024-01", {"March invoice.pdf", "invoice draft.odt", "x y.txt"});
    row("date today", "date:today", {"fresh.txt"});
    row("path", "path:2024/inv", {"invoice april.pdf"});
    row("path quoted", "path:\"My Docs/x\"", {"x y.txt"});
    // The pattern must match from the start of the path below the searched folder, so "My Docs/x
    // y.txt" is no hit.
    row("path pattern", "path:docs*", {"invoice april.pdf"});
    row("regex", "regex:^img_\\d+\\.", {"IMG_0042.jpg", "IMG_12.png"});
    row("regex quoted", "regex:\"^(readme|notes)\"", {"notes.txt", "README"});
    row("colon word", "colon:name", {"colon:name.txt"});
    // Each term must hold: "invoice april.pdf" fails only on size, since its 1024 bytes are not
    // more than 1k.
    row("together", "invoice ext:pdf size:>1k date:2024", {"invoice 2024 march.pdf"});
    // Callers may compare these messages whole, so a change of wording in the program has to be
    // repeated here.
    row("error size", "size:10xb", {}, "size: expects a size such as size:>10mb");
    row("error size empty", "size:", {}, "size: expects a size such as size:>10mb");
    row("error date month", "date:2024-13", {},
        "date: expects a date such as date:2024-03, date:>=lastweek or date:2023..2024");
    row("error date word", "date:someday", {},
        "date: expects a date such as date:2024-03, date:>=lastweek or date:2023..2024");
    row("error date empty", "date:", {},
        "date: expects a date such as date:2024-03, date:>=lastweek or date:2023..2024");
    row("error path empty", "path:", {}, "path: expects a part of a path such as path:2024/inv");
    row("error regex", "regex:(", {}, "regex: missing closing parenthesis at position 1");
    row("error regex empty", "regex:", {}, "regex: expects a pattern such as regex:^img_[0-9]+");
    row("error quote", "invoice \"march", {}, "A quote is not closed");
}

// Drops order and repeats: a name found twice counts once.
inline QSet<QString> asSet(const QStringList &names)
{
    return QSet<QString>(names.begin(), names.end());
}

} // namespace WordsCases
