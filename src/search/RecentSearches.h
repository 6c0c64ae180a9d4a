#pragma once

#include <QStringList>

class TIniSettings;

// The search texts a user came back to, most recent first: no text twice (texts that differ
// only in the case of 'a' to 'z' are one search; the newest spelling stays), at most Limit.
class RecentSearches
{
public:
    static constexpr int Limit = 20;

    const QStringList &texts() const { return m_texts; }
    // Puts text first; an empty text is not kept.
    void remember(const QString &text);

    // Keys "RecentSearch1" (the most recent) to "RecentSearch20" of the settings.
    void read(TIniSettings &settings);
    // Writes the list and removes the keys it no longer fills; a failed write throws.
    void write(TIniSettings &settings) const;

private:
    QStringList m_texts;
};
