#include "search/FoldedSearch.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstring>

namespace
{

// The plain rule, a byte at a time: what the fast search must agree with.
const char *referenceFind(const QByteArray &haystack, const QByteArray &needle)
{
    if (needle.isEmpty())
        return haystack.constData();
    for (qsizetype at = 0; at + needle.size() <= haystack.size(); ++at) {
        bool same = true;
        for (qsizetype i = 0; i < needle.size() && same; ++i) {
            char c = haystack[at + i];
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
            same = c == needle[i];
        }
        if (same)
            return haystack.constData() + at;
    }
    return nullptr;
}

qsizetype foundAt(const QByteArray &haystack, const QByteArray &needle)
{
    const char *found = FindFolded(haystack.constData(), haystack.constData() + haystack.size(),
                                   needle.constData(), size_t(needle.size()));
    return found ? found - haystack.constData() : -1;
}

} // namespace

class TestFoldedSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsAsTheRuleSays_data();
    void findsAsTheRuleSays();
    void agreesWithTheRuleOnRandomBytes();
    void neverReadsPastTheEnd();
};

void TestFoldedSearch::findsAsTheRuleSays_data()
{
    QTest::addColumn<QByteArray>("haystack");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("at");
    QTest::newRow("lower case found") << QByteArray("holiday abacus.jpg") << QByteArray("AB") << 8;
    QTest::newRow("upper case found") << QByteArray("HOLIDAY ABACUS.JPG") << QByteArray("AB") << 8;
    QTest::newRow("at the start") << QByteArray("abc") << QByteArray("ABC") << 0;
    QTest::newRow("at the very end") << QByteArray("0123456789abcdefghijklmnopqrstuvwxyz")
                                     << QByteArray("XYZ") << 33;
    // Across the sixteen bytes looked at together, and right after them.
    QTest::newRow("across a stretch") << QByteArray("0123456789abcdeFGhijklmnop") << QByteArray("FG") << 15;
    QTest::newRow("just past a stretch")
        << QByteArray("0123456789abcdefGHijklmnop") << QByteArray("GH") << 16;
    QTest::newRow("one byte") << QByteArray("0123456789ABCDEFGHIJKLMNOpq") << QByteArray("P") << 25;
    QTest::newRow("long needle") << QByteArray("scan of the invoice from the garage sale.pdf")
                                 << QByteArray("INVOICE FROM THE GARAGE") << 12;
    QTest::newRow("first and last bytes alone are no match")
        << QByteArray("a--b a-b ab-- axxb ayb ") << QByteArray("AXB") << -1;
    // Only a to z fold; other bytes, also those above 0x7F, match only themselves.
    QTest::newRow("no folding beyond ASCII letters")
        << QByteArray("caf\xc3\xa9 [info]") << QByteArray("\xc3\x89") << -1;
    QTest::newRow("UTF-8 text as bytes")
        << QByteArray("our caf\xc3\xa9 photos") << QByteArray("CAF\xc3\xa9") << 4;
    QTest::newRow("brackets are not letters") << QByteArray("{x}[x]") << QByteArray("[X]") << 3;
    QTest::newRow("0x80 and above are no letters") << QByteArray("\xe1\xc1") << QByteArray("\xc1") << 1;
    QTest::newRow("needle longer than the text") << QByteArray("ab") << QByteArray("ABC") << -1;
    QTest::newRow("nothing to search") << QByteArray() << QByteArray("A") << -1;
    QTest::newRow("names apart: no match over the NUL")
        << QByteArray("first a\0b second", 16) << QByteArray("AB") << -1;
}

void TestFoldedSearch::findsAsTheRuleSays()
{
    QFETCH(QByteArray, haystack);
    QFETCH(QByteArray, needle);
    QFETCH(int, at);
    QCOMPARE(foundAt(haystack, needle), qsizetype(at));
}

void TestFoldedSearch::agreesWithTheRuleOnRandomBytes()
{
    // Letters of both cases, NULs and high bytes, in lengths around the sixteen-byte stretches.
    QRandomGenerator random(20261215);
    const QByteArray alphabet("abAB\0\xe1\xc1zZ[`{@", 13);
    for (int round = 0; round < 20000; ++round) {
        QByteArray haystack(qsizetype(random.bounded(0, 70)), Qt::Uninitialized);
        for (char &c : haystack)
            c = alphabet[random.bounded(alphabet.size())];
        QByteArray needle(qsizetype(random.bounded(1, 5)), Qt::Uninitialized);
        for (char &c : needle) {
            c = alphabet[random.bounded(alphabet.size())];
            if (c >= 'a' && c <= 'z')
                c = char(c - 32); // the needle comes upper-cased
        }
        const char *expected = referenceFind(haystack, needle);
        const qsizetype want = expected ? expected - haystack.constData() : -1;
        if (foundAt(haystack, needle) != want)
            QFAIL(qPrintable(
                QStringLiteral("%1 in %2: %3, not %4")
                    .arg(QString::fromLatin1(needle.toHex()), QString::fromLatin1(haystack.toHex()))
                    .arg(foundAt(haystack, needle))
                    .arg(want)));
    }
}

void TestFoldedSearch::neverReadsPastTheEnd()
{
    // A text that ends where its memory ends (the sanitizer build reports any read beyond it).
    for (int length = 1; length < 48; ++length) {
        std::unique_ptr<char[]> exact(new char[size_t(length)]);
        std::memset(exact.get(), 'x', size_t(length));
        exact[size_t(length - 1)] = 'q';
        const char *found = FindFolded(exact.get(), exact.get() + length, "XQ", 2);
        const char *expected = length >= 2 ? exact.get() + length - 2 : nullptr;
        QCOMPARE(static_cast<const void *>(found), static_cast<const void *>(expected));
    }
}

QTEST_GUILESS_MAIN(TestFoldedSearch)
#include "tst_foldedsearch.moc"
