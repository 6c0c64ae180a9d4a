/*
 * Puts the status line together from pieces, where each addition brings its own leading "; " so
 * that it can be appended straight to the item count.
 */
#include "search/SearchStatus.h"

#include "base/TextHelpers.h"

QString SearchStatusText(qint64 count, const SearchOutcome &outcome)
{
    // The count is the caller's and is not compared with outcome.hits.
    QString text = QStringLiteral("  ") + FormatCount(0, double(count)) + QStringLiteral(" item") +
                   PluralSuffix(count, QString(), QStringLiteral("s"));
    // Returns early, so unreadableFolders goes unmentioned here even when it is above zero.
    if (outcome.folderUnreadable)
        return text + QStringLiteral("; the folder could not be read");
    const qint64 unreadable = outcome.unreadableFolders;
    if (unreadable > 0)
        text += QStringLiteral("; ") + FormatCount(0, double(unreadable)) + QStringLiteral(" folder") +
                PluralSuffix(unreadable, QString(), QStringLiteral("s")) +
                QStringLiteral(" could not be read");
    return text;
}

QString WatchLimitStatusText()
{
    return QStringLiteral("; too many folders to watch: changes deeper down show at the next search");
}
