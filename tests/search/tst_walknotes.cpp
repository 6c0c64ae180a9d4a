/*
 * Searches a tree whose files have notes in ___itemdata___ folders and checks which files are
 * found, and which location and note line each hit carries. A note belongs to the file with the
 * same base name, and its "Loc:" line gives the location. Most tests share one tree, built once
 * before them and only read afterwards; the test that changes a note builds its own. The local
 * walk() turns its arguments into a request and runs it, with or without a WalkCache, and the
 * cache tests then look into the cached root folder to see whether notes were read, kept or
 * replaced.
 */
#include "SearchTestHelpers.h"
#include "TempTree.h"

#include "base/FileSystemName.h"
#include "search/WalkCache.h"
#include "search/WalkNotes.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestWalkNotes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots, so they can count on m_tree being there.
    void initTestCase();
    void hits_data();
    void hits();
    void hitCarriesLocationAndLine_data();
    void hitCarriesLocationAndLine();
    void sameHitsThroughTheCache();
    void notesFollowTheDataFolder();
    void notesAreNeverRewritten();
    void notesAreNotReadWhenNotAsked();

private:
    // Shared by the tests and not rebuilt between them, so a test that writes to it would change
    // the results of those after it.
    std::unique_ptr<TempTree> m_tree;
};

namespace
{

// A tree in which names, note texts and locations each find other files.
void makeTree(TempTree &tree)
{
    // Has no note at all, so it can be found by name only and has no location.
    tree.write(QStringLiteral("garage door.txt"));
    tree.write(QStringLiteral("hinge.pdf"));
    // "broken" stands in two lines, which lets a test tell that the first one is reported. The
    // lines end in CR LF, and neither character may show up in the reported line.
    tree.write(QStringLiteral("___itemdata___/hinge.txt"),
               "Bought 2019\r\nbroken hinge on the left\r\nthe other one broken too\r\nLoc:Shed\r\n");
    tree.write(QStringLiteral("box.jpg"));
    tree.write(QStringLiteral("___itemdata___/box.txt"), "winter clothes\r\nLoc:Garage\r\n");
    tree.write(QStringLiteral("lamp.png"));
    // The spaces around the name are there to be trimmed: the hit is expected to carry "Kitchen".
    tree.write(QStringLiteral("___itemdata___/lamp.txt"), "Loc: Kitchen \r\n");
    // A note in an eight-bit encoding: "Café table" in Latin-1.
    tree.write(QStringLiteral("table.odt"));
    tree.write(QStringLiteral("___itemdata___/table.txt"), "Caf\xE9 table\r\nLoc:Garage\r\n");
    // A note that claims UTF-8 by its mark but is not: it cannot be decoded.
    tree.write(QStringLiteral("garbled.doc"));
    // The first three bytes are the UTF-8 mark, and 0xFF can occur nowhere in UTF-8. Both the text
    // and the location say "garage", so a search for it would list garbled.doc if the note were
    // used in spite of that.
    tree.write(QStringLiteral("___itemdata___/garbled.txt"), "\xEF\xBB\xBFgarage \xFF\xFE\r\nLoc:Garage\r\n");
    // A note that cannot be read: a link to nowhere, and a pipe that must not hold up the walk.
    tree.write(QStringLiteral("bad.pdf"));
    // The link target does not exist, so opening the note fails although its name is listed in the
    // folder.
    QVERIFY(::symlink("nowhere.txt",
                      QFile::encodeName(tree.file(QStringLiteral("___itemdata___/bad.txt")))) == 0);
    tree.write(QStringLiteral("pipe.dat"));
    // Opening a pipe for reading blocks until something opens it for writing, which nothing does
    // here. A walk that opened it in the plain way would hang.
    QVERIFY(::mkfifo(QFile::encodeName(tree.file(QStringLiteral("___itemdata___/pipe.txt"))), 0644) == 0);
    // A location written in other letter case, one level down.
    tree.write(QStringLiteral("sub/shelf.txt"));
    tree.write(QStringLiteral("sub/___itemdata___/shelf.txt"), "spare garage key\r\nLoc:garage\r\n");
}

SearchOutcome walk(const QString &folder, const QString &text, bool notes, const QString &location,
                   WalkCache *cache = nullptr)
{
    SearchRequest request;
    request.patternPath = JoinPath(folder, QStringLiteral("*.*"));
    // The text goes into the request in upper case, so rows may write it in any letter case.
    request.searchtext = AsciiUpper(text);
    request.recurse = true;
    request.searchNotes = notes;
    request.location = location;
    SearchControl control;
    SearchOutcome outcome;
    SearchFolder(request, control, outcome, cache);
    return outcome;
}

// The pointer leads into outcome.hits and is valid only as long as that outcome is. Null when no
// hit has the name, so callers check before they use it.
const tfileinfotype *hitNamed(const SearchOutcome &outcome, const QString &name)
{
    for (const tfileinfotype &hit : outcome.hits)
        if (hit.filename() == name)
            return &hit;
    return nullptr;
}

// Folder name with trailing separator, recurse, device and inode together pick the root, so they
// have to match what walk() searched; true fits the recurse it sets. Null if the folder cannot be
// examined.
WalkCacheFolder *cachedRoot(WalkCache &cache, const QString &folder)
{
    struct stat st;
    if (::stat(QFile::encodeName(folder), &st) != 0)
        return nullptr;
    return cache.rootFor(FsEncode(AddTrailingSeparator(folder)), true, quint64(st.st_dev),
                         quint64(st.st_ino));
}

} // namespace

void TestWalkNotes::initTestCase()
{
    m_tree = std::make_unique<TempTree>();
    QVERIFY(m_tree->isValid());
    makeTree(*m_tree);
}

// The expected names are compared in order, so a new row must list them in the order in which
// RelativeHits gives them.
void TestWalkNotes::hits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("notes");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("expected");
    const QString none;
    QTest::newRow("names only") << "garage" << false << none << QStringList{"garage door.txt"};
    // box.jpg and table.odt come in through their location, sub/shelf.txt through its note, and
    // garage door.txt through its name. The garbled note adds nothing.
    QTest::newRow("names, notes and locations")
        << "garage" << true << none
        << QStringList{"box.jpg", "garage door.txt", "sub/shelf.txt", "table.odt"};
    QTest::newRow("note text only") << "BROKEN" << true << none << QStringList{"hinge.pdf"};
    QTest::newRow("note text with notes off") << "broken" << false << none << QStringList();
    // A part of a location is enough: "itch" is inside "Kitchen".
    QTest::newRow("location only") << "itch" << true << none << QStringList{"lamp.png"};
    QTest::newRow("eight-bit note") << QStringLiteral("caf\u00e9") << true << none
                                    << QStringList{"table.odt"};
    QTest::newRow("unreadable note: found by name") << "bad" << true << none << QStringList{"bad.pdf"};
    QTest::newRow("undecodable note: found by name")
        << "garbled" << true << none << QStringList{"garbled.doc"};
    QTest::newRow("pipe as note: found by name") << "pipe" << true << none << QStringList{"pipe.dat"};
    // In hinge.txt one line ends in "left" and the next begins with "the". Text is looked for
    // within single lines, so the two do not join into a match.
    QTest::newRow("a line break is no text") << "left\nthe" << true << none << QStringList();
    // Empty text lets every file through and leaves the choice to the location. Notes have to be
    // read for that even though searching them is off. "Garage" also takes in the "garage" of
    // sub/shelf.txt.
    QTest::newRow("location, empty text")
        << "" << false << "Garage" << QStringList{"box.jpg", "sub/shelf.txt", "table.odt"};
    QTest::newRow("location, empty text, notes on")
        << "" << true << "garage" << QStringList{"box.jpg", "sub/shelf.txt", "table.odt"};
    QTest::newRow("location and name") << "box" << false << "Garage" << QStringList{"box.jpg"};
    QTest::newRow("location and note text") << "key" << true << "Garage" << QStringList{"sub/shelf.txt"};
    // garage door.txt matches by name but has no location, so the filter drops it: both conditions
    // must hold.
    QTest::newRow("location filters name hits") << "door" << true << "Garage" << QStringList();
    QTest::newRow("location nobody has") << "" << true << "Attic" << QStringList();
    // Unreadable and undecodable notes name no location.
    QTest::newRow("no location") << "" << false << "None"
                                 << QStringList{"bad.pdf", "garage door.txt", "garbled.doc", "pipe.dat"};
    // "None" selects files without a location. Of the four such files bad.pdf has no "e" in its
    // name and falls out; the other three stay.
    QTest::newRow("no location, note text")
        << "e" << true << "None" << QStringList{"garage door.txt", "garbled.doc", "pipe.dat"};
}

void TestWalkNotes::hits()
{
    QFETCH(QString, text);
    QFETCH(bool, notes);
    QFETCH(QString, location);
    QFETCH(QStringList, expected);
    const SearchOutcome outcome = walk(m_tree->path(), text, notes, location);
    QCOMPARE(RelativeHits(outcome, m_tree->path()), expected);
}

void TestWalkNotes::hitCarriesLocationAndLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("line");
    // The note's third line holds "broken" too; the earlier line is the one expected.
    QTest::newRow("first matching line") << "broken"
                                         << "hinge.pdf"
                                         << "Shed"
                                         << "broken hinge on the left";
    QTest::newRow("found by name, note holds no match") << "hinge"
                                                        << "hinge.pdf"
                                                        << "Shed"
                                                        << "broken hinge on the left";
    // The match is in the "Loc:" line, which is reported as the location and not as a note line,
    // so the line stays empty.
    QTest::newRow("found by location") << "kitchen"
                                       << "lamp.png"
                                       << "Kitchen"
                                       << "";
    // The 0xE9 byte of the note must arrive as é, which shows that the note was read as Latin-1
    // and not as broken UTF-8.
    QTest::newRow("eight-bit line") << QStringLiteral("table") << "table.odt"
                                    << "Garage" << QStringLiteral("Caf\u00e9 table");
    QTest::newRow("unreadable note") << "bad"
                                     << "bad.pdf"
                                     << ""
                                     << "";
    QTest::newRow("no note") << "door"
                             << "garage door.txt"
                             << ""
                             << "";
    // Empty text matches no line in particular, so "winter clothes" is not reported, while the
    // location still is.
    QTest::newRow("empty text: location, no line") << ""
                                                   << "box.jpg"
                                                   << "Garage"
                                                   << "";
}

void TestWalkNotes::hitCarriesLocationAndLine()
{
    QFETCH(QString, text);
    QFETCH(QString, file);
    QFETCH(QString, location);
    QFETCH(QString, line);
    // Notes are on and no location filter is set, so whatever location a hit carries comes from
    // its note.
    const SearchOutcome outcome = walk(m_tree->path(), text, true, QString());
    const tfileinfotype *hit = hitNamed(outcome, file);
    QVERIFY(hit);
    QCOMPARE(hit->location(), location);
    QCOMPARE(hit->noteline(), line);
}

void TestWalkNotes::sameHitsThroughTheCache()
{
    WalkCache cache;
    // One cache serves all three texts, so what was kept for one search must not colour the next.
    // The last text is empty and takes in every file.
    for (const QString &text : {QStringLiteral("garage"), QStringLiteral("broken"), QString()}) {
        // The second round repeats the search on a cache that has already seen it, where kept
        // listings and notes can be used.
        for (int i = 0; i < 2; ++i) {
            const SearchOutcome cached = walk(m_tree->path(), text, true, QString(), &cache);
            const SearchOutcome fresh = walk(m_tree->path(), text, true, QString());
            QCOMPARE(RelativeHits(cached, m_tree->path()), RelativeHits(fresh, m_tree->path()));
            for (const tfileinfotype &hit : cached.hits) {
                // The hit lists were found equal just before; this compares what each hit carries,
                // which the lists do not show.
                const tfileinfotype *other = hitNamed(fresh, hit.filename());
                QVERIFY(other);
                QCOMPARE(hit.location(), other->location());
                QCOMPARE(hit.noteline(), other->noteline());
            }
        }
    }
}

void TestWalkNotes::notesFollowTheDataFolder()
{
    TempTree tree;
    tree.write(QStringLiteral("chair.txt"));
    const QString note =
        tree.write(QStringLiteral("___itemdata___/chair.txt"), "red cushion\r\nLoc:Shed\r\n");
    WalkCache cache;
    // Must be set before the first walk, so that the reuse checked below does not have to wait.
    cache.setChangeTimeSlack(0); // the test's changes come within the file system's tick otherwise
    QCOMPARE(RelativeHits(walk(tree.path(), "cushion", true, QString(), &cache), tree.path()),
             QStringList{"chair.txt"});
    WalkCacheFolder *root = cachedRoot(cache, tree.path());
    QVERIFY(root);
    // The address is kept to compare with later: if it is still the same after another walk, the
    // cached notes object was not replaced.
    const FolderNotes *first = root->listing.notes.get();
    QVERIFY(first);
    // Nothing changed: the notes are taken from the cache, not read again.
    QCOMPARE(RelativeHits(walk(tree.path(), "cushion", true, QString(), &cache), tree.path()),
             QStringList{"chair.txt"});
    // The root is looked up again after the walk instead of relying on the earlier pointer.
    root = cachedRoot(cache, tree.path());
    QCOMPARE(root->listing.notes.get(), first);

    // The note is saved anew, as the item data dialog saves it: through a new
    // file renamed into place, which moves the data folder's change time.
    QTest::qWait(20);
    tree.write(QStringLiteral("___itemdata___/chair.new"), "blue cushion\r\nLoc:Garage\r\n");
    // The rename puts the new note in place of the old one in a single step. The name chair.txt
    // stays, so the change has to be noticed by something other than the list of names.
    QVERIFY(::rename(QFile::encodeName(tree.file(QStringLiteral("___itemdata___/chair.new"))),
                     QFile::encodeName(note)) == 0);
    const SearchOutcome after = walk(tree.path(), "blue", true, QString(), &cache);
    QCOMPARE(RelativeHits(after, tree.path()), QStringList{"chair.txt"});
    QCOMPARE(after.hits.front().location(), QStringLiteral("Garage"));
    // The old text must be gone as well: new notes take the place of the cached ones and are not
    // added to them.
    QCOMPARE(RelativeHits(walk(tree.path(), "red", true, QString(), &cache), tree.path()), QStringList());
}

void TestWalkNotes::notesAreNeverRewritten()
{
    const QString folder = m_tree->path() + QStringLiteral("/___itemdata___/");
    // A plain note, a Latin-1 one and one that cannot be decoded. Writing the last two back as
    // UTF-8 text would change their bytes.
    const QStringList names{"hinge.txt", "table.txt", "garbled.txt"};
    QList<QByteArray> before;
    QList<qint64> times;
    for (const QString &name : names) {
        before.append(TempTree::contents(folder + name));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(folder + name), &st) == 0);
        // Seconds and nanoseconds in one number, for example 2 s and 5 ns give 2000000005. The
        // time also betrays a rewrite that puts back the same bytes.
        times.append(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    }
    WalkCache cache;
    walk(m_tree->path(), "garage", true, QStringLiteral("Garage"), &cache);
    walk(m_tree->path(), "", true, QStringLiteral("Shed"), &cache);
    for (qsizetype i = 0; i < names.size(); ++i) {
        QCOMPARE(TempTree::contents(folder + names[i]), before[i]);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(folder + names[i]), &st) == 0);
        QCOMPARE(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, times[i]);
    }
}

void TestWalkNotes::notesAreNotReadWhenNotAsked()
{
    WalkCache cache;
    const SearchOutcome outcome = walk(m_tree->path(), "box", false, QString(), &cache);
    QCOMPARE(RelativeHits(outcome, m_tree->path()), QStringList{"box.jpg"});
    // The note of box.jpg says "Loc:Garage", so an empty location means that the note was not used
    // for this hit.
    QVERIFY(outcome.hits.front().location().isEmpty());
    WalkCacheFolder *root = cachedRoot(cache, m_tree->path());
    QVERIFY(root);
    // The root is in the cache, but its notes pointer is still null: with notes off and no
    // location asked for, the walk did not load them.
    QVERIFY(!root->listing.notes);
}

QTEST_GUILESS_MAIN(TestWalkNotes)
#include "tst_walknotes.moc"
