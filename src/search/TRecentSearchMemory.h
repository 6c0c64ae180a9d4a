#pragma once

#include "search/RecentSearches.h"

#include <QObject>
#include <QString>
#include <QTimer>

class TIniSettings;

// Decides when a search text is worth remembering: its search ran to the end, and then the
// user acted on a hit or left the text standing for a while (SettleTime). Texts the user only
// passed through on the way while typing are never kept.
class TRecentSearchMemory : public QObject
{
    Q_OBJECT
public:
    static constexpr int SettleTime = 2000; // ms

    explicit TRecentSearchMemory(QObject *parent = nullptr);

    const QStringList &texts() const { return m_list.texts(); }
    // The list kept in the settings (RecentSearches::read and write).
    void read(TIniSettings &settings);
    void write(TIniSettings &settings) const { m_list.write(settings); }

    // A new search begins: the text of the one before, if it was still waiting, is not kept.
    void searchStarted();
    // A search ran to the end (not cancelled, not replaced) for text.
    void searchCompleted(const QString &text);
    // The user opened, renamed or otherwise acted on a hit of the search on show.
    void hitActedOn();

Q_SIGNALS:
    // The list changed.
    void changed();

private:
    void keep();

    RecentSearches m_list;
    QString m_completed; // the text of the search that ran to the end, while it is on show
    bool m_onShow = false;
    QTimer m_settle;
};
