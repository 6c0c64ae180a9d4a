/*
 * Checks the text functions behind the notes editor without opening a window. NotesStatusText
 * builds the status line, AddressWordBounds finds the word around a position, and MailAddressUrl
 * and WebAddressUrl each turn such a word into a link or into an empty string. The _data functions
 * supply the rows, and the test of the same name compares one row at a time.
 */
#include "help/NotesEditorText.h"

#include <QTest>

// The notes editor's status line and the addresses a double-click offers.
class TestNotesText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void status_data();
    void status();
    void wordBounds_data();
    void wordBounds();
    void addresses_data();
    void addresses();
};

void TestNotesText::status_data()
{
    QTest::addColumn<bool>("lineCol");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");
    // Line and column go in counted from 0 and come out counted from 1. A maxLength of 0 means no
    // limit, so no percentage appears although it is asked for.
    QTest::newRow("start") << true << 0 << 0 << true << 0 << 0 << QStringLiteral(" Line: 1  Col: 1");
    QTest::newRow("line and column") << true << 2 << 6 << false << 9 << 100
                                     << QStringLiteral(" Line: 3  Col: 7");
    QTest::newRow("quarter full") << true << 0 << 50 << true << 50 << 200
                                  << QStringLiteral(" Line: 1  Col: 51    25 % full");
    QTest::newRow("percentage alone")
        << false << 4 << 4 << true << 50 << 200 << QStringLiteral("  25 % full");
    QTest::newRow("no limit, no percentage") << false << 0 << 0 << true << 50 << 0 << QString();
    // 1 of 8 is 12.5 % and 3 of 8 is 37.5 %. They become 12 and 38 because a half goes to the even
    // neighbour; ordinary rounding would give 13 for the first.
    QTest::newRow("halves to even down")
        << false << 0 << 0 << true << 1 << 8 << QStringLiteral("  12 % full");
    QTest::newRow("halves to even up") << false << 0 << 0 << true << 3 << 8 << QStringLiteral("  38 % full");
    QTest::newRow("nothing shown") << false << 3 << 3 << false << 50 << 100 << QString();
}

void TestNotesText::status()
{
    QFETCH(bool, lineCol);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(bool, percent);
    QFETCH(int, length);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(NotesStatusText(lineCol, line, column, percent, length, maxLength), expected);
}

void TestNotesText::wordBounds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("word");
    QTest::newRow("address in a sentence")
        << QStringLiteral("mail a.b@c.org now") << 8 << QStringLiteral("a.b@c.org");
    QTest::newRow("at the start of the word")
        << QStringLiteral("see www.x.org") << 4 << QStringLiteral("www.x.org");
    // 13 is the length of the text, one past its last character, and still belongs to the word
    // before it.
    QTest::newRow("at the end of the text")
        << QStringLiteral("see www.x.org") << 13 << QStringLiteral("www.x.org");
    QTest::newRow("across a line break") << QStringLiteral("one\ntwo") << 5 << QStringLiteral("two");
    // Position 2 has a blank on both sides, so it touches no word.
    QTest::newRow("on a blank between two blanks") << QStringLiteral("a  b") << 2 << QString();
    QTest::newRow("empty text") << QString() << 0 << QString();
}

void TestNotesText::wordBounds()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, word);
    int start = -1, end = -1;
    AddressWordBounds(text, position, &start, &end);
    // end is one past the word's last character, so the difference is its length.
    QCOMPARE(text.mid(start, end - start), word);
}

void TestNotesText::addresses_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("web");
    QTest::newRow("e-mail") << QStringLiteral("ann@example.org") << QStringLiteral("mailto:ann@example.org")
                            << QString();
    // The question mark is escaped as %3F. Left as it is, it would end the address and turn the
    // rest into mail headers.
    QTest::newRow("e-mail never adds headers")
        << QStringLiteral("ann@example.org?attach=/etc/passwd")
        << QStringLiteral("mailto:ann@example.org%3Fattach=/etc/passwd") << QString();
    QTest::newRow("www") << QStringLiteral("www.example.org") << QString()
                         << QStringLiteral("http://www.example.org");
    QTest::newRow("http") << QStringLiteral("http://example.org/a?b=c") << QString()
                          << QStringLiteral("http://example.org/a?b=c");
    QTest::newRow("both") << QStringLiteral("ann@www.example.org")
                          << QStringLiteral("mailto:ann@www.example.org")
                          << QStringLiteral("http://ann@www.example.org");
    QTest::newRow("a local file is no web address")
        << QStringLiteral("file:///tmp/www.x") << QString() << QString();
    QTest::newRow("plain word") << QStringLiteral("garage") << QString() << QString();
}

void TestNotesText::addresses()
{
    QFETCH(QString, word);
    QFETCH(QString, mail);
    QFETCH(QString, web);
    QCOMPARE(MailAddressUrl(word), mail);
    QCOMPARE(WebAddressUrl(word), web);
}

// These functions work on strings alone, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestNotesText)
#include "tst_notestext.moc"
