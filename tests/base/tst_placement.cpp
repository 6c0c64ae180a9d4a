#include "base/WindowPlacement.h"

#include <QtTest>

class TestPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void centred_data();
    void centred();
    void keptOnScreen_data();
    void keptOnScreen();
    void placedBeside();
};

void TestPlacement::centred_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("even") << QRect(0, 0, 400, 300) << QRect(0, 0, 1920, 1080) << QPoint(760, 390);
    // Each half is rounded towards zero on its own.
    QTest::newRow("odd sizes") << QRect(0, 0, 401, 301) << QRect(0, 0, 1367, 769)
                               << QPoint(683 - 200, 384 - 150);
    QTest::newRow("second screen") << QRect(0, 0, 400, 300) << QRect(1920, 0, 1280, 1024)
                                   << QPoint(2360, 362);
}

void TestPlacement::centred()
{
    QFETCH(QRect, window);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(CentredOnScreen(window, screen).topLeft(), expected);
    QCOMPARE(CentredOnScreen(window, screen).size(), window.size());
}

void TestPlacement::keptOnScreen_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<bool>("lenient");
    QTest::addColumn<QPoint>("expected");
    // Screen 1000 x 800.
    QTest::newRow("strict inside") << QRect(10, 10, 200, 100) << false << QPoint(10, 10);
    QTest::newRow("strict negative") << QRect(-5, -7, 200, 100) << false << QPoint(0, 0);
    QTest::newRow("strict right and bottom") << QRect(900, 750, 200, 100) << false << QPoint(800, 700);
    QTest::newRow("lenient slightly off left stays") << QRect(-50, 10, 200, 100) << true << QPoint(-50, 10);
    QTest::newRow("lenient mostly off left") << QRect(-150, 10, 200, 100) << true << QPoint(0, 10);
    QTest::newRow("lenient mostly off top") << QRect(10, -30, 200, 100) << true << QPoint(10, 0);
    QTest::newRow("lenient slightly off right stays") << QRect(850, 10, 200, 100) << true << QPoint(850, 10);
    QTest::newRow("lenient far right") << QRect(950, 10, 200, 100) << true << QPoint(700, 10);
    QTest::newRow("lenient far bottom") << QRect(10, 750, 200, 100) << true << QPoint(10, 500);
}

void TestPlacement::keptOnScreen()
{
    QFETCH(QRect, window);
    QFETCH(bool, lenient);
    QFETCH(QPoint, expected);
    QCOMPARE(KeptOnScreen(window, QRect(0, 0, 1000, 800), lenient).topLeft(), expected);
}

void TestPlacement::placedBeside()
{
    const QRect screen(0, 0, 1000, 800);
    QCOMPARE(PlacedBeside(QRect(0, 50, 200, 100), QRect(100, 10, 300, 300), screen).topLeft(),
             QPoint(400, 50));
    QCOMPARE(PlacedBeside(QRect(0, 50, 200, 100), QRect(600, 10, 300, 300), screen).topLeft(),
             QPoint(800, 50));
}

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
