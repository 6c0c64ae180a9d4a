/*
 * Filters a page's active ranges down to its contents entries, keeping their order and start
 * positions.
 */
#include "help/TLinkRec.h"

QList<TContentsEntry> BuildContents(const QList<TUrlEntry> &urls)
{
    QList<TContentsEntry> contents;
    for (const TUrlEntry &u : urls) {
        if (u.rec.Kind != TLinkRec::ContentsEntry)
            continue;
        QString label = u.text;
        // A label of blanks alone ends up empty but keeps its entry.
        while (!label.isEmpty() && label.back().isSpace())
            label.chop(1);
        contents.append({label, u.rec.Start});
    }
    return contents;
}
