/*
 * Runs SearchFolder to its end with settings given as plain arguments and turns the outcome into
 * string lists that a test can compare. The request says where and what to search, the control
 * holds filter and order, and the outcome collects the hits. RunWalk sets the number of threads,
 * while RunCachedWalk can take a cache, read notes and let the caller adjust the request.
 */
#pragma once

#include "base/PathHelpers.h"
#include "base/TextHelpers.h"
#include "search/SearchFolder.h"
#include "search/WalkCache.h"

#include <QStringList>

#include <algorithm>
#include <functional>

// Runs one walk to its end on the calling thread.
inline SearchOutcome RunWalk(const QString &folder, const QString &text, bool recurse,
                             MarketplaceFilter filter = MarketplaceFilter::All, bool byCreationTime = true,
                             int threads = 2)
{
    SearchRequest request;
    request.patternPath = JoinPath(folder, QStringLiteral("*.*"));
    request.searchtext = AsciiUpper(text);
    request.recurse = recurse;
    request.threads = threads;
    SearchControl control;
    control.filter = int(filter);
    control.sortbycreationtime = byCreationTime;
    SearchOutcome outcome;
    SearchFolder(request, control, outcome);
    return outcome;
}

// Hit paths relative to the searched folder, sorted.
inline QStringList RelativeHits(const SearchOutcome &outcome, const QString &folder)
{
    // The prefix includes the separator: for folder "/t" it is "/t/", so "/t/sub/a.txt" is cut to
    // "sub/a.txt".
    const QString prefix = AddTrailingSeparator(folder);
    QStringList names;
    for (const tfileinfotype &hit : outcome.hits)
        names.append(JoinPath(hit.filepath(), hit.filename()).mid(prefix.size()));
    // Sorting discards the order of the hits. A test about that order needs DescribeHits, which
    // keeps it.
    std::sort(names.begin(), names.end());
    return names;
}

// One walk through the cache (none: a fresh walk), on the calling thread.
inline SearchOutcome RunCachedWalk(WalkCache *cache, const QString &folder, const QString &text, bool recurse,
                                   bool byCreationTime = true, bool notes = false,
                                   MarketplaceFilter filter = MarketplaceFilter::All,
                                   const std::function<void(SearchRequest &)> &rules = {})
{
    SearchRequest request;
    request.patternPath = JoinPath(folder, QStringLiteral("*.*"));
    request.searchtext = AsciiUpper(text);
    request.recurse = recurse;
    request.searchNotes = notes;
    // Runs after the other request fields are set, so the caller can override them. An empty
    // function is skipped because calling it would throw.
    if (rules)
        rules(request);
    SearchControl control;
    control.sortbycreationtime = byCreationTime;
    control.filter = int(filter);
    SearchOutcome outcome;
    SearchFolder(request, control, outcome, cache);
    return outcome;
}

// Every field a hit carries, in list order, plus what the walk could not read.
inline QStringList DescribeHits(const SearchOutcome &outcome)
{
    QStringList lines;
    // A hit without a time shows -1. Folder and file name are added as hex bytes, so names that
    // look alike as text but differ on disk stay apart.
    for (const tfileinfotype &hit : outcome.hits)
        lines.append(QStringLiteral("%1|%2|%3|%4%5%6|%7|%8|%9")
                         .arg(hit.filepath(), hit.filename())
                         .arg(hit.hasTime() ? hit.msecs : -1)
                         .arg(int(hit.hasdata))
                         .arg(int(hit.hasimage))
                         .arg(int(hit.hastext))
                         .arg(QString::fromLatin1(hit.folder->pathBytes.toHex()),
                              QString::fromLatin1(hit.nameBytes().toByteArray().toHex()))
                         .arg(hit.size));
    // This line is added even without hits, so outcomes that differ merely in what could not be
    // read do not compare equal.
    lines.append(
        QStringLiteral("unreadable %1 %2").arg(outcome.unreadableFolders).arg(outcome.folderUnreadable));
    return lines;
}
