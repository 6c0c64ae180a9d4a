#include "search/FoldedSearch.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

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

// The names of a NUL-terminated run that hold the needle, by the plain rule, one name at a time.
QList<int> referenceNames(const QByteArray &names, const QByteArray &needle, int firstIndex = 0)
{
    QList<int> found;
    if (needle.contains('\0'))
        return found;
    int index = firstIndex;
    for (const QByteArray &name : names.split('\0').mid(0, names.count('\0'))) {
        if (referenceFind(name, needle))
            found.append(index);
        ++index;
    }
    return found;
}

using Scan = void (*)(const char *, size_t, const char *, size_t, unsigned, std::vector<unsigned> &);

// The scan this processor uses (sixteen or thirty-two bytes a step), and the sixteen-byte one.
const Scan kScans[] = {FindFoldedNames, FindFoldedNamesNarrow};

QList<int> foundNames(const QByteArray &names, const QByteArray &needle, int firstIndex = 0,
                      Scan scan = FindFoldedNames)
{
    std::vector<unsigned> found;
    scan(names.constData(), size_t(names.size()), needle.constData(), size_t(needle.size()),
         unsigned(firstIndex), found);
    return QList<int>(found.begin(), found.end());
}

// Names joined as a folder's name block keeps them: each followed by a NUL.
QByteArray block(const QList<QByteArray> &names)
{
    QByteArray joined;
    for (const QByteArray &name : names)
        joined.append(name).append('\0');
    return joined;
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
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<QList<int>>("found");
    const QList<int> none;
    QTest::newRow("lower case found") << block({"holiday abacus.jpg"}) << QByteArray("AB") << QList<int>{0};
    QTest::newRow("upper case found")
        << block({"x", "HOLIDAY ABACUS.JPG"}) << QByteArray("AB") << QList<int>{1};
    QTest::newRow("at the start") << block({"abc"}) << QByteArray("ABC") << QList<int>{0};
    QTest::newRow("at the very end of the block")
        << block({"0123456789abcdefghijklmnopqrstuvwxyz"}) << QByteArray("XYZ") << QList<int>{0};
    // Across the sixteen bytes looked at together, and right after them.
    QTest::newRow("across a stretch")
        << block({"0123456789abcdeFGhijklmnop"}) << QByteArray("FG") << QList<int>{0};
    QTest::newRow("just past a stretch")
        << block({"0123456789abcdefGHijklmnop"}) << QByteArray("GH") << QList<int>{0};
    QTest::newRow("one byte") << block({"0123456789ABCDEFGHIJKLMNOpq"}) << QByteArray("P") << QList<int>{0};
    QTest::newRow("long needle") << block({"scan of the invoice from the garage sale.pdf"})
                                 << QByteArray("INVOICE FROM THE GARAGE") << QList<int>{0};
    QTest::newRow("first and last bytes alone are no match")
        << block({"a--b a-b ab-- axxb ayb "}) << QByteArray("AXB") << none;
    // Only a to z fold; other bytes, also those above 0x7F, match only themselves.
    QTest::newRow("no folding beyond ASCII letters")
        << block({"caf\xc3\xa9 [info]"}) << QByteArray("\xc3\x89") << none;
    QTest::newRow("UTF-8 text as bytes")
        << block({"our caf\xc3\xa9 photos"}) << QByteArray("CAF\xc3\xa9") << QList<int>{0};
    QTest::newRow("brackets are not letters") << block({"{x}[x]"}) << QByteArray("[X]") << QList<int>{0};
    QTest::newRow("0x80 and above are no letters")
        << block({"\xe1", "\xc1"}) << QByteArray("\xc1") << QList<int>{1};
    QTest::newRow("needle longer than the names") << block({"ab"}) << QByteArray("ABC") << none;
    QTest::newRow("no names") << QByteArray() << QByteArray("A") << none;
    QTest::newRow("no match over the NUL between names")
        << block({"first a", "b second"}) << QByteArray("AB") << none;
    QTest::newRow("a needle in small letters is in no name: it comes upper-cased")
        << block({"ab", "AB"}) << QByteArray("ab") << none;
    QTest::newRow("across thirty-two bytes")
        << block({"0123456789abcdefghijklmnopqrstuVWxyz"}) << QByteArray("VW") << QList<int>{0};
    QTest::newRow("a needle with a NUL is in no name") << block({"a", "b"}) << QByteArray("A\0B", 3) << none;
    QTest::newRow("a name with two matches counts once")
        << block({"ab ab", "x", "AB"}) << QByteArray("AB") << QList<int>{0, 2};
    QTest::newRow("matches in names side by side")
        << block({"ab", "ab", "cd", "ab", "ab", "ab", "ab", "ab", "ab", "ab"}) << QByteArray("AB")
        << QList<int>{0, 1, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("empty names count too")
        << block({"", "", "ab", "", "xab"}) << QByteArray("AB") << QList<int>{2, 4};
    // Past many stretches without a match, the names passed are still counted.
    QList<QByteArray> many(3000, QByteArray("plain name"));
    many.append("the abacus");
    QTest::newRow("counted over a long run without matches")
        << block(many) << QByteArray("ABAC") << QList<int>{3000};
    // Every byte a NUL: the counts per byte of sixteen fill up fastest.
    QList<QByteArray> empty(6000);
    empty.append("the abacus");
    QTest::newRow("counted over thousands of empty names")
        << block(empty) << QByteArray("ABAC") << QList<int>{6000};
}

void TestFoldedSearch::findsAsTheRuleSays()
{
    if (QTest::currentDataTag() == QByteArrayLiteral("lower case found"))
        qInfo("thirty-two bytes a step on this processor: %s", FindFoldedNamesIsWide() ? "yes" : "no");
    QFETCH(QByteArray, names);
    QFETCH(QByteArray, needle);
    QFETCH(QList<int>, found);
    QCOMPARE(referenceNames(names, needle), found);
    // A run that starts further into a folder's names numbers them from there.
    QList<int> shifted;
    for (int index : found)
        shifted.append(index + 40);
    for (Scan scan : kScans) {
        QCOMPARE(foundNames(names, needle, 0, scan), found);
        QCOMPARE(foundNames(names, needle, 40, scan), shifted);
    }
}

void TestFoldedSearch::agreesWithTheRuleOnRandomBytes()
{
    // Letters of both cases and high bytes in names of lengths around the sixteen-byte stretches.
    QRandomGenerator random(20261215);
    const QByteArray alphabet("abAB\xe1\xc1zZ[`{@", 12);
    for (int round = 0; round < 20000; ++round) {
        QList<QByteArray> list(random.bounded(0, 12));
        for (QByteArray &name : list) {
            name.resize(qsizetype(random.bounded(0, 48)));
            for (char &c : name)
                c = alphabet[random.bounded(alphabet.size())];
        }
        const QByteArray names = block(list);
        QByteArray needle(qsizetype(random.bounded(1, 5)), Qt::Uninitialized);
        for (char &c : needle) {
            c = alphabet[random.bounded(alphabet.size())];
            if (c >= 'a' && c <= 'z')
                c = char(c - 32); // the needle comes upper-cased
        }
        const QList<int> want = referenceNames(names, needle);
        const QList<int> got = foundNames(names, needle);
        if (got != want || foundNames(names, needle, 0, FindFoldedNamesNarrow) != want)
            QFAIL(qPrintable(QStringLiteral("%1 in %2: %3 found, not %4")
                                 .arg(QString::fromLatin1(needle.toHex()), QString::fromLatin1(names.toHex()))
                                 .arg(got.size())
                                 .arg(want.size())));
    }
}

void TestFoldedSearch::neverReadsPastTheEnd()
{
    // Names that end where their memory ends (the sanitizer build reports any read beyond it).
    for (int length = 1; length < 48; ++length) {
        std::unique_ptr<char[]> exact(new char[size_t(length) + 1]);
        std::memset(exact.get(), 'x', size_t(length));
        exact[size_t(length - 1)] = 'q';
        exact[size_t(length)] = '\0';
        for (Scan scan : kScans) {
            std::vector<unsigned> found;
            scan(exact.get(), size_t(length) + 1, "XQ", 2, 0, found);
            QCOMPARE(found.size(), size_t(length >= 2 ? 1 : 0));
        }
    }
}

QTEST_GUILESS_MAIN(TestFoldedSearch)
#include "tst_foldedsearch.moc"
