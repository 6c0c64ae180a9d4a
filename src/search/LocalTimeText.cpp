#include "search/LocalTimeText.h"

#include <QDateTime>

#include <limits>

namespace
{

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Year, month and day of a day count from 1970-01-01 in the proleptic
// Gregorian calendar (days in eras of 400 years).
void civilFromDays(qint64 days, qint64 &year, int &month, int &day)
{
    days += 719468;
    const qint64 era = floorDiv(days, 146097);
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2);
}

char *twoDigits(char *p, int value)
{
    p[0] = char('0' + value / 10);
    p[1] = char('0' + value % 10);
    return p + 2;
}

} // namespace

TLocalTimeText::TLocalTimeText(const QTimeZone &zone) : m_zone(zone) {}

int TLocalTimeText::offsetAt(qint64 msecs)
{
    auto it = m_periods.upper_bound(msecs);
    if (it != m_periods.begin()) {
        --it;
        if (msecs < it->second.end)
            return it->second.offset;
    }
    // The stretch between the zone's changes of offset that holds the instant: every
    // later instant in it has the same offset, so the zone is asked once per stretch
    // (a few dozen for files spread over decades), not once per file or per hour.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    const int offset = m_zone.offsetFromUtc(at);
    qint64 first = std::numeric_limits<qint64>::min();
    qint64 end = std::numeric_limits<qint64>::max();
    if (m_zone.hasTransitions()) {
        const QTimeZone::OffsetData before = m_zone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData after = m_zone.nextTransition(at);
        if (before.atUtc.isValid())
            first = qMin(before.atUtc.toMSecsSinceEpoch(), msecs);
        if (after.atUtc.isValid())
            end = qMax(after.atUtc.toMSecsSinceEpoch(), msecs + 1);
    }
    m_periods.emplace(first, Period{end, offset});
    return offset;
}

void TLocalTimeText::append(qint64 msecs, QByteArray &out)
{
    const qint64 local = msecs + qint64(offsetAt(msecs)) * 1000;
    const qint64 secs = floorDiv(local, 1000);
    const qint64 days = floorDiv(secs, 86400);
    const int secOfDay = int(secs - days * 86400);
    qint64 year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, year, month, day);
    if (year < 1000 || year > 9999) {
        // Outside four-digit years Qt's own rules for the year's text apply.
        out += QDateTime::fromMSecsSinceEpoch(local, Qt::UTC)
                   .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                   .toLatin1();
        return;
    }
    char text[19];
    char *p = twoDigits(text, int(year / 100));
    p = twoDigits(p, int(year % 100));
    *p++ = '-';
    p = twoDigits(p, month);
    *p++ = '-';
    p = twoDigits(p, day);
    *p++ = 'T';
    p = twoDigits(p, secOfDay / 3600);
    *p++ = ':';
    p = twoDigits(p, secOfDay / 60 % 60);
    *p++ = ':';
    twoDigits(p, secOfDay % 60);
    out.append(text, sizeof text);
}
