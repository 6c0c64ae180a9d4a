#include "TempTree.h"

#include "search/FindCommand.h"

#include <QFile>
#include <QTest>

class TestFindCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void printsHitsNewestFirst();
};

namespace
{

struct Run {
    std::optional<int> code;
    QString out;
    QString err;
};

Run run(const QStringList &arguments)
{
    Run result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.code = RunFindCommand(QStringList{QStringLiteral("nembrel")} + arguments, out, err);
    return result;
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

void TestFindCommand::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code"); // -1: the window opens
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("window") << QStringList() << -1 << QString() << QString();
    QTest::newRow("window with folder")
        << QStringList{QStringLiteral("/tmp")} << -1 << QString() << QString();
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("--find <TEXT>")
                          << QString();
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 2 << QString()
                                    << QStringLiteral("Unknown option 'bogus'");
    QTest::newRow("missing folder") << QStringList{QStringLiteral("--find"), QStringLiteral("x"),
                                                   QStringLiteral("/no/such/folder")}
                                    << 2 << QString() << QStringLiteral("Folder not found: /no/such/folder");
    QTest::newRow("no folder") << QStringList{QStringLiteral("--find"), QStringLiteral("x")} << 2 << QString()
                               << QStringLiteral("FOLDER");
    QTest::newRow("recurse alone") << QStringList{QStringLiteral("--recurse"), QStringLiteral("/tmp")} << 2
                                   << QString() << QStringLiteral("--find");
}

void TestFindCommand::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run result = run(arguments);
    QCOMPARE(result.code.value_or(-1), code);
    QVERIFY2(result.out.contains(out), qPrintable(result.out));
    QVERIFY2(result.err.contains(err), qPrintable(result.err));
}

void TestFindCommand::printsHitsNewestFirst()
{
    TempTree tree;
    setModified(tree.write(QStringLiteral("old ab.txt")), QDateTime(QDate(2019, 1, 2), QTime(3, 4, 5)));
    setModified(tree.write(QStringLiteral("sub/new AB.txt")), QDateTime(QDate(2022, 6, 7), QTime(8, 9, 10)));
    setModified(tree.write(QStringLiteral("sub/other.txt")), QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
    tree.write(QStringLiteral("sub/___itemdata___/new AB.jpg"));
    const Run result = run({QStringLiteral("--find"), QStringLiteral("ab"), QStringLiteral("--recurse"),
                            QStringLiteral("--modified"), tree.path()});
    QCOMPARE(result.code.value_or(-1), 0);
    QCOMPARE(result.err, QString());
    QCOMPARE(
        result.out,
        QStringLiteral("2022-06-07T08:09:10\t**\t%1/sub/new AB.txt\n2019-01-02T03:04:05\t\t%1/old ab.txt\n")
            .arg(tree.path()));
    const Run flat = run({QStringLiteral("--find"), QStringLiteral("ab"), tree.path()});
    QCOMPARE(flat.out.count(QLatin1Char('\n')), 1);
}

QTEST_GUILESS_MAIN(TestFindCommand)
#include "tst_findcommand.moc"
