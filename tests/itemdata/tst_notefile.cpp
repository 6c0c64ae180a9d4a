/*
 * Checks how TNoteFile turns bytes into lines and back, and what load() and save() leave behind
 * when the disk refuses. Where no file is needed, decode() fills a note, the setters change it and
 * encode() gives the bytes to compare; the other tests work in a TempTree of their own. A note
 * remembers the encoding it was read in, and encode() keeps to it as long as the text fits and
 * reads back the same. A closing "Loc:" line is held apart from the note text, so the two can be
 * changed independently.
 */
#include "itemdata/NoteFile.h"

#include "base/AtomicFile.h"

#include "FolderRights.h"
#include "FullFileSystem.h"
#include "NoHang.h"
#include "TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

namespace
{

// Copies the 16-bit units as they lie in memory, so the result is little-endian on a little-endian
// machine. No mark is added; callers put FF FE in front where they want one. The size is in units,
// hence the factor of two for bytes.
QByteArray utf16le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Swaps the two bytes of each unit, so "o" goes from 6F 00 to 00 6F.
QByteArray utf16be(const QString &text)
{
    QByteArray bytes = utf16le(text);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

// A file that cannot be opened gives a text of its own, so that a missing file cannot pass for an
// empty one in a comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestNoteFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data();
    void decodes();
    void windows1252HighBytes_data();
    void windows1252HighBytes();
    void roundTripKeepsBytes_data();
    void roundTripKeepsBytes();
    void editedNoteKeepsEncoding_data();
    void editedNoteKeepsEncoding();
    void newNoteInLocaleEncoding();
    void eightBitNoteGivenNewText_data();
    void eightBitNoteGivenNewText();
    void eightBitThatLooksLikeUtf8IsWrittenAsUtf8();
    void unchangedLocationLineKeptAsRead();
    void locationLine_data();
    void locationLine();
    void noteTextAndLocation();
    void noteLinesCannotHoldBreaks();
    void loadMissingFile();
    void pipeOrFolderInPlaceOfANoteIsRefusedAtOnce_data();
    void pipeOrFolderInPlaceOfANoteIsRefusedAtOnce();
    void saveFailureKeepsOldNote();
    void saveIntoReadOnlyFolder();
    void saveOnFullDiskKeepsOldNote_data();
    void saveOnFullDiskKeepsOldNote();
};

void TestNoteFile::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // An int, because the expected values come from two enums, QStringConverter's and
    // TTextFileFormat's own Windows1252.
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("mark");

    const QString text = QString::fromUtf8("Küche\r\nLoc:Shed\r\n");
    const QStringList lines{QString::fromUtf8("Küche"), "Loc:Shed"};
    // Valid UTF-8 without a mark is reported as System; Utf8 is reported where the mark was
    // present. That difference is what lets a save put the mark back or leave it out.
    QTest::newRow("utf-8 without mark") << text.toUtf8() << lines << int(QStringConverter::System) << false;
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << lines
                                     << int(QStringConverter::Utf8) << true;
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE") + utf16le(text) << lines
                               << int(QStringConverter::Utf16LE) << true;
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF") + utf16be(text) << lines
                               << int(QStringConverter::Utf16BE) << true;
    // FC cannot occur in UTF-8, so the whole note is read one byte per character. The literal is
    // split because a hex escape takes in as many hex digits as follow, and the "c" of "che" is
    // one.
    QTest::newRow("invalid utf-8 kept per byte") << QByteArray("K\xFC"
                                                               "che\r\n")
                                                 << QStringList{QString::fromLatin1("K\xFC"
                                                                                    "che")}
                                                 << int(TTextFileFormat::Windows1252) << false;
    // C3 opens a two-byte sequence that the end of the data cuts off. That alone makes the note
    // invalid as UTF-8, and C3 then reads as one character.
    QTest::newRow("truncated utf-8 at end")
        << QByteArray("ab\xC3") << QStringList{QString::fromLatin1("ab\xC3")}
        << int(TTextFileFormat::Windows1252) << false;
    QTest::newRow("windows-1252 quotes, dash and euro")
        << QByteArray("\x84Preis\x93 \x96 10 \x80\r\n")
        << QStringList{QStringLiteral("\u201EPreis\u201C \u2013 10 \u20AC")}
        << int(TTextFileFormat::Windows1252) << false;
    // Three bytes are taken off as the mark and no more: the next three decode to U+FEFF and stay
    // in front of the "x".
    QTest::newRow("second mark is text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringList{QString(QChar(0xFEFF)) + "x"}
        << int(QStringConverter::Utf8) << true;
    // CR, LF and CR LF each end a line, and CR LF counts once. After "c" the second CR LF
    // therefore gives one empty line, and "d" is a line although nothing ends it.
    QTest::newRow("mixed line ends") << QByteArray("a\rb\nc\r\n\r\nd") << QStringList{"a", "b", "c", "", "d"}
                                     << int(QStringConverter::System) << false;
    QTest::newRow("empty") << QByteArray() << QStringList() << int(QStringConverter::System) << false;
    // A line end closes a line rather than parting two, so this is one empty line and not two,
    // while no bytes at all give no lines.
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""} << int(QStringConverter::System)
                                    << false;
    // The length is given because the constructor would otherwise stop at the NUL and hold just
    // "a".
    QTest::newRow("nul bytes") << QByteArray("a\0b", 3) << QStringList{QString("a") + QChar(0) + "b"}
                               << int(QStringConverter::System) << false;
}

void TestNoteFile::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, encoding);
    QFETCH(bool, mark);

    TNoteFile note;
    note.decode(bytes);
    QCOMPARE(note.lines(), lines);
    QCOMPARE(int(note.format().encoding), encoding);
    QCOMPARE(note.format().byteOrderMark, mark);
}

void TestNoteFile::windows1252HighBytes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("character");
    // Entry i is what byte 0x80 + i reads as: 0x80 gives table[0], U+20AC. Where an entry equals
    // its own byte, as 0x0081 for 0x81, the byte has no printable character in the code page and
    // reads as the control character of the same number, so it can still be written back.
    const char16_t table[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        QTest::addRow("0x%X", 0x80 + i) << 0x80 + i << int(table[i]);
    // From 0xA0 up the byte and the character number are the same; the two ends of that range
    // stand for the rest.
    QTest::newRow("0xA0, as in Latin-1") << 0xA0 << 0xA0;
    QTest::newRow("0xFF, as in Latin-1") << 0xFF << 0xFF;
}

void TestNoteFile::windows1252HighBytes()
{
    QFETCH(int, byte);
    QFETCH(int, character);
    // None of these bytes can follow an "x" in valid UTF-8: 0x80 to 0xBF only continue a sequence,
    // and 0xFF does not occur. The note is thus sure to be taken as 8-bit.
    const QByteArray bytes = QByteArray("x") + char(byte) + "\r\n";
    TNoteFile note;
    note.decode(bytes);
    QCOMPARE(note.format().encoding, TTextFileFormat::Windows1252);
    QCOMPARE(note.noteText(), QStringLiteral("x") + QChar(char16_t(character)));
    QCOMPARE(note.encode(), bytes);
}

void TestNoteFile::roundTripKeepsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QString text = QString::fromUtf8("Grüße, 東京\r\nLoc:Garage\r\n");
    QTest::newRow("utf-8") << text.toUtf8();
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE") + utf16le(text);
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF") + utf16be(text);
    QTest::newRow("eight-bit bytes") << QByteArray("K\xFC"
                                                   "che \x80\xFF\r\nLoc:Keller\r\n");
    // The length is given because the data starts with a NUL. FE and the pair C0 AF are invalid as
    // UTF-8, so these bytes go through the 8-bit path.
    QTest::newRow("binary") << QByteArray("\x00\x01\xFE\x02\xC0\xAF\r\n", 8);
    // CR and LF are left out because they would split the run into further lines; the other 254
    // bytes stay on one line, closed by a CR LF.
    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\r' && byte != '\n')
            everyByte.append(char(byte));
    QTest::newRow("every byte but the line ends") << everyByte + "\r\n";
}

void TestNoteFile::roundTripKeepsBytes()
{
    QFETCH(QByteArray, bytes);
    TempTree tree;
    const QString path = tree.write("note.txt", bytes);
    // Nothing is changed between load() and save(), so the bytes can only match if the encoding
    // and the mark found by load() are used again by save().
    TNoteFile note;
    QVERIFY(note.load(path));
    QVERIFY(note.save(path));
    QCOMPARE(readAll(path), bytes);
}

void TestNoteFile::editedNoteKeepsEncoding_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QByteArray>("expected");

    // Lines are written with CR LF even where the original had a bare LF, as in the first row.
    const QString edited = QString::fromUtf8("new ö\r\nLoc:Attic\r\n");
    QTest::newRow("utf-8") << QByteArray("old\n") << edited.toUtf8();
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBFold")
                                     << QByteArray("\xEF\xBB\xBF") + edited.toUtf8();
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFEo\0", 4) << QByteArray("\xFF\xFE") + utf16le(edited);
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0o", 4) << QByteArray("\xFE\xFF") + utf16be(edited);
    // E9 followed by "t" is invalid as UTF-8, which makes this an 8-bit note. Latin-1 will do for
    // the expected bytes because "ö" is F6 there and in Windows-1252 alike.
    QTest::newRow("eight-bit") << QByteArray("\xE9t\xE9") << edited.toLatin1();
}

void TestNoteFile::editedNoteKeepsEncoding()
{
    QFETCH(QByteArray, original);
    QFETCH(QByteArray, expected);
    TempTree tree;
    const QString path = tree.write("note.txt", original);
    TNoteFile note;
    QVERIFY(note.load(path));
    // The closing break ends the line and adds no empty one: the location line follows "new ö"
    // directly in the expected bytes.
    note.setNoteText(QString::fromUtf8("new ö\n"));
    note.setLocation("Attic");
    QVERIFY(note.save(path));
    QCOMPARE(readAll(path), expected);
}

void TestNoteFile::newNoteInLocaleEncoding()
{
    TempTree tree;
    tree.mkdir("___itemdata___");
    // This note was never loaded, so it has no encoding to keep. It is written without a mark,
    // with CR LF in place of the LF in the text and with the blanks around the location cut off.
    TNoteFile note;
    note.setNoteText(QString::fromUtf8("a\nb ä"));
    note.setLocation(" Shed ");
    const QString path = tree.file("___itemdata___/x.txt");
    QVERIFY(note.save(path));
    QCOMPARE(readAll(path), QString::fromUtf8("a\r\nb ä\r\nLoc:Shed\r\n").toUtf8());
}

void TestNoteFile::eightBitNoteGivenNewText_data()
{
    QTest::addColumn<QString>("added");
    QTest::addColumn<QByteArray>("written");
    // The bytes that were there before. Rows whose new text fits into 8 bits must begin with them
    // unchanged.
    const QByteArray old = "\xE9t\xE9 ";
    QTest::newRow("euro sign") << QStringLiteral("\u20AC") << old + "\x80\r\n";
    QTest::newRow("curly quotes and a dash")
        << QStringLiteral("\u201Cx\u201D \u2014") << old + "\x93x\x94 \x97\r\n";
    QTest::newRow("what an undefined byte reads as")
        << QStringLiteral("\u0081\u009D") << old + "\x81\x9D\r\n";
    // Not a '?' in place of what 8 bits cannot hold: the whole note goes to UTF-8.
    QTest::newRow("arrow") << QStringLiteral("\u2192") << QStringLiteral("\u00E9t\u00E9 \u2192\r\n").toUtf8();
    // Byte 0x80 reads as the euro sign, so U+0080 has no byte of its own and the note goes to
    // UTF-8, where it becomes C2 80.
    QTest::newRow("control character the euro sign took the place of")
        << QStringLiteral("\u0080") << QStringLiteral("\u00E9t\u00E9 \u0080\r\n").toUtf8();
}

void TestNoteFile::eightBitNoteGivenNewText()
{
    QFETCH(QString, added);
    QFETCH(QByteArray, written);
    TNoteFile note;
    // This text is replaced at once; decoding it serves to make the note an 8-bit one.
    note.decode(QByteArray("\xE9t\xE9"));
    note.setNoteText(QStringLiteral("\u00E9t\u00E9 ") + added);
    QCOMPARE(note.encode(), written);
    // Decoding the expected bytes in a second note shows that they carry the text, and not merely
    // that encode() produced them.
    TNoteFile again;
    again.decode(written);
    QCOMPARE(again.noteText(), note.noteText());
}

void TestNoteFile::eightBitThatLooksLikeUtf8IsWrittenAsUtf8()
{
    TNoteFile note;
    // Invalid as UTF-8 only because of its last line.
    note.decode(QByteArray("Gr\xC3\xBC\xC3\x9F\r\nLoc:K\xFC\r\n"));
    QCOMPARE(note.format().encoding, TTextFileFormat::Windows1252);
    // Takes away FC, the one invalid byte. The format still says Windows-1252, but the bytes left,
    // C3 BC C3 9F, now form valid UTF-8.
    note.clearLocation();
    // The 8-bit bytes left would read back as "Grüß": written as UTF-8 they read back as they are shown.
    const QByteArray bytes = note.encode();
    TNoteFile again;
    again.decode(bytes);
    QCOMPARE(again.noteLines(), note.noteLines());
    // Read as 8-bit, C3 is U+00C3, BC is U+00BC and 9F is U+0178. Those four characters are what
    // the note showed, so they are what UTF-8 has to hold.
    QCOMPARE(bytes, QStringLiteral("Gr\u00C3\u00BC\u00C3\u0178\r\n").toUtf8());
}

void TestNoteFile::unchangedLocationLineKeptAsRead()
{
    TNoteFile note;
    note.decode("note\r\nLoc:  Shed \r\n");
    QCOMPARE(note.location(), "Shed");
    // The name equals the one already read, so the line with its blanks stays untouched. A
    // different name, as below, writes the line anew without them.
    note.setLocation("Shed");
    QCOMPARE(note.encode(), QByteArray("note\r\nLoc:  Shed \r\n"));
    note.setLocation("Garage");
    QCOMPARE(note.encode(), QByteArray("note\r\nLoc:Garage\r\n"));
}

void TestNoteFile::locationLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isLocation");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << "Loc:Garage" << true << "Garage";
    QTest::newRow("blanks") << "Loc:   Shed   " << true << "Shed";
    QTest::newRow("inner blank kept") << "Loc: Tool shed" << true << "Tool shed";
    // Control characters are cut off at both ends just as blanks are. The literal is split so that
    // the "A" of "Attic" is not read as part of the hex escape.
    QTest::newRow("controls") << QString("Loc:\x01\x1F"
                                         "Attic\x7F\t")
                              << true << "Attic";
    // A line with no name behind the colon still counts as a location line; it reports an empty
    // name.
    QTest::newRow("empty") << "Loc:" << true << "";
    QTest::newRow("lower case") << "loc:Shed" << false << "";
    QTest::newRow("upper case") << "LOC:Shed" << false << "";
    QTest::newRow("leading blank") << " Loc:Shed" << false << "";
    QTest::newRow("no colon") << "Loc Shed" << false << "";
}

void TestNoteFile::locationLine()
{
    QFETCH(QString, line);
    QFETCH(bool, isLocation);
    QFETCH(QString, name);
    QString read;
    QCOMPARE(TNoteFile::ParseLocationLine(line, &read), isLocation);
    // The name is compared just for location lines; what a refused line leaves in it is not part
    // of the contract.
    if (isLocation)
        QCOMPARE(read, name);
}

void TestNoteFile::noteTextAndLocation()
{
    TNoteFile note;
    note.decode("first\r\nLoc:Garage\r\nLoc:Kitchen\r\n");
    QVERIFY(note.hasLocation());
    QCOMPARE(note.location(), "Kitchen");
    // Only the last line is the location; an earlier one is note text.
    QCOMPARE(note.noteLines(), QStringList({"first", "Loc:Garage"}));
    QCOMPARE(note.noteText(), "first\nLoc:Garage");

    // "None" means no location and removes the line. "Loc:Garage" is then the last line, yet it
    // stays note text: the location is not looked for again until the next decode().
    note.setLocation("None");
    QVERIFY(!note.hasLocation());
    QCOMPARE(note.lines(), QStringList({"first", "Loc:Garage"}));
    note.setLocation("Shed");
    // Clearing the text leaves the location alone, and clearing the location afterwards leaves no
    // lines, hence no bytes at all.
    note.setNoteText(QString());
    QCOMPARE(note.lines(), QStringList({"Loc:Shed"}));
    QCOMPARE(note.encode(), QByteArray("Loc:Shed\r\n"));
    note.setLocation(QString());
    QCOMPARE(note.encode(), QByteArray());

    note.decode("loc:Shed\r\n");
    QVERIFY(!note.hasLocation());
    QCOMPARE(note.noteText(), "loc:Shed");
}

void TestNoteFile::noteLinesCannotHoldBreaks()
{
    TNoteFile note;
    // Strings with breaks inside are split: "a\r\nb" becomes two lines, and "c\n" becomes "c" and
    // an empty line. Unlike setNoteText(), a closing break does add a line here.
    note.setNoteLines({"a\r\nb", "", "c\n"});
    QCOMPARE(note.noteLines(), QStringList({"a", "b", "", "c", ""}));
    note.setLocation("Shed");
    // Read back, the same lines and location come out.
    TNoteFile again;
    again.decode(note.encode());
    QCOMPARE(again.noteLines(), note.noteLines());
    QCOMPARE(again.location(), "Shed");
}

void TestNoteFile::loadMissingFile()
{
    TempTree tree;
    TNoteFile note;
    // Filled first, to show that a failed load() empties the note instead of leaving the old text
    // under the new path.
    note.decode("old\r\nLoc:Shed\r\n");
    QVERIFY(!note.load(tree.file("missing.txt")));
    QVERIFY(!note.errorString().isEmpty());
    QVERIFY(note.lines().isEmpty());
    QVERIFY(!note.hasLocation());
}

void TestNoteFile::pipeOrFolderInPlaceOfANoteIsRefusedAtOnce_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("a pipe nobody writes into") << true;
    QTest::newRow("a folder") << false;
}

void TestNoteFile::pipeOrFolderInPlaceOfANoteIsRefusedAtOnce()
{
    QFETCH(bool, pipe);
    TempTree tree;
    const QString path = tree.file("note.txt");
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(path));
    TNoteFile note;
    // Starts as true, so that the check below fails unless load() has run and said no.
    bool loaded = true;
    // Opening a pipe for reading normally waits until somebody opens it for writing, so a load()
    // that opens the path without looking would hang.
    QVERIFY(FinishesWithin(5000, path, [&] { loaded = note.load(path); }));
    QVERIFY(!loaded);
    QVERIFY(!note.errorString().isEmpty());
    QVERIFY(note.lines().isEmpty());
}

void TestNoteFile::saveFailureKeepsOldNote()
{
    TempTree tree;
    // The data folder's place is taken by a file: nothing can be written there.
    tree.write("___itemdata___", "not a folder");
    TNoteFile note;
    note.setNoteText("text");
    QVERIFY(!note.save(tree.file("___itemdata___/a.txt")));
    QVERIFY(!note.errorString().isEmpty());
    QCOMPARE(readAll(tree.file("___itemdata___")), QByteArray("not a folder"));
}

void TestNoteFile::saveIntoReadOnlyFolder()
{
    TempTree tree;
    const QString path = tree.write("data/a.txt", "old note\r\n");
    TNoteFile note;
    QVERIFY(note.load(path));
    note.setNoteText("new note");
    {
        // Lives in a block of its own, so that it is gone before the folder is looked at again.
        ReadOnlyFolder readOnly(tree.file("data"));
        // Permissions do not bind a privileged user, and then the saves would succeed.
        if (!readOnly.isEnforced())
            QSKIP("folder permissions cannot be enforced here");
        QVERIFY(!note.save(path));
        QVERIFY(!note.save(tree.file("data/new.txt")));
    }
    QCOMPARE(readAll(path), QByteArray("old note\r\n"));
    // Hidden files are listed too, so a temporary file left by a failed save would show up.
    QCOMPARE(QDir(tree.file("data")).entryList(QDir::Files | QDir::Hidden), QStringList({"a.txt"}));
}

void TestNoteFile::saveOnFullDiskKeepsOldNote_data()
{
    QTest::addColumn<bool>("realDisk");
    QTest::newRow("failure injected") << false;
    QTest::newRow("full tmpfs") << true;
}

void TestNoteFile::saveOnFullDiskKeepsOldNote()
{
    QFETCH(bool, realDisk);
    TempTree tree;
    std::unique_ptr<FullFileSystem> disk;
    QString folder = tree.mkdir("___itemdata___");
    if (realDisk) {
        disk = std::make_unique<FullFileSystem>();
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->reason()));
        folder = disk->path();
    }
    const QString path = folder + "/photo.txt";
    const QByteArray old = "bought in 2019\r\nLoc:Garage\r\n";
    // Written before the disk is filled or the failure is set up, since it goes through the same
    // atomic write that has to fail later.
    QVERIFY(WriteFileAtomically(path, old));
    TNoteFile note;
    QVERIFY(note.load(path));
    // A short note: it fits in any write buffer, so only a checked flush sees the full disk.
    note.setNoteText("sold in 2024");
    note.setLocation("Shed");
    if (realDisk)
        QVERIFY(disk->fill());
    else
        InjectAtomicWriteFailure(ENOSPC);
    QVERIFY(!note.save(path));
    // Both rows must report the system's own text for a full disk, whether the failure is real or
    // injected.
    QCOMPARE(note.errorString(), qt_error_string(ENOSPC));
    QCOMPARE(readAll(path), old);
    // The real disk also holds the file that fill() made. It goes in front because the listing is
    // sorted by name.
    QStringList expected{"photo.txt"};
    if (realDisk)
        expected.prepend("filler");
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase), expected);
}

QTEST_GUILESS_MAIN(TestNoteFile)
#include "tst_notefile.moc"
