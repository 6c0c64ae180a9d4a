/*
 * Tests the list of recent search texts and the rule for when a search earns a place in it. The
 * first tests drive RecentSearches directly, through remember and then through write and read on a
 * settings file. The later ones drive TRecentSearchMemory with the sequence searchStarted,
 * searchCompleted, and then either a wait of SettleTime or hitActedOn, which are the two ways a
 * text gets kept. Those waits are real time, so they need the event loop running.
 */
#include "base/IniFile.h"
#include "base/TIniSettings.h"
#include "search/RecentSearches.h"
#include "search/TRecentSearchMemory.h"

#include <QTemporaryDir>
#include <QtTest>

class TestRecentSearches : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rememberedOrder_data();
    void rememberedOrder();
    void keepsTheNewestTwenty();
    void survivesARestart();
    void readSkipsEmptyAndRepeatedKeys();
    void keptAfterTheTextStoodStill();
    void keptWhenAHitIsActedOn();
    void notKeptWhenTheSearchIsReplacedOrUnfinished();
};

void TestRecentSearches::rememberedOrder_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("most recent first") << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"};
    QTest::newRow("again moves to the front") << QStringList{"a", "b", "a"} << QStringList{"a", "b"};
    QTest::newRow("case of a-z is one search, newest spelling stays")
        << QStringList{"garage", "Shed", "GARAGE"} << QStringList{"GARAGE", "Shed"};
    // Only a-z is folded, so these two stay separate entries, unlike garage and GARAGE above.
    QTest::newRow("other letters compare exactly") << QStringList{"é", "É"} << QStringList{"É", "é"};
    QTest::newRow("blanks count") << QStringList{"ab", "ab "} << QStringList{"ab ", "ab"};
    QTest::newRow("empty is not kept") << QStringList{"a", ""} << QStringList{"a"};
}

void TestRecentSearches::rememberedOrder()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, expected);
    RecentSearches recent;
    for (const QString &text : typed)
        recent.remember(text);
    QCOMPARE(recent.texts(), expected);
}

void TestRecentSearches::keepsTheNewestTwenty()
{
    RecentSearches recent;
    for (int i = 1; i <= 25; ++i)
        recent.remember(QString::number(i));
    QCOMPARE(recent.texts().size(), RecentSearches::Limit);
    QCOMPARE(recent.texts().first(), QStringLiteral("25"));
    // Of 1 to 25 the newest 20 remain, so 6 is the oldest left and 1 to 5 have dropped out.
    QCOMPARE(recent.texts().last(), QStringLiteral("6"));
    // One already kept comes to the front without pushing another out.
    recent.remember(QStringLiteral("10"));
    QCOMPARE(recent.texts().size(), RecentSearches::Limit);
    QCOMPARE(recent.texts().first(), QStringLiteral("10"));
    QCOMPARE(recent.texts().last(), QStringLiteral("6"));
}

void TestRecentSearches::survivesARestart()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Nembrel.ini"));
    RecentSearches recent;
    // More texts than the limit, so a full list is written, and each contains characters that have
    // a meaning of their own in INI syntax.
    for (int i = 1; i <= 22; ++i)
        recent.remember(QStringLiteral("text %1 [x]=;#").arg(i));
    {
        // This settings object is destroyed at the end of the block, before another opens the same
        // file name, as between two runs of the program.
        TIniSettings settings;
        settings.setIniFileName(ini);
        recent.write(settings);
    }
    TIniSettings settings;
    settings.setIniFileName(ini);
    RecentSearches read;
    read.read(settings);
    QCOMPARE(read.texts(), recent.texts());

    // A shorter list leaves no keys of the longer one behind.
    RecentSearches shorter;
    shorter.remember(QStringLiteral("only"));
    shorter.write(settings);
    // Opened while the object that wrote is still alive, so the write must already be visible to
    // others.
    TIniSettings again;
    again.setIniFileName(ini);
    QCOMPARE(again.readstring(QStringLiteral("RecentSearch2"), QStringLiteral("<none>")),
             QStringLiteral("<none>"));
    // The object still holds the 20 texts from the first read; reading has to replace them, not
    // add to them.
    read.read(again);
    QCOMPARE(read.texts(), QStringList{QStringLiteral("only")});
}

void TestRecentSearches::readSkipsEmptyAndRepeatedKeys()
{
    QTemporaryDir dir;
    TIniSettings settings;
    settings.setIniFileName(dir.filePath(QStringLiteral("Nembrel.ini")));
    settings.writestring(QStringLiteral("RecentSearch1"), QStringLiteral("shed"));
    // An empty key in the middle does not end the reading: RecentSearch3 is still taken.
    settings.writestring(QStringLiteral("RecentSearch2"), QString());
    settings.writestring(QStringLiteral("RecentSearch3"), QStringLiteral("drill"));
    // On reading, the first spelling wins and keeps its place, whereas remember lets the latest
    // one win.
    settings.writestring(QStringLiteral("RecentSearch4"), QStringLiteral("SHED"));
    settings.writestring(QStringLiteral("RecentSearch21"), QStringLiteral("beyond the list"));
    RecentSearches recent;
    recent.read(settings);
    QCOMPARE(recent.texts(), (QStringList{QStringLiteral("shed"), QStringLiteral("drill")}));
}

void TestRecentSearches::keptAfterTheTextStoodStill()
{
    TRecentSearchMemory memory;
    QSignalSpy changed(&memory, &TRecentSearchMemory::changed);
    QElapsedTimer clock;
    clock.start();
    memory.searchStarted();
    memory.searchCompleted(QStringLiteral("garage"));
    QTest::qWait(TRecentSearchMemory::SettleTime / 2);
    // A loaded machine may overrun the wait; only a look taken in time proves anything.
    const QStringList early = memory.texts();
    // The list was copied before the clock is read, so an elapsed time still below SettleTime
    // proves the copy was taken early enough.
    if (clock.elapsed() < TRecentSearchMemory::SettleTime)
        QVERIFY(early.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(memory.texts(), QStringList{QStringLiteral("garage")},
                              3 * TRecentSearchMemory::SettleTime);
    QVERIFY(clock.elapsed() >= TRecentSearchMemory::SettleTime);
    QCOMPARE(changed.count(), 1);
}

void TestRecentSearches::keptWhenAHitIsActedOn()
{
    TRecentSearchMemory memory;
    memory.searchStarted();
    memory.searchCompleted(QStringLiteral("hinge"));
    // Checked with no wait in between: acting on a hit keeps the text at once.
    memory.hitActedOn();
    QCOMPARE(memory.texts(), QStringList{QStringLiteral("hinge")});
    // A later action on the same list keeps it once.
    memory.hitActedOn();
    // Outlasts the settle time begun by searchCompleted, so a late second entry would show up
    // here.
    QTest::qWait(TRecentSearchMemory::SettleTime + 200);
    QCOMPARE(memory.texts(), QStringList{QStringLiteral("hinge")});
}

void TestRecentSearches::notKeptWhenTheSearchIsReplacedOrUnfinished()
{
    TRecentSearchMemory memory;
    // Typing "gar" on the way to "garage": each search ran, none stood still.
    for (const QString &text : {QStringLiteral("g"), QStringLiteral("ga"), QStringLiteral("gar")}) {
        memory.searchStarted();
        memory.searchCompleted(text);
        // A quarter of the settle time, so the next searchStarted arrives before the previous text
        // could be kept.
        QTest::qWait(TRecentSearchMemory::SettleTime / 4);
    }
    // A search that never finished (cancelled or replaced) leaves nothing to act on.
    memory.searchStarted();
    // The last completed text was "gar", but the new start has already discarded it, so this
    // action finds nothing to keep.
    memory.hitActedOn();
    QTest::qWait(TRecentSearchMemory::SettleTime + 300);
    QVERIFY(memory.texts().isEmpty());
    // The empty search (everything listed) is not a text to offer.
    memory.searchCompleted(QString());
    memory.hitActedOn();
    QVERIFY(memory.texts().isEmpty());
}

QTEST_GUILESS_MAIN(TestRecentSearches)
#include "tst_recentsearches.moc"
