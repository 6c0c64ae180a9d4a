/*
 * Turns a query into the walk's request: the folder options are copied first, then the text
 * becomes either one plain search text or a parsed words query, with the terms to mark in bold
 * beside it.
 */
#include "search/SearchQuery.h"

#include "base/PathHelpers.h"
#include "base/TextHelpers.h"
#include "search/WordsQuery.h"

MadeSearchRequest MakeSearchRequest(const SearchQuery &query, const QDateTime &now)
{
    MadeSearchRequest made;
    SearchRequest &request = made.request;
    // The walk cuts the last component off again to find its folder, so the pattern keeps the
    // folder's own name from being cut.
    request.patternPath = JoinPath(query.folder, QStringLiteral("*.*"));
    request.recurse = query.recurse;
    request.developerMode = query.developerMode;
    request.searchingEbayArchive = query.ebayArchive;
    request.searchNotes = query.searchNotes;
    request.location = query.location;
    request.hiddenFolders = query.hiddenFolders;
    request.excludeFolders = query.excludeFolders;
    request.oneFileSystem = query.oneFileSystem;
    if (!query.words) {
        request.searchtext = AsciiUpper(query.text);
        made.boldTerms = QStringList{request.searchtext};
        return made;
    }
    WordsQuery::Parsed parsed = WordsQuery::parse(query.text, now);
    if (!parsed.query) {
        // The request is already partly filled here, so callers must check the error before
        // running it.
        made.error = parsed.error;
        return made;
    }
    // One plain text, or none, is a search of the plain kind, with its fast scan.
    if (const std::optional<QString> single = parsed.query->singlePlainText()) {
        request.searchtext = *single;
        made.boldTerms = QStringList{*single};
        return made;
    }
    // Must come before the move below, which hands the parsed query to the request.
    made.boldTerms = parsed.query->plainTerms();
    request.words = std::move(parsed.query);
    return made;
}
