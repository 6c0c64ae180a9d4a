#include "search/LocalTimeText.h"

#include <QDateTime>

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
    const qint64 hour = floorDiv(msecs, 3600 * 1000);
    auto it = m_hourOffsets.find(hour);
    if (it == m_hourOffsets.end()) {
        const qint64 start = hour * 3600 * 1000;
        const int first = m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC));
        const int last =
            m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(start + 3600 * 1000 - 1, Qt::UTC));
        it = m_hourOffsets.emplace(hour, first == last ? first : kVaries).first;
    }
    if (it->second != kVaries)
        return it->second;
    return m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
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
