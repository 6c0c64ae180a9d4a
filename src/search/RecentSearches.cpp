/*
 * Keeps the recent searches in memory and moves them to and from numbered settings keys; reading
 * goes through the same insertion as a new search, so its rules hold for stored texts too.
 */
#include "search/RecentSearches.h"

#include "base/TIniSettings.h"
#include "base/TextHelpers.h"

namespace
{
QString KeyOf(int index)
{
    return QStringLiteral("RecentSearch%1").arg(index + 1);
}
} // namespace

void RecentSearches::remember(const QString &text)
{
    if (text.isEmpty())
        return;
    const QString upper = AsciiUpper(text);
    m_texts.removeIf([&](const QString &kept) { return AsciiUpper(kept) == upper; });
    m_texts.prepend(text);
    while (m_texts.size() > Limit)
        m_texts.removeLast();
}

void RecentSearches::read(TIniSettings &settings)
{
    m_texts.clear();
    // Oldest first, so that remember() keeps the order and drops what a hand-edited file repeats.
    for (int i = Limit - 1; i >= 0; --i)
        remember(settings.readstring(KeyOf(i), QString()));
}

void RecentSearches::write(TIniSettings &settings) const
{
    // With three texts, keys 1 to 3 are written and 4 to 20 deleted, so dropped texts do not
    // return.
    for (int i = 0; i < Limit; ++i) {
        if (i < m_texts.size())
            settings.writestring(KeyOf(i), m_texts.at(i));
        else
            settings.DeleteKey(KeyOf(i));
    }
}
