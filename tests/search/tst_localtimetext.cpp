#include "search/LocalTimeText.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

// The fast wall-clock text of `--find` must be exactly what converting each
// time through Qt gives, across daylight-saving changes and odd offsets.
class TestLocalTimeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameTextAsQt_data();
    void sameTextAsQt();
    void oneListOverTwoCenturies_data();
    void oneListOverTwoCenturies();
};

namespace
{

QByteArray qtText(const QTimeZone &zone, qint64 msecs)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(msecs + qint64(zone.offsetFromUtc(utc)) * 1000, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        .toLatin1();
}

} // namespace

void TestLocalTimeText::sameTextAsQt_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("year");
    for (const char *zone : {"UTC", "Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe",
                             "Asia/Kathmandu", "America/Sao_Paulo", "Pacific/Apia"})
        for (int year : {1901, 1969, 1970, 1995, 2011, 2024, 2038, 2100})
            QTest::addRow("%s %d", zone, year) << QByteArray(zone) << year;
}

void TestLocalTimeText::sameTextAsQt()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, year);
    const QTimeZone tz(zone);
    if (!tz.isValid())
        QSKIP("this time zone is not installed");
    TLocalTimeText text(tz);
    const qint64 start = QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 end = QDateTime(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    std::vector<qint64> instants;
    // Each second around every change of the offset in that year ...
    for (const QTimeZone::OffsetData &change : tz.transitions(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC),
                                                              QDateTime::fromMSecsSinceEpoch(end, Qt::UTC)))
        for (qint64 delta = -3 * 1000; delta <= 3 * 1000; delta += 500)
            instants.push_back(change.atUtc.toMSecsSinceEpoch() + delta);
    // ... the year's edges, and times scattered over it, negative ones included.
    instants.insert(instants.end(), {start, start - 1, end - 1, end, start + 999, start - 999});
    QRandomGenerator random{quint32(year)};
    for (int i = 0; i < 200; ++i)
        instants.push_back(start + qint64(random.bounded(quint64(end - start))));
    for (const qint64 msecs : instants) {
        QByteArray ours;
        text.append(msecs, ours);
        QCOMPARE(ours, qtText(tz, msecs));
    }
}

// One writer for a whole list whose times jump back and forth over two centuries, as
// a list sorted by name would: every stretch it learns must serve the later lines right.
void TestLocalTimeText::oneListOverTwoCenturies_data()
{
    QTest::addColumn<QByteArray>("zone");
    for (const char *zone : {"Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe", "Pacific/Apia"})
        QTest::addRow("%s", zone) << QByteArray(zone);
}

void TestLocalTimeText::oneListOverTwoCenturies()
{
    QFETCH(QByteArray, zone);
    const QTimeZone tz(zone);
    if (!tz.isValid())
        QSKIP("this time zone is not installed");
    TLocalTimeText text(tz);
    const qint64 start = QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 end = QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    QRandomGenerator random{7};
    for (int i = 0; i < 3000; ++i) {
        const qint64 msecs = start + qint64(random.bounded(quint64(end - start)));
        QByteArray ours;
        text.append(msecs, ours);
        QCOMPARE(ours, qtText(tz, msecs));
    }
}

QTEST_GUILESS_MAIN(TestLocalTimeText)
#include "tst_localtimetext.moc"
