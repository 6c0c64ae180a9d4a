#pragma once

#include "search/MarketplaceFilter.h"
#include "search/SearchRequest.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// One search as the user asks for it: the window's boxes and options, or the
// command line's arguments, at the moment of asking. A new search option is a
// field here, carried into the walk's SearchRequest by MakeSearchRequest.
struct SearchQuery {
    QString folder; // a plain folder path, trimmed; names an existing folder
    QString text;   // the search text as typed
    bool recurse = false;
    bool developerMode = false;
    bool ebayArchive = false;
    bool sortByCreationTime = true;
    MarketplaceFilter filter = MarketplaceFilter::All;
    bool searchNotes = false; // notes and locations are searched too
    QString location;         // only the items kept there ("None": without one); empty for any
    bool words = false;       // the text is a query of words, patterns and keywords (WordsQuery)
    bool hiddenFolders = false; // folders whose names begin with a full stop are searched too
    QStringList excludeFolders; // folders left out (names, patterns or paths below the folder)
    bool oneFileSystem = false; // nothing mounted from another device is entered
};

// The walk's request for a query, or why there can be none (a query that does not parse).
struct MadeSearchRequest {
    SearchRequest request;
    QString error; // empty when the request may run
    // The plain texts to mark in bold in a hit's cells: the text itself, or a query's plain terms.
    QStringList boldTerms;
};

// The one way from what the user asked to what the walk runs. `now` is what
// a query's "today" and the like are taken from.
MadeSearchRequest MakeSearchRequest(const SearchQuery &query,
                                    const QDateTime &now = QDateTime::currentDateTime());
