/*
 * Checks that JoinPath puts a slash between folder and file name.
 */
#include "app/PathHelpers.h"
#include <QtTest>
class TestHelpers : public QObject { Q_OBJECT private Q_SLOTS: void joinPath() { QCOMPARE(JoinPath("/data", "a.txt"), QString("/data/a.txt")); } };
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
