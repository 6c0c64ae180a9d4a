#pragma once

#include "base/PathHelpers.h"
#include "base/TextHelpers.h"
#include "search/SearchFolder.h"

#include <QStringList>

#include <algorithm>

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
    const QString prefix = AddTrailingSeparator(folder);
    QStringList names;
    for (const tfileinfotype &hit : outcome.hits)
        names.append(JoinPath(hit.filepath, hit.filename).mid(prefix.size()));
    std::sort(names.begin(), names.end());
    return names;
}
