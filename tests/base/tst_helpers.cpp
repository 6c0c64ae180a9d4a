/*
 * Checks free helper functions for paths, file names, texts and numbers, largely by tables of
 * input and expected result. Names on disk are bytes that need not be valid UTF-8, so the tests on
 * them follow a name through decoding, display and URL and back to the same bytes. Tests that need
 * real files build a TempTree of their own, so they share no state and do not depend on their
 * order. The positions that LastDotPosition and PosFrom give count from 1, with 0 for nothing
 * found.
 */
#include "TempTree.h"
#include "base/FileDropMimeData.h"
#include "base/FileSystemName.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/TextHelpers.h"

#include <QMimeData>
#include <QtTest>
#include <memory>

class TestHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileSystemNames_data();
    void fileSystemNames();
    void fileDropKeepsBytes();
    void helpFolderFromProgramFolder_data();
    void helpFolderFromProgramFolder();
    void joinPath_data();
    void joinPath();
    void baseNameOf_data();
    void baseNameOf();
    void lastDotPosition_data();
    void lastDotPosition();
    void posFrom_data();
    void posFrom();
    void capitalizeWords_data();
    void capitalizeWords();
    void pluralSuffix_data();
    void pluralSuffix();
    void formatCount_data();
    void formatCount();
    void padNumber_data();
    void padNumber();
    void asciiUpperLeavesOtherLettersAlone();
    void matchesAnyIsExact();
    void makeUniqueFileName();
    void makeUniqueFileNameWithoutExtension();
    void readFileToBytes();
    void readFileToBytesMissingFileThrows();
    void fileDropMimeDataIsPastable();
};

void TestHelpers::joinPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no separator") << "/data"
                                  << "a.txt"
                                  << "/data/a.txt";
    QTest::newRow("separator") << "/data/"
                               << "a.txt"
                               << "/data/a.txt";
    // An empty folder must add no separator: "/a.txt" would point into the root folder instead of
    // staying relative.
    QTest::newRow("empty folder") << ""
                                  << "a.txt"
                                  << "a.txt";
    QTest::newRow("root") << "/"
                          << "etc"
                          << "/etc";
}

void TestHelpers::joinPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(JoinPath(folder, name), expected);
    // The separator is added to every folder but the empty one, which stays empty.
    QCOMPARE(AddTrailingSeparator(folder).isEmpty(), folder.isEmpty());
}

void TestHelpers::baseNameOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "/a/b/photo.jpg"
                           << "photo";
    // Only the last extension is taken off.
    QTest::newRow("two extensions") << "/a/archive.tar.gz"
                                    << "archive.tar";
    // The leading full stop counts as the start of an extension, so nothing is left of the name.
    // Callers must be ready for an empty result.
    QTest::newRow("hidden file") << "/home/u/.profile"
                                 << "";
    // The full stop in the folder "a.b" must not cut the path.
    QTest::newRow("no extension") << "/a.b/readme"
                                  << "readme";
    QTest::newRow("bare name") << "notes.txt"
                               << "notes";
}

void TestHelpers::baseNameOf()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(BaseNameOf(path), expected);
}

void TestHelpers::lastDotPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // The whole text is searched, folders included, unlike in BaseNameOf. In "/my.folder/readme"
    // the full stop is the fourth character, and counting starts at 1.
    QTest::newRow("dot in folder counts") << "/my.folder/readme" << 4;
    QTest::newRow("last of several") << "a.b.c" << 4;
    QTest::newRow("none") << "readme" << 0;
    QTest::newRow("first character") << ".x" << 1;
}

void TestHelpers::lastDotPosition()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(LastDotPosition(text), expected);
}

void TestHelpers::posFrom_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    // "?" stands for any one character, so "A?C" matches "ABC", which begins at the third
    // character.
    QTest::newRow("wildcard") << "A?C"
                              << "XXABCXX" << 1 << 3;
    // Starting at 2 passes over the match at 1 and finds the next one. The result still counts
    // from the beginning of the text, not from the start position.
    QTest::newRow("from start position") << "AB"
                                         << "ABxAB" << 2 << 4;
    QTest::newRow("start on the match") << "AB"
                                        << "ABxAB" << 4 << 4;
    QTest::newRow("none") << "Q"
                          << "ABC" << 1 << 0;
    QTest::newRow("empty pattern gives start") << ""
                                               << "ABC" << 2 << 2;
    QTest::newRow("pattern longer than text") << "ABCD"
                                              << "ABC" << 1 << 0;
    // The last place where the pattern fits must be tried too; a loop that ends one step early
    // would give 0 here.
    QTest::newRow("match at the very end") << "C"
                                           << "ABC" << 1 << 3;
    // A start beyond the text is allowed and simply finds nothing.
    QTest::newRow("start past the end") << "A"
                                        << "ABC" << 9 << 0;
    QTest::newRow("case matters") << "a"
                                  << "ABC" << 1 << 0;
}

void TestHelpers::posFrom()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, expected);
    QCOMPARE(PosFrom(pattern, text, start), expected);
}

void TestHelpers::capitalizeWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allWords");
    QTest::addColumn<QString>("expected");
    // Even without allWords the rest of the text is lower-cased. The word begins at its first
    // letter, so the bracket before it does not use up the capital.
    QTest::newRow("tag") << "[INFO]" << false << "[Info]";
    QTest::newRow("all words") << "new york file" << true << "New York File";
    QTest::newRow("first word only") << "new york file" << false << "New york file";
    // An apostrophe does not begin a new word, or the result would be "Don'T Stop". A digit does,
    // as the next row shows.
    QTest::newRow("apostrophe") << "DON'T STOP" << true << "Don't Stop";
    QTest::newRow("after a digit") << "3d model" << true << "3D Model";
    // Accented capitals are not lower-cased, and a letter after one begins a word.
    QTest::newRow("accented letters untouched") << "ÉCOLE ÉTÉ" << true << "ÉCole ÉTÉ";
    QTest::newRow("letter after accent starts a word") << "éa" << true << "éA";
    QTest::newRow("empty") << "" << true << "";
}

void TestHelpers::capitalizeWords()
{
    QFETCH(QString, text);
    QFETCH(bool, allWords);
    QFETCH(QString, expected);
    QCOMPARE(CapitalizeWords(text, allWords), expected);
}

void TestHelpers::pluralSuffix_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one, no word") << qint64(1) << ""
                                  << "s"
                                  << "";
    QTest::newRow("two, no word") << qint64(2) << ""
                                  << "s"
                                  << "s";
    // Zero takes the plural, like every other count here but 1.
    QTest::newRow("zero, no word") << qint64(0) << ""
                                   << "s"
                                   << "s";
    QTest::newRow("two files") << qint64(2) << "file"
                               << "s"
                               << "files";
    QTest::newRow("one file") << qint64(1) << "file"
                              << "s"
                              << "file";
    // The suffix may also be the whole plural. It then takes the place of the word, so 3 gives
    // "children" and not "childchildren".
    QTest::newRow("other suffix, one") << qint64(1) << "child"
                                       << "children"
                                       << "child";
    QTest::newRow("other suffix, many") << qint64(3) << "child"
                                        << "children"
                                        << "children";
}

void TestHelpers::pluralSuffix()
{
    QFETCH(qint64, count);
    QFETCH(QString, word);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    QCOMPARE(PluralSuffix(count, word, suffix), expected);
}

void TestHelpers::formatCount_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0 << 0.0 << "en_US"
                          << "0";
    // Zero is written without decimals even where two are asked for, while 1234.5 is filled up to
    // "1,234.50" below.
    QTest::newRow("zero with decimals") << 2 << 0.0 << "en_US"
                                        << "0";
    QTest::newRow("thousands") << 0 << 1000.0 << "en_US"
                               << "1,000";
    QTest::newRow("millions") << 0 << 2345678.0 << "en_US"
                              << "2,345,678";
    QTest::newRow("decimals") << 2 << 1234.5 << "en_US"
                              << "1,234.50";
    // 12345.26 is rounded to one decimal, and the locale supplies both signs: a full stop between
    // the groups and a comma before the decimals.
    QTest::newRow("german separators") << 1 << 12345.26 << "de_DE"
                                       << "12.345,3";
    // Qt's C locale leaves out group separators by default, so the function has to ask for them
    // itself.
    QTest::newRow("C locale still groups") << 0 << 2345.0 << "C"
                                           << "2,345";
}

void TestHelpers::formatCount()
{
    QFETCH(int, decimals);
    QFETCH(double, number);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(FormatCount(decimals, number, QLocale(locale)), expected);
}

void TestHelpers::padNumber_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << qint64(7) << 3 << "007";
    // The width is a minimum: a longer number is written in full and not cut.
    QTest::newRow("wider than width") << qint64(12345) << 3 << "12345";
    QTest::newRow("width zero") << qint64(0) << 0 << "0";
    QTest::newRow("64-bit") << qint64(1) << 0 << "1";
    // This number does not fit into 32 bits. Its 14 digits get two zeros in front to make 16.
    QTest::newRow("large") << Q_INT64_C(12345678901234) << 16 << "0012345678901234";
}

void TestHelpers::padNumber()
{
    QFETCH(qint64, number);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(PadNumber(number, width), expected);
}

void TestHelpers::asciiUpperLeavesOtherLettersAlone()
{
    // Full Unicode upper-casing would turn "ß" into "SS" and so lengthen the text. Here only a to
    // z change.
    QCOMPARE(AsciiUpper(QStringLiteral("straße é ß abc")), QStringLiteral("STRAßE é ß ABC"));
    QCOMPARE(AsciiUpper(QStringLiteral("ı")).size(), 1);
}

void TestHelpers::matchesAnyIsExact()
{
    const QStringList list{QStringLiteral("grid"), QStringLiteral("finded")};
    QVERIFY(MatchesAny(QStringLiteral("grid"), list));
    QVERIFY(!MatchesAny(QStringLiteral("Grid"), list));
    QVERIFY(!MatchesAny(QStringLiteral("gri"), list));
    QVERIFY(!MatchesAny(QStringLiteral("grid"), {}));
}

void TestHelpers::makeUniqueFileName()
{
    TempTree tree;
    // The folder name holds a full stop on purpose: the split has to be looked for in the file
    // name alone.
    const QString photo = tree.write(QStringLiteral("my.pics/photo.jpg"));
    QCOMPARE(MakeUniqueFileName(photo, QString(), 0, true, 0),
             tree.file(QStringLiteral("my.pics/photo_0.jpg")));
    tree.write(QStringLiteral("my.pics/photo_0.jpg"));
    // With "_0" taken, the number goes up by one until a free name is found.
    QCOMPARE(MakeUniqueFileName(photo, QString(), 0, true, 0),
             tree.file(QStringLiteral("my.pics/photo_1.jpg")));
    // The first full stop of the name is the split point, and the number is padded.
    const QString archive = tree.write(QStringLiteral("a.tar.gz"));
    // The text "-copy" comes before the underscore, and 5 is padded to three digits. BaseNameOf
    // would split this name at its last full stop, so the two helpers cannot stand in for each
    // other.
    QCOMPARE(MakeUniqueFileName(archive, QStringLiteral("-copy"), 3, true, 5),
             tree.file(QStringLiteral("a-copy_005.tar.gz")));
}

void TestHelpers::makeUniqueFileNameWithoutExtension()
{
    TempTree tree;
    const QString notes = tree.write(QStringLiteral("dir.d/notes"));
    // Without an extension the number goes to the end of the name, and the full stop in "dir.d" is
    // again left alone.
    QCOMPARE(MakeUniqueFileName(notes, QString(), 0, true, 0), tree.file(QStringLiteral("dir.d/notes_0")));
    const QString photo = tree.write(QStringLiteral("photo.jpg"));
    // With false the number goes behind the extension, so the name is not split at all.
    QCOMPARE(MakeUniqueFileName(photo, QString(), 2, false, 1), tree.file(QStringLiteral("photo.jpg_01")));
}

void TestHelpers::readFileToBytes()
{
    TempTree tree;
    // The length is given because the literal holds a zero byte, at which a plain C string would
    // end. The last byte is not valid UTF-8, so a detour through text would show up as well.
    const QByteArray bytes("a\0b\xff", 4);
    QCOMPARE(ReadFileToBytes(tree.write(QStringLiteral("bin"), bytes)), bytes);
    // An empty file is no error and gives an empty array. A missing file throws, so the two cases
    // can be told apart.
    QCOMPARE(ReadFileToBytes(tree.write(QStringLiteral("empty"))), QByteArray());
}

void TestHelpers::readFileToBytesMissingFileThrows()
{
    TempTree tree;
    QVERIFY_THROWS_EXCEPTION(NembrelError, ReadFileToBytes(tree.file(QStringLiteral("missing"))));
}

void TestHelpers::fileDropMimeDataIsPastable()
{
    // The caller owns the object that comes back, hence the unique_ptr.
    const std::unique_ptr<QMimeData> data(
        MakeFileDropMimeData({QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/ü.png")}));
    QCOMPARE(data->urls().size(), 2);
    QCOMPARE(data->urls().at(0).toLocalFile(), QStringLiteral("/tmp/a b.txt"));
    const QByteArray gnome = data->data(QStringLiteral("x-special/gnome-copied-files"));
    // The first line names the action, then comes one encoded URL per line with no line break at
    // the end. The space becomes %20 and "ü" its two UTF-8 bytes.
    QCOMPARE(gnome, QByteArray("copy\nfile:///tmp/a%20b.txt\nfile:///tmp/%C3%BC.png"));
    QCOMPARE(FilesFromMimeData(data.get()), (QStringList{"/tmp/a b.txt", "/tmp/ü.png"}));
}

void TestHelpers::fileSystemNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("escaped");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("plain") << QByteArray("/a/b c.txt") << false << QStringLiteral("/a/b c.txt")
                           << QByteArray("file:///a/b%20c.txt");
    QTest::newRow("UTF-8") << QByteArray("/caf\xc3\xa9") << false << QStringLiteral("/caf\u00e9")
                           << QByteArray("file:///caf%C3%A9");
    // The literal is in two pieces because a hex escape takes in every hex digit that follows: in
    // one piece, the "c" of "cher" would be read as part of the byte.
    QTest::newRow("Latin-1") << QByteArray("/B\xfc"
                                           "cher")
                             << true << QStringLiteral("/B\\xFCcher") << QByteArray("file:///B%FCcher");
    // The byte C3 opens a sequence of two bytes but nothing follows it, so it has to be kept as a
    // single raw byte.
    QTest::newRow("cut sequence") << QByteArray("/a\xc3") << true << QStringLiteral("/a\\xC3")
                                  << QByteArray("file:///a%C3");
    // C0 AF is a forbidden long form of "/". Decoding it to a slash would split the name into
    // folder and file, so both bytes stay escaped.
    QTest::newRow("overlong slash") << QByteArray("/a\xc0\xaf") << true << QStringLiteral("/a\\xC0\\xAF")
                                    << QByteArray("file:///a%C0%AF");
    // These bytes would stand for the surrogate U+DCFF, which UTF-8 does not allow by itself. They
    // must come back as the same three bytes.
    QTest::newRow("encoded surrogate")
        << QByteArray("/\xed\xb3\xbf") << true << QStringLiteral("/\\xED\\xB3\\xBF")
        << QByteArray("file:///%ED%B3%BF");
    QTest::newRow("emoji and bad byte")
        << QByteArray("/\xf0\x9f\x98\x80\xff") << true << QStringLiteral("/\U0001F600\\xFF")
        << QByteArray("file:///%F0%9F%98%80%FF");
    // "#", "?" and "%" have a meaning of their own in a URL and must be encoded, or the path would
    // be cut or misread.
    QTest::newRow("URL characters") << QByteArray("/x#y?z%\xff") << true << QStringLiteral("/x#y?z%\\xFF")
                                    << QByteArray("file:///x%23y%3Fz%25%FF");
    // A backslash shows doubled where bytes show as "\xNN", so that the two never mix up.
    QTest::newRow("backslash and bad byte")
        << QByteArray("/a\\x41\xe9") << true << QStringLiteral("/a\\\\x41\\xE9")
        << QByteArray("file:///a%5Cx41%E9");
    // A QString holds U+1F480 as the pair D83D DC80. The second half must not be mistaken for an
    // undecodable byte, so E8 is the one byte shown escaped.
    QTest::newRow("low surrogate of a pair")
        << QByteArray("/\xf0\x9f\x92\x80\xe8") << true << QStringLiteral("/\U0001F480\\xE8")
        << QByteArray("file:///%F0%9F%92%80%E8");
}

void TestHelpers::fileSystemNames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, escaped);
    QFETCH(QString, shown);
    QFETCH(QByteArray, url);
    const QString name = FsDecode(bytes);
    // Decoding must lose nothing: whatever the bytes are, encoding gives them back.
    QCOMPARE(FsEncode(name), bytes);
    QCOMPARE(HasEscapedBytes(name), escaped);
    QCOMPARE(FsDisplay(name), shown);
    QCOMPARE(LocalFileUrl(name).toEncoded(), url);
    QCOMPARE(FsEncode(LocalFileOfUrl(LocalFileUrl(name))), bytes);
    // A name that decodes fully is passed on as it is. One with raw bytes goes out as its URL,
    // which is plain ASCII.
    QCOMPARE(PathAsText(name), escaped ? QString::fromLatin1(url) : name);
    // What is shown reads back as the same bytes.
    QCOMPARE(FsEncode(escaped ? FsFromDisplay(shown) : shown), bytes);
    // Each raw byte shows as "\x", but a doubled backslash before an "x" contains that too and is
    // taken off again. For "/a\\x41\xE9" this is 2 - 1 = 1 byte.
    QCOMPARE(FsDisplayedBytes(name).size(),
             qsizetype(shown.count(QLatin1String("\\x")) - shown.count(QLatin1String("\\\\x"))));
}

void TestHelpers::fileDropKeepsBytes()
{
    // The byte E9 is not valid UTF-8 here. It must reach the clipboard as %E9 and not as %C3%A9,
    // which would name another file.
    const QString path = FsDecode("/tmp/menu caf\xe9.txt");
    std::unique_ptr<QMimeData> data(MakeFileDropMimeData({path}));
    QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")),
             QByteArray("copy\nfile:///tmp/menu%20caf%E9.txt"));
    QCOMPARE(FilesFromMimeData(data.get()), QStringList{path});
}

void TestHelpers::helpFolderFromProgramFolder_data()
{
    QTest::addColumn<QString>("program"); // the program's folder in the tree
    QTest::addColumn<QString>("help");    // where the help file lies
    QTest::addColumn<QString>("expected");
    QTest::newRow("beside, as in a build tree") << "build/src"
                                                << "build/src"
                                                << "build/src/";
    // From usr/bin the help is found in the share folder next to bin. The row below starts one
    // folder deeper, so one fixed number of steps up would not do for both.
    QTest::newRow("command in bin") << "usr/bin"
                                    << "usr/share/nembrel"
                                    << "usr/share/nembrel/";
    QTest::newRow("window program in libexec/nembrel") << "usr/libexec/nembrel"
                                                       << "usr/share/nembrel"
                                                       << "usr/share/nembrel/";
    QTest::newRow("beside wins") << "usr/bin"
                                 << "usr/bin"
                                 << "usr/bin/";
    // The help lies where it is not looked for, so the program's own folder comes back although no
    // help file is in it. Callers cannot take the result as proof that the help exists.
    QTest::newRow("none: beside") << "opt/x"
                                  << "elsewhere"
                                  << "opt/x/";
}

void TestHelpers::helpFolderFromProgramFolder()
{
    QFETCH(QString, program);
    QFETCH(QString, help);
    QFETCH(QString, expected);
    TempTree tree;
    // Made separately because writing the help file creates only the help folder, which in some
    // rows is a different one.
    tree.mkdir(program);
    tree.write(help + QStringLiteral("/nembrel help.html"), "<html></html>");
    QCOMPARE(HelpFolderFor(tree.file(program)), tree.file(expected));
}

// These helpers open no windows, so a main function without a GUI application is enough and the
// tests need no display.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
