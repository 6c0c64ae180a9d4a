/*
 * Feeds small INI texts to IniDocument as raw bytes and checks what it reads, what an edit writes
 * back and what it leaves alone. The rule behind the tests is that text not touched by an edit
 * comes out byte for byte, whatever its line ends, encoding or stray lines. Reading tests ask a
 * document for values, section names and key names. Editing tests change a document and then
 * compare it with a second one parsed from the resulting bytes, so that lookups kept in memory
 * cannot drift from the text. Each test builds its own document, so the order of the tests does
 * not matter.
 */
#include "base/IniDocument.h"

#include <QtTest>

#include <array>

class TestIniDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus _data: the _data slot fills a table,
    // and the test then runs once for each row. Renaming one of a pair without the other breaks
    // the link.
    void unchangedTextIsKeptExactly_data();
    void unchangedTextIsKeptExactly();
    void reads_data();
    void reads();
    void edits_data();
    void edits();
    void writingTheValueReadChangesNothing_data();
    void writingTheValueReadChangesNothing();
    void sectionsAndKeysInFileOrder();
    void manyNewKeysFollowTheIndex();
};

void TestIniDocument::unchangedTextIsKeptExactly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("comments and stray lines")
        << QByteArray("; made by hand\nstray=1\n\n[S]\n# note\nA = 1 \ngarbage\n[S]\nA=2");
    QTest::newRow("windows line ends and mark") << QByteArray("\xEF\xBB\xBF[S]\r\nA=1\r\n");
    // The length 22 is passed because the text holds a nul byte, where a plain C string would end.
    // It has to be counted again when the text changes. The literal is split after \xFC because
    // the c of "cher" is a hex digit and would be taken into the escape.
    QTest::newRow("latin-1 and nul bytes") << QByteArray("[S]\nF=/x/B\xFC"
                                                         "cher\nN=a\0b\n",
                                                         22);
    QTest::newRow("no line end at all") << QByteArray("[S]");
}

// No edit happens here, so the document must give back exactly its input, including a missing
// final line end and a repeated section.
void TestIniDocument::unchangedTextIsKeptExactly()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(IniDocument(bytes).bytes(), bytes);
}

void TestIniDocument::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<missing>" when there is no value

    // One text serves all rows, so a line added here can change the answer of several. The breaks
    // after \xFC and \xBC keep the c of "cher" out of the hex escapes.
    const QByteArray file = "\xEF\xBB\xBF"
                            "top=before any section\n"
                            "[Settings]\n"
                            "  Folder  =  /home/u/My Files  \r\n"
                            "Pen=1\n"
                            "; Pen=2\n"
                            "pen=3\n"
                            "Latin=/x/B\xFC"
                            "cher\n"
                            "Utf8=/x/B\xC3\xBC"
                            "cher\n"
                            "Empty=\n"
                            "=no key\n"
                            "[ Other ]\n"
                            "A=1\n"
                            "[SETTINGS]\n"
                            "Late=yes\n";
    QTest::newRow("trimmed") << file << "Settings"
                             << "folder"
                             << "/home/u/My Files";
    // Keys match without regard to case, and the last match wins: Pen=1 comes first, "; Pen=2" is
    // a comment and does not count, and pen=3 gives the answer.
    QTest::newRow("last line counts") << file << "Settings"
                                      << "PEN"
                                      << "3";
    // The byte FC is not valid UTF-8, so this value is read as Latin-1. The Utf8 line of the same
    // text is still read as UTF-8, which shows that the encoding is chosen more finely than once
    // for the whole file.
    QTest::newRow("latin-1 per byte") << file << "Settings"
                                      << "Latin"
                                      << QString::fromLatin1("/x/B\xFC"
                                                             "cher");
    QTest::newRow("utf-8") << file << "Settings"
                           << "Utf8" << QString::fromUtf8("/x/Bücher");
    // A key with nothing after the equals sign exists and has an empty value, which is not the
    // same as a missing key.
    QTest::newRow("empty value") << file << "Settings"
                                 << "Empty"
                                 << "";
    // A line above the first header belongs to no section, and the empty section name does not
    // reach it either.
    QTest::newRow("before any section") << file << ""
                                        << "top"
                                        << "<missing>";
    // [Settings] and [SETTINGS] are two blocks of one section, so a lookup under either spelling
    // must search both.
    QTest::newRow("section named twice") << file << "settings"
                                         << "Late"
                                         << "yes";
    QTest::newRow("blanks in brackets") << file << "Other"
                                        << "A"
                                        << "1";
    QTest::newRow("missing key") << file << "Other"
                                 << "B"
                                 << "<missing>";
    QTest::newRow("missing section") << file << "None"
                                     << "A"
                                     << "<missing>";
}

void TestIniDocument::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The marker text stands in for an absent value, which lets one string column tell "no such
    // key" from "empty value".
    QCOMPARE(IniDocument(bytes).value(section, key).value_or("<missing>"), expected);
}

void TestIniDocument::edits_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("operation"); // "set", "remove key", "remove section"
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // The rows derive their expected text from this one by replace(). That call changes the array
    // it is used on, hence the copy made with QByteArray(edited) in each row.
    const QByteArray edited = "; kept\n"
                              "stray=1\n"
                              "[Settings]\n"
                              "# about the folder\n"
                              "Folder = /old\n"
                              "Pen=1\n"
                              "Pen=2\n"
                              "\n"
                              "[Other]\n"
                              "X=1\n";
    // Only the value is replaced. The key is found as FOLDER but keeps its spelling Folder in the
    // file, and the blanks around the equals sign stay.
    QTest::newRow("value changed in place, spacing kept")
        << edited << "set"
        << "Settings"
        << "FOLDER"
        << "/new" << QByteArray(edited).replace("= /old", "= /new");
    // Reading takes the last Pen line, so writing must change that one. Changing Pen=1 instead
    // would leave the value read at 2.
    QTest::newRow("the line that counts changes") << edited << "set"
                                                  << "Settings"
                                                  << "Pen"
                                                  << "7" << QByteArray(edited).replace("Pen=2", "Pen=7");
    // The new line goes below Pen=2 and above the blank line, so the gap before [Other] is kept.
    QTest::newRow("new key after the last key of its section")
        << edited << "set"
        << "Settings"
        << "Recurse"
        << "1" << QByteArray(edited).replace("Pen=2\n", "Pen=2\nRecurse=1\n");
    QTest::newRow("new section at the end after a blank line") << edited << "set"
                                                               << "New"
                                                               << "K"
                                                               << "v" << edited + "\n[New]\nK=v\n";
    // The old last line must first get a line end, otherwise the new key would be glued to it as
    // "A=1B=2".
    QTest::newRow("file without final line end") << QByteArray("[S]\nA=1") << "set"
                                                 << "S"
                                                 << "B"
                                                 << "2" << QByteArray("[S]\nA=1\nB=2\n");
    QTest::newRow("windows line ends for new lines") << QByteArray("[S]\r\nA=1\r\n") << "set"
                                                     << "S"
                                                     << "B"
                                                     << "2" << QByteArray("[S]\r\nA=1\r\nB=2\r\n");
    QTest::newRow("line end of a changed line kept") << QByteArray("[S]\r\nA=1\r\n") << "set"
                                                     << "S"
                                                     << "A"
                                                     << "22" << QByteArray("[S]\r\nA=22\r\n");
    // The blank line before a new section is left out when there is nothing above it.
    QTest::newRow("into an empty file") << QByteArray() << "set"
                                        << "Settings"
                                        << "A"
                                        << "1" << QByteArray("[Settings]\nA=1\n");
    // [S] and [s] are the same section. C goes into the second block, below B=2 and above the
    // trailing blank line.
    QTest::newRow("into the last block of a section named twice")
        << QByteArray("[S]\nA=1\n[T]\n[s]\nB=2\n\n") << "set"
        << "S"
        << "C"
        << "3" << QByteArray("[S]\nA=1\n[T]\n[s]\nB=2\nC=3\n\n");
    QTest::newRow("after the header of an empty section") << QByteArray("[S]\n\n[T]\n") << "set"
                                                          << "S"
                                                          << "A"
                                                          << "1" << QByteArray("[S]\nA=1\n\n[T]\n");
    // Names and values are cleaned before they are written. "S]" finds section S, "K=\n" becomes
    // K, and the two line break characters in the value become two blanks, so "B=2" stays part of
    // the value of K.
    QTest::newRow("line breaks and brackets cannot make lines")
        << QByteArray("[S]\n") << "set"
        << "S]"
        << "K=\n"
        << "a\r\nB=2" << QByteArray("[S]\nK=a  B=2\n");
    // Both Pen lines have to go. If only the last were removed, Pen=1 would count again and the
    // key would seem to come back with an old value.
    QTest::newRow("every copy of a key removed") << edited << "remove key"
                                                 << "Settings"
                                                 << "pen"
                                                 << "" << QByteArray(edited).replace("Pen=1\nPen=2\n", "");
    QTest::newRow("removing a missing key changes nothing") << edited << "remove key"
                                                            << "Settings"
                                                            << "None"
                                                            << "" << edited;
    // Everything from the header up to the next header goes, including the comment and the blank
    // line. The lines above the header belong to no section and stay.
    QTest::newRow("section removed with its comments") << edited << "remove section"
                                                       << "settings"
                                                       << ""
                                                       << "" << QByteArray("; kept\nstray=1\n[Other]\nX=1\n");
    QTest::newRow("every block of a section removed")
        << QByteArray("[S]\nA=1\n[T]\nB=2\n[S]\nC=3\n") << "remove section"
        << "S"
        << ""
        << "" << QByteArray("[T]\nB=2\n");
    // The three byte mark belongs to the file and not to the first line, so it must move to the
    // front of [T] when [S] is removed.
    QTest::newRow("mark stays when the first section goes")
        << QByteArray("\xEF\xBB\xBF[S]\nA=1\n[T]\nB=2\n") << "remove section"
        << "S"
        << ""
        << "" << QByteArray("\xEF\xBB\xBF[T]\nB=2\n");
}

// Besides the text, this checks the return value: an edit reports true exactly when the bytes
// differ. Any operation text other than the first two runs removeSection, so a new kind of edit
// needs its own branch here.
void TestIniDocument::edits()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, operation);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    IniDocument document(before);
    bool changed = false;
    if (operation == "set")
        changed = document.setValue(section, key, value);
    else if (operation == "remove key")
        changed = document.removeKey(section, key);
    else
        changed = document.removeSection(section);
    QCOMPARE(document.bytes(), after);
    QCOMPARE(changed, before != after);
    // The index follows the edit: it answers as a fresh read of the new text.
    const IniDocument reread(after);
    // Comparing the lists first makes the loops below complete, since both documents then have the
    // same names to ask for.
    QCOMPARE(document.sections(), reread.sections());
    for (const QString &name : reread.sections()) {
        QCOMPARE(document.keys(name), reread.keys(name));
        for (const QString &k : reread.keys(name))
            QCOMPARE(document.value(name, k), reread.value(name, k));
    }
}

// Every row must end in a line end and have Folder as the last key of its only section, because
// the test expects a new key to be appended right at the end.
void TestIniDocument::writingTheValueReadChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("latin-1") << QByteArray("[Settings]\nFolder=/x/B\xFC"
                                           "cher\n");
    QTest::newRow("windows-1252 quote") << QByteArray("[Settings]\nFolder=\x93quoted\x94\n");
    // C3 starts a two byte UTF-8 character, but the value ends there, so decoding it strictly as
    // UTF-8 would lose the byte.
    QTest::newRow("broken utf-8 sequence") << QByteArray("[Settings]\nFolder=ab\xC3\n");
    QTest::newRow("spacing") << QByteArray("[Settings]\nFolder   =   spaced out   \n");
}

void TestIniDocument::writingTheValueReadChangesNothing()
{
    QFETCH(QByteArray, bytes);
    IniDocument document(bytes);
    const auto value = document.value("Settings", "Folder");
    QVERIFY(value);
    // A replacement character would mean that the original byte is lost and could not be written
    // back.
    QVERIFY(!value->contains(QChar::ReplacementCharacter));
    // Writing back the value just read must count as no change. The value comes without its outer
    // blanks, so in the spacing row the comparison must ignore those in the file too.
    QVERIFY(!document.setValue("Settings", "Folder", *value));
    // A real edit next to the odd bytes shows that they also survive when the text is changed
    // elsewhere.
    QVERIFY(document.setValue("Settings", "Other", "1"));
    QCOMPARE(document.bytes(), bytes + "Other=1\n");
}

void TestIniDocument::sectionsAndKeysInFileOrder()
{
    const IniDocument document(QByteArray("[B]\nz=1\na=2\nZ=3\n[A]\n[b]\ny=4\n"));
    // A section is listed once, at the place and in the spelling of its first header, so [b] adds
    // no entry.
    QCOMPARE(document.sections(), QStringList({"B", "A"}));
    // The keys of both blocks are joined in file order. Z repeats z and adds nothing, which leaves
    // z, a and y.
    QCOMPARE(document.keys("b"), QStringList({"z", "a", "y"}));
    // A section without keys and a missing section both give an empty list. Only sections() tells
    // them apart.
    QCOMPARE(document.keys("A"), QStringList());
    QCOMPARE(document.keys("missing"), QStringList());
}

void TestIniDocument::manyNewKeysFollowTheIndex()
{
    // New keys in early sections move every later line; each later edit must still find its line.
    IniDocument document(QByteArray("; head\n[A]\nX=1\n\n[B]\nY=2\n[a]\nZ=3\n[C]\n"));
    // The steps mix inserts, changes and a new section D, and return to keys written earlier after
    // other lines have moved. Two keys begin with the characters that open a comment or a header.
    // For those, only agreement with a fresh read is required.
    const QList<std::array<const char *, 3>> steps{
        {"A", "New1", "n1"},   {"B", "Y", "changed"}, {"A", "New2", "n2"}, {"a", "Z", "z"},
        {"C", "K", "k"},       {"D", "Fresh", "f"},   {"B", "New3", "n3"}, {"A", ";comment", "c"},
        {"A", "[Header", "h"}, {"A", "After", "a"},   {"D", "Fresh", "g"}, {"A", "New1", "again"},
    };
    // The check runs after every step and not just at the end, so a failure points to the first
    // edit that upset the index.
    for (const auto &[section, key, value] : steps) {
        document.setValue(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(value));
        const IniDocument reread(document.bytes());
        QCOMPARE(document.sections(), reread.sections());
        for (const QString &name : reread.sections()) {
            QCOMPARE(document.keys(name), reread.keys(name));
            for (const QString &k : reread.keys(name))
                QCOMPARE(document.value(name, k), reread.value(name, k));
        }
        // A later edit lands on the line the reread finds.
        document.setValue(QStringLiteral("B"), QStringLiteral("Y"), QString::fromLatin1(value));
        QCOMPARE(IniDocument(document.bytes()).value(QStringLiteral("B"), QStringLiteral("Y")),
                 QString::fromLatin1(value));
    }
    // New1 was written in the first step and changed in the last, with several inserts between. Z
    // was set through the spelling "a" and is read through "A".
    QCOMPARE(document.value(QStringLiteral("A"), QStringLiteral("New1")), QStringLiteral("again"));
    QCOMPARE(document.value(QStringLiteral("D"), QStringLiteral("Fresh")), QStringLiteral("g"));
    QCOMPARE(document.value(QStringLiteral("A"), QStringLiteral("Z")), QStringLiteral("z"));
}

// The guiless main starts no GUI application, so the test runs without a display. The moc include
// below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestIniDocument)
#include "tst_inidocument.moc"
