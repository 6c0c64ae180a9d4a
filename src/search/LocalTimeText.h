#pragma once

#include <QByteArray>
#include <QTimeZone>

#include <map>

// Writes instants as local wall-clock text "yyyy-MM-ddTHH:mm:ss" for long
// lists: the zone's offset from UTC is looked up once per stretch between two
// of its changes of offset, and the calendar arithmetic is done here instead of
// through a date-time object per line. The text is the one Qt's own conversion
// and formatting would give.
class TLocalTimeText
{
public:
    explicit TLocalTimeText(const QTimeZone &zone = QTimeZone::systemTimeZone());

    // Appends the text of the instant, in milliseconds since the epoch (UTC).
    void append(qint64 msecs, QByteArray &out);
    // The zone's offset from UTC at the instant, in seconds.
    int offsetAt(qint64 msecs);

private:
    struct Period {
        qint64 end; // the first instant (ms since the epoch, UTC) with another offset
        int offset; // seconds
    };

    QTimeZone m_zone;
    std::map<qint64, Period> m_periods; // by their first instant
};
