#pragma once

#include <QByteArray>
#include <QTimeZone>

#include <unordered_map>

// Writes instants as local wall-clock text "yyyy-MM-ddTHH:mm:ss" for long
// lists: the zone's offset from UTC is looked up once per hour of the instants
// seen (and exactly, instant by instant, only inside an hour where it
// changes), and the calendar arithmetic is done here instead of through a
// date-time object per line. The text is the one Qt's own conversion and
// formatting would give.
class TLocalTimeText
{
public:
    explicit TLocalTimeText(const QTimeZone &zone = QTimeZone::systemTimeZone());

    // Appends the text of the instant, in milliseconds since the epoch (UTC).
    void append(qint64 msecs, QByteArray &out);
    // The zone's offset from UTC at the instant, in seconds.
    int offsetAt(qint64 msecs);

private:
    static constexpr int kVaries = 1 << 30; // the offset changes inside the hour

    QTimeZone m_zone;
    std::unordered_map<qint64, int> m_hourOffsets; // by hour since the epoch
};
