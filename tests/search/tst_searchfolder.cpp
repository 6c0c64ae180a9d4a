#include "SearchTestHelpers.h"
#include "TempTree.h"

#include "base/NembrelError.h"
#include "search/FileTimes.h"
#include "search/TSearchRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestSearchFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matching_data();
    void matching();
    void marketplaceFilter_data();
    void marketplaceFilter();
    void walkRules_data();
    void walkRules();
    void itemDataFolderAsSearchFolder();
    void agreesWithAReferenceWalk_data();
    void agreesWithAReferenceWalk();
    void walkOrderIsFolderThenSubfolders();
    void helperThreadsGiveTheSameList();
    void nonUtf8NameIsListed();
    void unreadableFolderIsSkipped();
    void associatedDataFlags();
    void timeModes();
    void archiveHit();
    void cancelledWalkListsNothing();
    void progressCounts();
    void runnerDeliversOnlyTheNewestSearch();
    void runnerCancelDeliversNothing();
};

namespace
{

const QStringList kFlatNames = {
    QStringLiteral("Bali trip.jpg"),
    QStringLiteral("Bali.jpg"),
    QStringLiteral("REPORT.PDF"),
    QStringLiteral("É.txt"),
    QStringLiteral("banana"),
    QStringLiteral("ebay invoice.pdf"),
    QStringLiteral("aliexpress order.txt"),
    QStringLiteral(".hidden.txt"),
    QStringLiteral("amazon.txt"),
};

// Sets the time without writing, so that nothing flushed later moves it again.
void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

void writeFlatTree(TempTree &tree)
{
    for (const QString &name : kFlatNames)
        tree.write(name, "x");
}

} // namespace

void TestSearchFolder::matching_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QStringList all = kFlatNames;
    std::sort(all.begin(), all.end());
    QTest::newRow("empty text lists everything") << QString() << all;
    QTest::newRow("trailing blank counts")
        << QStringLiteral("ali ") << QStringList{QStringLiteral("Bali trip.jpg")};
    QTest::newRow("leading blank counts")
        << QStringLiteral(" trip") << QStringList{QStringLiteral("Bali trip.jpg")};
    QTest::newRow("ascii case ignored")
        << QStringLiteral("report") << QStringList{QStringLiteral("REPORT.PDF")};
    QTest::newRow("accented case kept") << QStringLiteral("é") << QStringList{};
    QTest::newRow("accented exact") << QStringLiteral("É") << QStringList{QStringLiteral("É.txt")};
    QTest::newRow("one hit per file") << QStringLiteral("ana") << QStringList{QStringLiteral("banana")};
    QTest::newRow("hidden file listed")
        << QStringLiteral(".hid") << QStringList{QStringLiteral(".hidden.txt")};
    QTest::newRow("no wildcards") << QStringLiteral("b*a") << QStringList{};
    QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{};
}

void TestSearchFolder::matching()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    TempTree tree;
    writeFlatTree(tree);
    const SearchOutcome outcome = RunWalk(tree.path(), text, false);
    QCOMPARE(RelativeHits(outcome, tree.path()), expected);
    QVERIFY(!outcome.cancelled);
    QVERIFY(outcome.error.isEmpty());
}

void TestSearchFolder::marketplaceFilter_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("both") << int(MarketplaceFilter::Both)
                          << QStringList{QStringLiteral("Bali trip.jpg"),
                                         QStringLiteral("aliexpress order.txt"),
                                         QStringLiteral("ebay invoice.pdf")};
    QTest::newRow("ebay") << int(MarketplaceFilter::Ebay) << QStringList{QStringLiteral("ebay invoice.pdf")};
    QTest::newRow("ali") << int(MarketplaceFilter::Ali)
                         << QStringList{QStringLiteral("Bali trip.jpg"),
                                        QStringLiteral("aliexpress order.txt")};
}

void TestSearchFolder::marketplaceFilter()
{
    QFETCH(int, filter);
    QFETCH(QStringList, expected);
    TempTree tree;
    writeFlatTree(tree);
    QCOMPARE(RelativeHits(RunWalk(tree.path(), QString(), false, MarketplaceFilter(filter)), tree.path()),
             expected);
}

void TestSearchFolder::walkRules_data()
{
    QTest::addColumn<bool>("recurse");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("recurse") << true
                             << QStringList{QStringLiteral("a.txt"), QStringLiteral("filelink.txt"),
                                            QStringLiteral("sub/b.txt"), QStringLiteral("sub/deeper/f.txt")};
    QTest::newRow("recurse off") << false
                                 << QStringList{QStringLiteral("a.txt"), QStringLiteral("filelink.txt")};
}

// Item data folders in any case, dot folders, links to folders (a loop among
// them), dangling links and pipes are neither walked nor listed.
void TestSearchFolder::walkRules()
{
    QFETCH(bool, recurse);
    QFETCH(QStringList, expected);
    TempTree tree;
    tree.write(QStringLiteral("a.txt"));
    tree.write(QStringLiteral("sub/b.txt"));
    tree.write(QStringLiteral("sub/deeper/f.txt"));
    tree.write(QStringLiteral(".dotdir/c.txt"));
    tree.write(QStringLiteral("___itemdata___/d.txt"));
    tree.write(QStringLiteral("sub/___ItemData___/e.txt"));
    tree.write(QStringLiteral("sub/deeper/___ITEMDATA___/g.txt"));
    QVERIFY(QFile::link(tree.path(), tree.file(QStringLiteral("loop"))));
    QVERIFY(QFile::link(tree.file(QStringLiteral("sub")), tree.file(QStringLiteral("sublink"))));
    QVERIFY(QFile::link(tree.file(QStringLiteral("a.txt")), tree.file(QStringLiteral("filelink.txt"))));
    QVERIFY(QFile::link(tree.file(QStringLiteral("missing")), tree.file(QStringLiteral("dangling.txt"))));
    QCOMPARE(mkfifo(QFile::encodeName(tree.file(QStringLiteral("pipe.txt"))).constData(), 0600), 0);
    QCOMPARE(RelativeHits(RunWalk(tree.path(), QString(), recurse), tree.path()), expected);
}

void TestSearchFolder::itemDataFolderAsSearchFolder()
{
    TempTree tree;
    tree.write(QStringLiteral("___ItemData___/note.txt"));
    tree.write(QStringLiteral("___ItemData___/sub/x.txt"));
    QVERIFY(RunWalk(tree.file(QStringLiteral("___ItemData___")), QString(), true).hits.empty());
    QVERIFY(RunWalk(tree.file(QStringLiteral("___ItemData___/")), QString(), true).hits.empty());
}

// The same rules written plainly with QDir: files (links to files included,
// dangling links, pipes and devices excluded), hidden ones too; subfolders that
// are not links, do not begin with a full stop and are not item data folders.
static void referenceWalk(const QString &folder, const QString &upperText, bool recurse, QStringList &hits)
{
    const QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden))
        if (AsciiUpper(file.fileName()).contains(upperText))
            hits.append(file.filePath());
    if (!recurse)
        return;
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!sub.isSymLink() && !sub.fileName().startsWith(QLatin1Char('.')) &&
            AsciiUpper(sub.fileName()) != QLatin1String("___ITEMDATA___"))
            referenceWalk(sub.filePath(), upperText, recurse, hits);
}

void TestSearchFolder::agreesWithAReferenceWalk_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("recurse");
    for (const QString &text :
         {QString(), QStringLiteral("a"), QStringLiteral("ali "), QStringLiteral("é"), QStringLiteral("É"),
          QStringLiteral(".txt"), QStringLiteral(" "), QStringLiteral("日本")})
        for (bool recurse : {false, true})
            QTest::addRow("'%s' %s", qPrintable(text), recurse ? "recurse" : "flat") << text << recurse;
}

void TestSearchFolder::agreesWithAReferenceWalk()
{
    QFETCH(QString, text);
    QFETCH(bool, recurse);
    TempTree tree;
    const QStringList names = {
        QStringLiteral("Bali trip.jpg"), QStringLiteral("bali.JPG"),      QStringLiteral("café.txt"),
        QStringLiteral("CAFÉ.TXT"),      QStringLiteral(".hidden a.txt"), QStringLiteral("日本語 a.txt"),
        QStringLiteral("  spaced  "),    QStringLiteral("a.b.c"),         QStringLiteral("no-ext")};
    const QStringList folders = {QString(),
                                 QStringLiteral("sub a/"),
                                 QStringLiteral("sub a/deep é/"),
                                 QStringLiteral(".dot/"),
                                 QStringLiteral("___itemdata___/"),
                                 QStringLiteral("x/___ItemData___/"),
                                 QStringLiteral("x/y/")};
    for (const QString &folder : folders)
        for (const QString &name : names)
            tree.write(folder + name);
    QVERIFY(QFile::link(tree.file(QStringLiteral("x")), tree.file(QStringLiteral("x/y/back"))));
    QVERIFY(QFile::link(tree.file(QStringLiteral("no-ext")), tree.file(QStringLiteral("x/link a.txt"))));
    QVERIFY(QFile::link(tree.file(QStringLiteral("none")), tree.file(QStringLiteral("x/dangling a.txt"))));
    QCOMPARE(mkfifo(QFile::encodeName(tree.file(QStringLiteral("sub a/fifo a.txt"))).constData(), 0600), 0);

    QStringList expected;
    referenceWalk(tree.path(), AsciiUpper(text), recurse, expected);
    for (QString &path : expected)
        path = path.mid(tree.path().size() + 1);
    std::sort(expected.begin(), expected.end());
    QVERIFY(!expected.isEmpty());
    QCOMPARE(RelativeHits(RunWalk(tree.path(), text, recurse), tree.path()), expected);
}

void TestSearchFolder::walkOrderIsFolderThenSubfolders()
{
    TempTree tree;
    for (int i = 0; i < 5; ++i) {
        tree.write(QStringLiteral("top%1.txt").arg(i));
        tree.write(QStringLiteral("s%1/mid.txt").arg(i));
        tree.write(QStringLiteral("s%1/t/low.txt").arg(i));
    }
    const SearchOutcome outcome = RunWalk(tree.path(), QString(), true);
    QCOMPARE(outcome.hits.size(), size_t(15));
    for (size_t i = 0; i < 5; ++i)
        QVERIFY2(outcome.hits[i].filename.startsWith(QLatin1String("top")),
                 qPrintable(outcome.hits[i].filename));
    // Depth-first: every folder's "low" directly follows its "mid".
    for (size_t i = 5; i < 15; i += 2) {
        QCOMPARE(outcome.hits[i].filename, QStringLiteral("mid.txt"));
        QCOMPARE(outcome.hits[i + 1].filename, QStringLiteral("low.txt"));
        QCOMPARE(outcome.hits[i + 1].filepath, outcome.hits[i].filepath + QStringLiteral("t/"));
    }
}

void TestSearchFolder::helperThreadsGiveTheSameList()
{
    TempTree tree;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 5; ++j)
            tree.write(QStringLiteral("f%1/g%2/file%3.txt").arg(i).arg(j % 2).arg(j));
    const SearchOutcome one =
        RunWalk(tree.path(), QStringLiteral("file"), true, MarketplaceFilter::All, true, 1);
    const SearchOutcome three =
        RunWalk(tree.path(), QStringLiteral("file"), true, MarketplaceFilter::All, true, 3);
    QCOMPARE(one.hits.size(), size_t(100));
    QCOMPARE(three.hits.size(), one.hits.size());
    for (size_t i = 0; i < one.hits.size(); ++i)
        QCOMPARE(JoinPath(three.hits[i].filepath, three.hits[i].filename),
                 JoinPath(one.hits[i].filepath, one.hits[i].filename));
}

void TestSearchFolder::nonUtf8NameIsListed()
{
    TempTree tree;
    const QByteArray raw = QFile::encodeName(tree.path()) + "/bad\xff\xfe name.txt";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    const SearchOutcome outcome = RunWalk(tree.path(), QStringLiteral("name"), false);
    QCOMPARE(outcome.hits.size(), size_t(1));
    QVERIFY(outcome.hits[0].filename.contains(QChar(QChar::ReplacementCharacter)));
    QVERIFY(outcome.hits[0].filename.endsWith(QLatin1String(" name.txt")));
    QVERIFY(outcome.hits[0].datetime.isValid());
}

void TestSearchFolder::unreadableFolderIsSkipped()
{
    if (geteuid() == 0)
        QSKIP("running as root: permissions do not stop root from reading a folder");
    TempTree tree;
    tree.write(QStringLiteral("closed/hidden.txt"));
    tree.write(QStringLiteral("open/seen.txt"));
    QVERIFY(QFile::setPermissions(tree.file(QStringLiteral("closed")), QFileDevice::Permissions()));
    const SearchOutcome outcome = RunWalk(tree.path(), QString(), true);
    QFile::setPermissions(tree.file(QStringLiteral("closed")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(RelativeHits(outcome, tree.path()), QStringList{QStringLiteral("open/seen.txt")});
    QVERIFY(outcome.error.isEmpty());
}

void TestSearchFolder::associatedDataFlags()
{
    TempTree tree;
    tree.write(QStringLiteral("note.doc"));
    tree.write(QStringLiteral("___itemdata___/note.txt"));
    tree.write(QStringLiteral("pic.png"));
    tree.write(QStringLiteral("___itemdata___/pic.jpg"));
    tree.write(QStringLiteral("plain.txt"));
    tree.write(QStringLiteral("sub/other.txt"));
    tree.write(QStringLiteral("sub/___itemdata___/other.jpg"));
    const SearchOutcome outcome = RunWalk(tree.path(), QString(), true);
    QCOMPARE(outcome.hits.size(), size_t(4));
    for (const tfileinfotype &hit : outcome.hits) {
        QVERIFY(!hit.hastext);
        if (hit.filename == QLatin1String("note.doc"))
            QVERIFY(hit.hasdata && !hit.hasimage);
        else if (hit.filename == QLatin1String("plain.txt"))
            QVERIFY(!hit.hasdata && !hit.hasimage);
        else
            QVERIFY2(hit.hasdata && hit.hasimage, qPrintable(hit.filename));
    }
}

void TestSearchFolder::timeModes()
{
    TempTree tree;
    const QDateTime older(QDate(2019, 3, 4), QTime(5, 6, 7));
    const QDateTime newer(QDate(2021, 8, 9), QTime(10, 11, 12));
    setModified(tree.write(QStringLiteral("old.txt"), "x"), older);
    setModified(tree.write(QStringLiteral("new.txt"), "x"), newer);
    const SearchOutcome modified = RunWalk(tree.path(), QString(), false, MarketplaceFilter::All, false);
    QCOMPARE(modified.hits.size(), size_t(2));
    for (const tfileinfotype &hit : modified.hits)
        QCOMPARE(hit.datetime, hit.filename == QLatin1String("old.txt") ? older : newer);

    const SearchOutcome created = RunWalk(tree.path(), QString(), false, MarketplaceFilter::All, true);
    for (const tfileinfotype &hit : created.hits)
        QCOMPARE(hit.datetime, GetFileCreationTime(JoinPath(hit.filepath, hit.filename)));
    QVERIFY_THROWS_EXCEPTION(NembrelError, GetFileCreationTime(tree.file(QStringLiteral("missing"))));
}

void TestSearchFolder::archiveHit()
{
    TempTree tree;
    tree.write(QStringLiteral("sub/Ebay archive 2010-2018.pdf"));
    const QByteArray line3 = QByteArray(49, 'x') + "SHOE" + QByteArray(67, 'y');
    tree.write(QStringLiteral("sub/Ebay archive 2010-2018 [Info].TXT"),
               "first\r\nsecond\r\n" + line3 + "\r\n");
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.searchtext = QStringLiteral("SHOE");
    request.recurse = true;
    request.developerMode = true;
    request.searchingEbayArchive = true;
    SearchControl control;
    SearchOutcome outcome;
    SearchFolder(request, control, outcome);
    QCOMPARE(outcome.hits.size(), size_t(1));
    QCOMPARE(outcome.hits[0].filename, QStringLiteral("Ebay archive 2010-2018.pdf"));
    QVERIFY(outcome.archiveHit);
    QVERIFY(outcome.archiveIndexRead);
    QCOMPARE(outcome.savedsearchresult,
             QStringLiteral("...") + QString::fromLatin1(line3.mid(39, 60)) + QStringLiteral("..."));

    request.developerMode = false;
    SearchOutcome normal;
    SearchFolder(request, control, normal);
    QVERIFY(normal.hits.empty());
    QVERIFY(!normal.archiveIndexRead);
}

void TestSearchFolder::cancelledWalkListsNothing()
{
    TempTree tree;
    tree.write(QStringLiteral("a.txt"));
    tree.write(QStringLiteral("sub/b.txt"));
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.recurse = true;
    SearchControl control;
    control.escapesearch = true;
    SearchOutcome outcome;
    SearchFolder(request, control, outcome);
    QVERIFY(outcome.cancelled);
    QVERIFY(outcome.hits.empty());
    QCOMPARE(control.foldersExamined.load(), 0);
}

void TestSearchFolder::progressCounts()
{
    TempTree tree;
    tree.write(QStringLiteral("a.txt"));
    tree.write(QStringLiteral("sub/b.txt"));
    tree.write(QStringLiteral("sub/c.txt"));
    tree.write(QStringLiteral(".dot/x.txt"));
    tree.write(QStringLiteral("___itemdata___/y.txt"));
    QCOMPARE(mkfifo(QFile::encodeName(tree.file(QStringLiteral("pipe"))).constData(), 0600), 0);
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.searchtext = QStringLiteral("B");
    request.recurse = true;
    SearchControl control;
    SearchOutcome outcome;
    SearchFolder(request, control, outcome);
    QCOMPARE(outcome.hits.size(), size_t(1));
    QCOMPARE(control.foldersExamined.load(), 2);
    QCOMPARE(control.filesExamined.load(), 3);
}

void TestSearchFolder::runnerDeliversOnlyTheNewestSearch()
{
    TempTree tree;
    for (int i = 0; i < 200; ++i)
        tree.write(QStringLiteral("d%1/first%2.txt").arg(i % 20).arg(i));
    tree.write(QStringLiteral("second.txt"));
    TSearchRunner runner;
    QSignalSpy spy(&runner, &TSearchRunner::finished);
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.recurse = true;
    request.searchtext = QStringLiteral("FIRST");
    runner.start(request, MarketplaceFilter::All, true);
    request.searchtext = QStringLiteral("SECOND");
    const quint64 newest = runner.start(request, MarketplaceFilter::All, true);
    QVERIFY(spy.wait());
    runner.waitForStopped();
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<quint64>(), newest);
    const auto outcome = spy.at(0).at(1).value<std::shared_ptr<SearchOutcome>>();
    QCOMPARE(outcome->hits.size(), size_t(1));
    QCOMPARE(outcome->hits[0].filename, QStringLiteral("second.txt"));
    QVERIFY(!runner.isRunning());
}

void TestSearchFolder::runnerCancelDeliversNothing()
{
    TempTree tree;
    for (int i = 0; i < 50; ++i)
        tree.write(QStringLiteral("d%1/f%2.txt").arg(i % 5).arg(i));
    TSearchRunner runner;
    QSignalSpy spy(&runner, &TSearchRunner::finished);
    SearchRequest request;
    request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
    request.recurse = true;
    runner.start(request, MarketplaceFilter::All, true);
    QVERIFY(runner.isRunning());
    runner.cancel();
    QVERIFY(!runner.isRunning());
    runner.waitForStopped();
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
}

QTEST_GUILESS_MAIN(TestSearchFolder)
#include "tst_searchfolder.moc"
