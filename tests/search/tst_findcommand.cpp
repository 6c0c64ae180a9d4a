/*
 * Calls RunFindCommand in this process, with buffers in place of the standard streams, and checks
 * exit code, printed records and error text. A record is a date, marks, a location if notes or
 * locations were asked for, and the path, parted by tabs. The code is 0 for a complete answer, 1
 * if part of the tree could not be read and 2 if the arguments or the folder itself are refused;
 * no code means the window opens. Names that are not valid UTF-8 go in through runRaw() and
 * createFile() and are compared as bytes.
 */
#include "FolderRights.h"
#include "TempTree.h"

#include "base/PathHelpers.h"
#include "search/FindCommand.h"
#include "search/SearchFolder.h"
#include "search/WalkCache.h"
#include "search/WalkCacheFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestFindCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void printsHitsNewestFirst();
    void controlCharactersAreEscaped_data();
    void controlCharactersAreEscaped();
    void nullEndsRecords();
    void searchTextIsMatchedAsBytes();
    void unreadableFolder_data();
    void unreadableFolder();
    void unreadableSubfoldersAreReported();
    void untimedFilesHaveAnEmptyDate_data();
    void untimedFilesHaveAnEmptyDate();
    void notesAndLocations_data();
    void notesAndLocations();
    void cachedStartsFromTheKeptCacheOnlyWhenAsked();
};

namespace
{

// The answer of one call. The code is empty where the command leaves it to the window to open,
// which is not the same as success.
struct Run {
    std::optional<int> code;
    QString out;
    QString err;
    QByteArray bytes; // out as written
};

// Takes the arguments as bytes, so a test can pass what a QString cannot carry. The program's name
// goes in front, as in a real argument list.
Run runRaw(const QList<QByteArray> &arguments)
{
    Run result;
    // The buffer writes straight into result.bytes, which therefore has to exist before it.
    QBuffer out(&result.bytes);
    QByteArray errBytes;
    QBuffer err(&errBytes);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    result.code = RunFindCommand(QList<QByteArray>{"nembrel"} + arguments, out, err);
    // Decoding replaces invalid bytes with U+FFFD. Tests with such names must look at bytes
    // instead of out.
    result.out = QString::fromUtf8(result.bytes);
    result.err = QString::fromUtf8(errBytes);
    return result;
}

Run run(const QStringList &arguments)
{
    QList<QByteArray> raw;
    for (const QString &argument : arguments)
        raw.append(QFile::encodeName(argument));
    return runRaw(raw);
}

// Creates an empty file whose name is given as bytes.
bool createFile(const QString &folder, const QByteArray &name)
{
    // Opened with the system call because QFile takes its name as a QString, in which a byte such
    // as FF would not survive. The name may contain a slash if the folder before it exists.
    const int fd = ::open((QFile::encodeName(folder) + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The path field (the third) of each record.
QList<QByteArray> pathsOf(const QByteArray &output, char end)
{
    QList<QByteArray> paths;
    QList<QByteArray> records = output.split(end);
    // The mark behind the last record leaves an empty piece after the split. It is dropped; an
    // empty piece elsewhere would stay and make the comparison fail.
    if (!records.isEmpty() && records.last().isEmpty())
        records.removeLast();
    // Looks for the second tab and takes what follows: from "date\t**\tpath" it returns "path",
    // with tabs inside the path kept. This fits records without a location field, which would move
    // the path to the fourth place.
    for (const QByteArray &record : records)
        paths.append(record.mid(record.indexOf('\t', record.indexOf('\t') + 1) + 1));
    // Files made in quick succession may share a time, so the order of the records is not relied
    // on here.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The file has to be open for its time to be set, and ReadWrite opens it without emptying it. A
// failed check marks the test as failed but leaves just this helper; the calling test runs on.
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
    // A part of the output to look for, not the whole of it; the same goes for the error text.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("window") << QStringList() << -1 << QString() << QString();
    QTest::newRow("window with folder")
        << QStringList{QStringLiteral("/tmp")} << -1 << QString() << QString();
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("--find <TEXT>")
                          << QString();
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << QStringLiteral("-0, --null")
                        << QString();
    QTest::newRow("help lists -v") << QStringList{QStringLiteral("-h")} << 0
                                   << QStringLiteral("-v, --version") << QString();
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                             << QStringLiteral("Nembrel 1.55\n") << QString();
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << 0 << QStringLiteral("Nembrel 1.55\n")
                        << QString();
    // An option that makes sense for a search alone is refused without --find, and the message
    // names it. The rows for the other such options name --find, the option that is lacking.
    QTest::newRow("null alone") << QStringList{QStringLiteral("-0"), QStringLiteral("/tmp")} << 2 << QString()
                                << QStringLiteral("--null");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 2 << QString()
                                    << QStringLiteral("Unknown option 'bogus'");
    QTest::newRow("missing folder") << QStringList{QStringLiteral("--find"), QStringLiteral("x"),
                                                   QStringLiteral("/no/such/folder")}
                                    << 2 << QString() << QStringLiteral("Folder not found: /no/such/folder");
    QTest::newRow("no folder") << QStringList{QStringLiteral("--find"), QStringLiteral("x")} << 2 << QString()
                               << QStringLiteral("FOLDER");
    QTest::newRow("recurse alone") << QStringList{QStringLiteral("--recurse"), QStringLiteral("/tmp")} << 2
                                   << QString() << QStringLiteral("--find");
    QTest::newRow("notes alone") << QStringList{QStringLiteral("--notes"), QStringLiteral("/tmp")} << 2
                                 << QString() << QStringLiteral("--find");
    QTest::newRow("location alone") << QStringList{QStringLiteral("--location"), QStringLiteral("Shed"),
                                                   QStringLiteral("/tmp")}
                                    << 2 << QString() << QStringLiteral("--find");
    // The empty search text is accepted, since it matches all names, but a location that consists
    // of blanks is not.
    QTest::newRow("location without a name")
        << QStringList{QStringLiteral("--find"), QString(), QStringLiteral("--location"), QStringLiteral(" "),
                       QStringLiteral("/tmp")}
        << 2 << QString() << QStringLiteral("--location needs");
    QTest::newRow("help lists --notes")
        << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("--notes") << QString();
    QTest::newRow("help lists --location")
        << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("--location <NAME>") << QString();
    QTest::newRow("cached alone") << QStringList{QStringLiteral("--cached"), QStringLiteral("/tmp")} << 2
                                  << QString() << QStringLiteral("--find");
    QTest::newRow("help lists --cached")
        << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("--cached") << QString();
}

void TestFindCommand::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run result = run(arguments);
    // An empty code becomes -1, which keeps "the window opens" apart from the exit codes 0, 1 and
    // 2.
    QCOMPARE(result.code.value_or(-1), code);
    QVERIFY2(result.out.contains(out), qPrintable(result.out));
    QVERIFY2(result.err.contains(err), qPrintable(result.err));
}

void TestFindCommand::printsHitsNewestFirst()
{
    TempTree tree;
    setModified(tree.write(QStringLiteral("old ab.txt")), QDateTime(QDate(2019, 1, 2), QTime(3, 4, 5)));
    setModified(tree.write(QStringLiteral("sub/new AB.txt")), QDateTime(QDate(2022, 6, 7), QTime(8, 9, 10)));
    // The newest of the files, but its name lacks the search text; it would come first if it were
    // printed.
    setModified(tree.write(QStringLiteral("sub/other.txt")), QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
    // Gives "sub/new AB.txt" its two marks. Its own name contains the search text as well, yet it
    // is not listed, because the item data folder is not searched for hits.
    tree.write(QStringLiteral("sub/___itemdata___/new AB.jpg"));
    // The lower-case text has to find "AB" too. --modified makes the dates set above count, both
    // for the order and for the first field.
    const Run result = run({QStringLiteral("--find"), QStringLiteral("ab"), QStringLiteral("--recurse"),
                            QStringLiteral("--modified"), tree.path()});
    QCOMPARE(result.code.value_or(-1), 0);
    QCOMPARE(result.err, QString());
    QCOMPARE(
        result.out,
        QStringLiteral("2022-06-07T08:09:10\t**\t%1/sub/new AB.txt\n2019-01-02T03:04:05\t\t%1/old ab.txt\n")
            .arg(tree.path()));
    // Without --recurse the file in "sub" is left out, so one record remains.
    const Run flat = run({QStringLiteral("--find"), QStringLiteral("ab"), tree.path()});
    QCOMPARE(flat.out.count(QLatin1Char('\n')), 1);
}

void TestFindCommand::controlCharactersAreEscaped_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("line break") << QByteArray("a\nb.txt") << QByteArray("a\\nb.txt");
    // Printed raw, this single name would look like two records, the second with a date and a path
    // of its own.
    QTest::newRow("faked record") << QByteArray("x.txt\n2001-01-01T00:00:00\t\tfake.txt")
                                  << QByteArray("x.txt\\n2001-01-01T00:00:00\\t\\tfake.txt");
    QTest::newRow("carriage return") << QByteArray("a\rb.txt") << QByteArray("a\\rb.txt");
    // Control characters without a letter of their own are printed as a backslash and three octal
    // digits: 1B is 033, and 7F in the next row is 177.
    QTest::newRow("escape character") << QByteArray("a\x1b[31mb.txt") << QByteArray("a\\033[31mb.txt");
    QTest::newRow("delete") << QByteArray("a\x7f.txt") << QByteArray("a\\177.txt");
    // The name holds a backslash and an "n", not a line break. Doubling the backslash keeps it
    // apart from the escaped break in the first row.
    QTest::newRow("backslash") << QByteArray("a\\nb.txt") << QByteArray("a\\\\nb.txt");
    // Bytes above 7F pass through unchanged whether or not they form valid UTF-8, so the printed
    // path still names the file.
    QTest::newRow("not UTF-8 stays bytes") << QByteArray("a\xff.txt") << QByteArray("a\xff.txt");
    QTest::newRow("plain") << QByteArray("caf\xc3\xa9 b.txt") << QByteArray("caf\xc3\xa9 b.txt");
}

void TestFindCommand::controlCharactersAreEscaped()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, printed);
    TempTree tree;
    QVERIFY(createFile(tree.path(), name));
    // An empty search text matches any name, so the test need not care what the name contains.
    const Run result = run({QStringLiteral("--find"), QString(), tree.path()});
    QCOMPARE(result.code.value_or(-1), 0);
    QCOMPARE(result.bytes.count('\n'), 1); // one record, one line
    QCOMPARE(pathsOf(result.bytes, '\n'), QList<QByteArray>{QFile::encodeName(tree.path()) + '/' + printed});
}

void TestFindCommand::nullEndsRecords()
{
    TempTree tree;
    // Each of the first four names would be escaped or is not valid UTF-8; with NUL as the end
    // mark they must come out as they are on disk.
    const QList<QByteArray> names{"a\nb.txt", "tab\there.txt", "back\\slash.txt", "bad\xfe.txt", "plain.txt"};
    for (const QByteArray &name : names)
        QVERIFY(createFile(tree.path(), name));
    for (const QString &option : {QStringLiteral("-0"), QStringLiteral("--null")}) {
        const Run result = run({QStringLiteral("--find"), QStringLiteral(".txt"), option, tree.path()});
        QCOMPARE(result.code.value_or(-1), 0);
        // A file name cannot contain a NUL, so counting them counts the records.
        QCOMPARE(result.bytes.count('\0'), names.size());
        QVERIFY(result.bytes.endsWith('\0'));
        QList<QByteArray> expected;
        for (const QByteArray &name : names)
            expected.append(QFile::encodeName(tree.path()) + '/' + name);
        // The same byte order that pathsOf() sorts by; otherwise equal lists could compare as
        // different.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(pathsOf(result.bytes, '\0'), expected);
    }
}

void TestFindCommand::searchTextIsMatchedAsBytes()
{
    TempTree tree;
    // The literals are split before the "b" because it is a hex digit and would be taken into the
    // escape.
    QVERIFY(createFile(tree.path(), "a\xff"
                                    "b.txt"));
    QVERIFY(createFile(tree.path(), "a\xef\xbf\xbd"
                                    "b.txt")); // U+FFFD
    QVERIFY(createFile(tree.path(), "ab.txt"));
    // Decoded as text, FF turns into U+FFFD and would match the second file too. Compared as
    // bytes, it is found in the first file alone.
    const Run result = runRaw({"--find", "\xff", QFile::encodeName(tree.path())});
    QCOMPARE(result.code.value_or(-1), 0);
    QCOMPARE(pathsOf(result.bytes, '\n'), QList<QByteArray>{QFile::encodeName(tree.path()) + "/a\xff"
                                                                                             "b.txt"});
    // A folder that is not valid UTF-8 is searched as given.
    QVERIFY(QDir(tree.path()).mkdir(QStringLiteral("sub")));
    // The folder's name has the bytes E9 74 E9, so it is made with the system call and handed over
    // through runRaw().
    const QByteArray folder = QFile::encodeName(tree.path()) + "/sub/\xe9t\xe9";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    // The name passed here includes the folder just made, since a QString could not name that
    // folder.
    QVERIFY(createFile(tree.file(QStringLiteral("sub")), "\xe9t\xe9/x.txt"));
    const Run inFolder = runRaw({"--find", "x", folder});
    QCOMPARE(inFolder.code.value_or(-1), 0);
    QCOMPARE(pathsOf(inFolder.bytes, '\n'), QList<QByteArray>{folder + "/x.txt"});
}

void TestFindCommand::unreadableFolder_data()
{
    QTest::addColumn<bool>("recurse");
    QTest::newRow("flat") << false;
    QTest::newRow("recurse") << true;
}

void TestFindCommand::unreadableFolder()
{
    QFETCH(bool, recurse);
    TempTree tree;
    const QString folder = tree.file(QStringLiteral("closed"));
    tree.write(QStringLiteral("closed/a.txt"));
    QStringList arguments{QStringLiteral("--find"), QStringLiteral("a")};
    if (recurse)
        arguments << QStringLiteral("--recurse");
    arguments << folder;
    // Declared outside the block, so that the result is checked after the folder's rights are no
    // longer restricted.
    Run result;
    {
        const UnreadableFolder closed(folder);
        // Rights do not hold back a privileged user; the search would then succeed and the
        // expected error would not come.
        if (!closed.isEnforced())
            QSKIP("the folder can still be read: these rights cannot be dropped here");
        result = run(arguments);
    }
    // The folder asked for could not be read at all, so this is an error and not a partial answer,
    // with or without --recurse. Compare the code 1 for a closed subfolder in the next test.
    QCOMPARE(result.code.value_or(-1), 2);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, QStringLiteral("Cannot read folder: %1\n").arg(folder));
}

void TestFindCommand::unreadableSubfoldersAreReported()
{
    TempTree tree;
    tree.write(QStringLiteral("seen.txt"));
    tree.write(QStringLiteral("closed/a.txt"));
    Run result;
    {
        const UnreadableFolder closed(tree.file(QStringLiteral("closed")));
        if (!closed.isEnforced())
            QSKIP("the folder can still be read: these rights cannot be dropped here");
        result =
            run({QStringLiteral("--find"), QStringLiteral(".txt"), QStringLiteral("--recurse"), tree.path()});
    }
    // The hits that could be found are printed; the exit code tells that some could not be looked for.
    QCOMPARE(result.code.value_or(-1), 1);
    QCOMPARE(pathsOf(result.bytes, '\n'),
             QList<QByteArray>{QFile::encodeName(tree.file(QStringLiteral("seen.txt")))});
    // The message names the closed subfolder by its full path, not the folder that was asked for.
    QCOMPARE(result.err, QStringLiteral("Cannot read folder: %1\n").arg(tree.file(QStringLiteral("closed"))));
}

void TestFindCommand::untimedFilesHaveAnEmptyDate_data()
{
    QTest::addColumn<bool>("searchFolderItself");
    QTest::newRow("a subfolder") << false;
    QTest::newRow("the search folder") << true;
}

void TestFindCommand::untimedFilesHaveAnEmptyDate()
{
    // The restricted folder is either the one searched or one met on the way down. Both must give
    // the same record for its file and the same message.
    QFETCH(bool, searchFolderItself);
    TempTree tree;
    const QString timed = tree.write(QStringLiteral("seen.txt"));
    const QString folder = tree.mkdir(QStringLiteral("listed"));
    const QString untimed = tree.write(QStringLiteral("listed/a.txt"));
    QStringList arguments{QStringLiteral("--find"), QStringLiteral(".txt")};
    // Searching "listed" itself needs no recursion; from the tree's root the file inside it would
    // not be reached without.
    if (!searchFolderItself)
        arguments << QStringLiteral("--recurse");
    arguments << (searchFolderItself ? folder : tree.path());
    Run result;
    {
        // Its names can be listed, but nothing inside can be looked at.
        const RestrictedFolder listOnly(folder, QFileDevice::ReadOwner);
        struct stat st;
        // Read permission lets the names be listed, but looking at a file inside also takes
        // permission to enter. If stat() still succeeds, the file would get a date and the test
        // would have nothing to show.
        if (::stat(QFile::encodeName(untimed).constData(), &st) == 0)
            QSKIP("the file's times can still be read: these rights cannot be dropped here");
        result = run(arguments);
    }
    QCOMPARE(result.code.value_or(-1), 1);
    QList<QByteArray> records = result.bytes.split('\n');
    // Takes off the empty piece behind the last line end, and shows that the output ends with one.
    QCOMPARE(records.takeLast(), QByteArray());
    // A tab sorts before a digit, so the record with the empty date comes first whatever order the
    // search printed.
    std::sort(records.begin(), records.end());
    QByteArray expected = "\t\t" + QFile::encodeName(untimed);
    QCOMPARE(records.first(), expected);
    if (!searchFolderItself) {
        QCOMPARE(records.size(), 2);
        QVERIFY2(records.last().endsWith("\t\t" + QFile::encodeName(timed)), records.last().constData());
        // The time is that of the test run, so only its length can be checked: 19 characters stand
        // before the first tab. The date in the code is there for its form.
        QCOMPARE(records.last().indexOf('\t'), qsizetype(QByteArray("2026-01-01T00:00:00").size()));
    } else {
        QCOMPARE(records.size(), 1);
    }
    QCOMPARE(result.err, QStringLiteral("1 folder could not be read in full: files without a date have "
                                        "times that could not be read\n"));
}

void TestFindCommand::notesAndLocations_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("records"); // %1 the folder; newest first
    // Without --notes and --location a record has three fields, so two tabs stand together where
    // there are no marks. The note that mentions a garage is not searched.
    QTest::newRow("names only, no location field")
        << QStringList{"--find", "garage"} << "2021-01-01T00:00:00\t\t%1/garage door.txt\n";
    // Here each record has four fields. The box is found by its location, the key by its note text
    // and the door by its name; the last two have no location and leave that field empty.
    QTest::newRow("notes: names, note texts and locations")
        << QStringList{"--find", "garage", "--notes"}
        << "2023-01-01T00:00:00\t*\tGarage\t%1/box.jpg\n"
           "2022-01-01T00:00:00\t*\t\t%1/key.txt\n"
           "2021-01-01T00:00:00\t\t\t%1/garage door.txt\n";
    // The location is compared without regard to case. The key is left out although its note says
    // "garage", because that is text and not a location line.
    QTest::newRow("location with an empty text") << QStringList{"--find", "", "--location", "garage"}
                                                 << "2023-01-01T00:00:00\t*\tGarage\t%1/box.jpg\n";
    // Both conditions must hold. The door and the key also match "o", but they have no location.
    QTest::newRow("location and notes") << QStringList{"--find", "o", "--notes", "--location", "Garage"}
                                        << "2023-01-01T00:00:00\t*\tGarage\t%1/box.jpg\n";
    QTest::newRow("an escaped location")
        << QStringList{"--find", "back", "--notes"} << "2020-01-01T00:00:00\t*\tShed\\tback\t%1/tent.txt\n";
    // The file name does not contain the word, so it can be found only if byte 80 in the note was
    // decoded as the euro sign before the comparison.
    QTest::newRow("a note written on Windows")
        << QStringList{"--find", "\u20ACuro", "--notes"} << "2019-01-01T00:00:00\t*\t\t%1/price.txt\n";
}

void TestFindCommand::notesAndLocations()
{
    QFETCH(QStringList, options);
    QFETCH(QString, records);
    TempTree tree;
    setModified(tree.write(QStringLiteral("garage door.txt")), QDateTime(QDate(2021, 1, 1), QTime(0, 0)));
    setModified(tree.write(QStringLiteral("box.jpg")), QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
    // The note for box.jpg is box.txt: the item's extension gives way to .txt, so an item that is
    // a .txt file, such as key.txt, has a note of the same name.
    tree.write(QStringLiteral("___itemdata___/box.txt"), "winter clothes\r\nLoc:Garage\r\n");
    setModified(tree.write(QStringLiteral("key.txt")), QDateTime(QDate(2022, 1, 1), QTime(0, 0)));
    tree.write(QStringLiteral("___itemdata___/key.txt"), "opens the garage\r\n");
    // A location with a tab cannot split the record.
    setModified(tree.write(QStringLiteral("tent.txt")), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    tree.write(QStringLiteral("___itemdata___/tent.txt"), "Loc:Shed\tback\r\n");
    // Windows-1252: the euro sign is the byte 0x80.
    setModified(tree.write(QStringLiteral("price.txt")), QDateTime(QDate(2019, 1, 1), QTime(0, 0)));
    tree.write(QStringLiteral("___itemdata___/price.txt"), "\x80uro 20 \x96 \x93new\x94\r\n");
    // The files lie a year apart by modification time, which fixes the order. Without --modified
    // their creation times would count, and those are all from this run.
    const Run result = run(options + QStringList{QStringLiteral("--modified"), tree.path()});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.code.value_or(-1), 0);
    QCOMPARE(result.out, records.arg(tree.path()));
}

void TestFindCommand::cachedStartsFromTheKeptCacheOnlyWhenAsked()
{
    TempTree tree;
    // A second tree for the cache, so that the kept file does not turn up in the tree being
    // searched.
    TempTree home;
    for (const char *name : {"top.txt", "a/alpha.pdf", "a/b/beta.txt", "e/echo.txt"})
        tree.write(QString::fromLatin1(name), "x");
    // Set before WalkCacheDirectory() is first asked, so that the cache saved here and the one the
    // command looks for are in the same place, away from the user's own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    // Takes the variable away again however the test ends, including the early return of a failed
    // check.
    const auto restore = qScopeGuard([] { qunsetenv("XDG_CACHE_HOME"); });
    {
        // The window's cache of the tree, with one entry the disk does not hold: it
        // shows only where the kept cache is used.
        WalkCache cache;
        cache.setChangeTimeSlack(0);
        SearchRequest request;
        request.patternPath = JoinPath(tree.path(), QStringLiteral("*.*"));
        request.recurse = true;
        SearchControl control;
        SearchOutcome outcome;
        // This walk fills the cache with the real tree, which the forged entry is then added to.
        SearchFolder(request, control, outcome, &cache);
        {
            // Held while the folder is looked up and changed, and released at the end of the
            // block, before the cache is saved.
            std::lock_guard lock(cache.mutex());
            WalkCacheFolder *a = nullptr;
            for (const auto &child : cache.root()->children)
                if (child->name == "a")
                    a = child.get();
            QVERIFY(a);
            // A copy, so that the cached listing is replaced as a whole by commit() and not
            // altered in place.
            FolderListing forged = a->listing;
            forged.addFile("ghost.txt", 9, 1, DT_REG);
            forged.files.back().flags = WalkCacheEntry::BirthKnown;
            // The folder's recorded change value is handed back as it was. The folder still looks
            // untouched since the walk, and its listing is believed without being read again.
            cache.commit(*a, std::move(forged), a->changed, false);
        }
        QVERIFY(SaveWalkCache(cache, WalkCacheDirectory()));
        // Loading into a second cache first shows that the saved file is complete and that no
        // folder is marked for another look. A missing ghost below would then be the command's
        // doing and not a bad file.
        WalkCache kept;
        QVERIFY(LoadWalkCache(kept, WalkCacheDirectory(), cache.folder(), true));
        QCOMPARE(kept.entryCount(), cache.entryCount());
        QCOMPARE(kept.foldersToRecheck(), 0);
    }
    const QStringList arguments{QStringLiteral("--find"), QStringLiteral("t"), QStringLiteral("--recurse"),
                                tree.path()};
    const Run plain = run(arguments);
    QCOMPARE(plain.code.value_or(-1), 0);
    // A usable cache lies ready at this point, so the absence of the ghost shows that the command
    // does not take it up unasked.
    QVERIFY(!plain.out.contains(QStringLiteral("ghost")));
    const Run cached = run(arguments + QStringList{QStringLiteral("--cached")});
    QVERIFY2(cached.out.contains(QStringLiteral("a/ghost.txt")), qPrintable(cached.out));

    // A change since the cache was kept shows as in a fresh walk (the forged entry's folder is read again).
    tree.write(QStringLiteral("a/b/late.txt"));
    // Adding this file changes folder "a" itself, which is what gets the forged listing thrown
    // out. The file in "a/b" changes that folder alone and tests a change one level further down.
    tree.write(QStringLiteral("a/new.txt"));
    // The whole outputs are compared, so order and dates must agree too, and the ghost must be
    // gone.
    QCOMPARE(run(arguments + QStringList{QStringLiteral("--cached")}).out, run(arguments).out);
}

QTEST_GUILESS_MAIN(TestFindCommand)
#include "tst_findcommand.moc"
