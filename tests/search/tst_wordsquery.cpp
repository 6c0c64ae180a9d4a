/*
 * Checks WordsQuery from query text to verdict: a query is parsed against the fixed time kNow,
 * then asked whether a made-up file matches, or which error or search hints it gives. The tests
 * are table driven: Qt Test calls a _data slot to fill the rows, then runs the slot of the same
 * name once per row, which fetches its columns by name. File keeps its values in memory and counts
 * the reads of its size, so the order of the checks can be tested as well as their result.
 */
#include "search/WordsQuery.h"

#include <QDate>
#include <QTest>
#include <QTime>

namespace
{

// Friday, 15 March 2024: this week began on Monday the 11th.
const QDateTime kNow(QDate(2024, 3, 15), QTime(12, 0));

// Local time, as in kNow, so the expected day and month edges agree whatever time zone the tests
// run in. Without an hour the result is noon, well away from both ends of the day.
qint64 at(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min)).toMSecsSinceEpoch();
}

// An entry whose properties are given up front. The views it returns point into its own byte
// arrays, so they must not outlive it.
class File final : public WordsFile
{
public:
    File(const QByteArray &name, const QByteArray &below, qint64 size, qint64 msecs, const QByteArray &note)
        : m_name(name), m_below(below), m_note(note.toUpper()), m_size(size), m_msecs(msecs)
    {
        // Only the bytes a to z are raised, for example 'p' (112) to 'P' (80). The bytes of UTF-8
        // letters beyond ASCII stay as they are, which the "accents keep case" row relies on.
        m_upper = name;
        for (char &c : m_upper)
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
    }
    QByteArrayView name() const override { return m_name; }
    QByteArrayView upperName() const override { return m_upper; }
    QByteArrayView folderBelow() const override { return m_below; }
    // The note was put in upper case by the constructor and the search here is exact, so the text
    // must arrive in upper case too.
    bool noteHolds(const QByteArray &text) const override
    {
        // An empty text is contained in any byte array, even an empty one, so without the first
        // test a file with no note could still hold a term by it.
        return !m_note.isEmpty() && m_note.contains(text);
    }
    std::optional<qint64> size() override
    {
        // Counted before returning, so that a test can tell whether holds() asked for the size at
        // all, and how often.
        ++sizeReads;
        return m_size;
    }
    std::optional<qint64> msecs() override { return m_msecs; }
    int sizeReads = 0;

private:
    QByteArray m_name, m_upper, m_below, m_note;
    qint64 m_size, m_msecs;
};

} // namespace

class TestWordsQuery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void holds_data();
    void holds();
    void errors_data();
    void errors();
    void plainOnly_data();
    void plainOnly();
    void sizeIsReadOnlyWhenAsked();
};

// Each row gives a query, one file and the verdict. Rows often come in pairs on either side of an
// edge, so a change of a rule by one byte or one minute shows up.
void TestWordsQuery::holds_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("below");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<bool>("expected");
    const qint64 t = at(2024, 3, 15);
    // Fills in what a row leaves out: top folder, 100 bytes, no note, and noon of 15 March 2024. A
    // negative msecs means that default time, so a row cannot describe a file from before 1970.
    auto row = [&](const char *tag, const char *query, const char *name, bool expected,
                   const char *below = "", qint64 size = 100, qint64 msecs = -1, const char *note = "") {
        QTest::newRow(tag) << QString::fromUtf8(query) << QByteArray(name) << QByteArray(below) << size
                           << (msecs < 0 ? t : msecs) << QByteArray(note) << expected;
    };
    // Words in any order, every one must hold.
    row("any order", "invoice march", "March invoice.pdf", true);
    row("any order 2", "invoice march", "invoice 2024 march.pdf", true);
    row("one missing", "invoice march", "invoice april.pdf", false);
    row("empty", "", "anything", true);
    row("blanks only", " \t ", "anything", true);
    row("tab separates", "inv\tmar", "march invoice", true);
    row("a-z rule", "REPORT", "report.pdf", true);
    // The query is a small e with acute and the name has the capital one. They differ because
    // plain text ignores case for a to z only.
    row("accents keep case", "\xc3\xa9", "\xc3\x89.txt", false);
    // Quotes.
    row("quoted blank", "\"a b\"", "xa by", true);
    row("quoted blank missing", "\"a b\"", "ab", false);
    row("quoted star literal", "\"*\"", "a*b", true);
    row("quoted star no pattern", "\"*\"", "ab", false);
    row("quoted keyword is text", "\"ext:pdf\"", "ext:pdf notes", true);
    row("quoted keyword not ext", "\"ext:pdf\"", "a.pdf", false);
    row("quoted pipe", "\"a|b\"", "a|b", true);
    row("quoted pipe not or", "\"a|b\"", "a", false);
    row("quoted bang", "\"!draft\"", "!draft", true);
    row("quoted bang no not", "\"!draft\"", "final", false);
    // Not.
    row("not", "invoice !draft", "invoice final", true);
    row("not excludes", "invoice !draft", "invoice draft", false);
    row("not quoted", "!\"a b\"", "a b", false);
    row("not quoted holds", "!\"a b\"", "ab", true);
    row("not ext", "!ext:tmp", "x.tmp", false);
    row("not ext holds", "!ext:tmp", "x.txt", true);
    // The bang covers the whole term with its alternatives: "xbx" contains b, so not (a or b) is
    // false. Read as (not a) or b, it would be true.
    row("not alternatives", "!a|b", "xbx", false);
    row("not alternatives holds", "!a|b", "xyz", true);
    // With nothing after it to negate, a bang is searched for as an ordinary character.
    row("bang alone is text", "!", "wow!", true);
    row("bang alone missing", "!", "wow", false);
    // Or.
    row("or first", "jpg|png", "x.jpg", true);
    row("or second", "jpg|png", "x.png", true);
    row("or none", "jpg|png", "x.gif", false);
    row("or keywords", "ext:odt|ext:gz", "a.tar.gz", true);
    row("or keywords none", "ext:odt|ext:gz", "a.tar", false);
    row("empty alternatives", "|jpg||", "x.jpg", true);
    // Empty alternatives are dropped. If they counted as empty text, which holds for any name,
    // x.png would match here.
    row("empty alternatives none", "|jpg||", "x.png", false);
    // Patterns over the whole name.
    row("star ext", "*.pdf", "a.pdf", true);
    // A term with a star or question mark outside quotes must fit the name from start to end,
    // whereas plain text may stand anywhere in it.
    row("star ext whole name", "*.pdf", "a.pdf.txt", false);
    row("star case", "*.pdf", "A.PDF", true);
    row("question marks", "IMG_????.jpg", "img_0042.jpg", true);
    row("question marks too few", "IMG_????.jpg", "IMG_042.jpg", false);
    // The accented letter takes two bytes in UTF-8, yet one question mark covers it: patterns
    // count characters, not bytes.
    row("question mark one char utf8", "?.txt", "\xc3\xa9.txt", true);
    row("prefix", "IMG_*", "IMG_1.png", true);
    row("prefix not inside", "IMG_*", "old IMG_1.png", false);
    row("star empty run", "a*b", "ab", true);
    // ext:
    row("ext", "ext:pdf", "a.PDF", true);
    row("ext list", "ext:doc;pdf", "a.pdf", true);
    row("ext list none", "ext:doc;pdf", "a.txt", false);
    row("ext last dot", "ext:gz", "a.tar.gz", true);
    row("ext last dot only", "ext:tar", "a.tar.gz", false);
    // Empty items in a list are skipped, but ext: with no item at all asks for names without an
    // extension, as the next rows show.
    row("ext empty items", "ext:;pdf;", "a.pdf", true);
    row("ext alone no dot", "ext:", "README", true);
    // A dot at the very start does not begin an extension, so .bashrc counts as having none.
    row("ext alone leading dot", "ext:", ".bashrc", true);
    row("ext alone with ext", "ext:", "a.txt", false);
    row("leading dot no ext", "ext:bashrc", ".bashrc", false);
    row("keyword any case", "EXT:pdf", "a.pdf", true);
    // size:
    row("size exact", "size:100", "a", true, "", 100);
    row("size exact not", "size:100", "a", false, "", 101);
    // Units are powers of 1024 and the comparison is strict: 1k is 1024, so 1025 holds and 1024
    // does not.
    row("size greater", "size:>1k", "a", true, "", 1025);
    row("size greater edge", "size:>1k", "a", false, "", 1024);
    row("size at least", "size:>=1KB", "a", true, "", 1024);
    row("size less", "size:<1k", "a", true, "", 1023);
    row("size less edge", "size:<1k", "a", false, "", 1024);
    row("size at most", "size:<=1k", "a", true, "", 1024);
    row("size equals sign", "size:=2b", "a", true, "", 2);
    // 1.5 × 1048576 = 1572864 bytes.
    row("size decimals", "size:1.5mb", "a", true, "", 1572864);
    row("size decimals rounded", "size:0.5k", "a", true, "", 512);
    // 1.0001 × 1024 = 1024.1024, which is rounded to 1024 bytes before the exact comparison.
    row("size rounded to byte", "size:1.0001k", "a", true, "", 1024);
    row("size gb", "size:>=1G", "a", true, "", 1073741824);
    // Both ends of a range belong to it: 2m is 2097152 and 1k is 1024, and both sizes hold.
    row("size range", "size:1k..2m", "a", true, "", 2097152);
    row("size range low", "size:1k..2m", "a", true, "", 1024);
    row("size range out", "size:1k..2m", "a", false, "", 1023);
    // date:
    row("date year", "date:2024", "a", true, "", 0, at(2024, 1, 1, 0, 0));
    row("date year out", "date:2024", "a", false, "", 0, at(2023, 12, 31, 23, 59));
    // A date stands for its whole period, so "after 2023" begins at midnight on 1 January 2024 and
    // not just after the start of 2023.
    row("date after year", "date:>2023", "a", true, "", 0, at(2024, 1, 1, 0, 0));
    row("date after year out", "date:>2023", "a", false, "", 0, at(2023, 12, 31, 23, 59));
    // For the same reason "up to 2023" runs to the end of that year, and its last minute still
    // holds.
    row("date up to year", "date:<=2023", "a", true, "", 0, at(2023, 12, 31, 23, 59));
    row("date before year", "date:<2024", "a", false, "", 0, at(2024, 1, 1, 0, 0));
    row("date from year", "date:>=2024", "a", true, "", 0, at(2024, 1, 1, 0, 0));
    row("date month", "date:2024-02", "a", true, "", 0, at(2024, 2, 29));
    row("date month out", "date:2024-02", "a", false, "", 0, at(2024, 3, 1, 0, 0));
    row("date day", "date:2024-02-29", "a", true, "", 0, at(2024, 2, 29, 23, 59));
    // The end of the range is the whole of January 2024, so the 31st at 23:00 is inside and
    // midnight of 1 February is outside.
    row("date range", "date:2023..2024-01", "a", true, "", 0, at(2024, 1, 31, 23, 0));
    row("date range out", "date:2023..2024-01", "a", false, "", 0, at(2024, 2, 1, 0, 0));
    row("today", "date:today", "a", true, "", 0, at(2024, 3, 15, 0, 1));
    row("today out", "date:today", "a", false, "", 0, at(2024, 3, 14, 23, 59));
    row("yesterday", "date:yesterday", "a", true, "", 0, at(2024, 3, 14));
    row("thisweek monday", "date:thisweek", "a", true, "", 0, at(2024, 3, 11, 0, 0));
    row("thisweek sunday before", "date:thisweek", "a", false, "", 0, at(2024, 3, 10, 23, 59));
    // The week of kNow starts on Monday the 11th, so last week runs from the 4th up to, but not
    // including, the 11th.
    row("lastweek", "date:lastweek", "a", true, "", 0, at(2024, 3, 4, 0, 0));
    row("lastweek out", "date:lastweek", "a", false, "", 0, at(2024, 3, 11, 0, 0));
    row("thismonth", "date:thismonth", "a", true, "", 0, at(2024, 3, 1, 0, 0));
    row("lastmonth", "date:lastmonth", "a", true, "", 0, at(2024, 2, 1, 0, 0));
    row("lastmonth out", "date:lastmonth", "a", false, "", 0, at(2024, 3, 1, 0, 0));
    // The period is the full calendar year and is not cut off at kNow: 31 December lies more than
    // nine months ahead and still holds.
    row("thisyear", "date:thisyear", "a", true, "", 0, at(2024, 12, 31));
    row("lastyear", "date:lastyear", "a", true, "", 0, at(2023, 6, 1));
    row("lastyear out", "date:lastyear", "a", false, "", 0, at(2024, 1, 1, 0, 0));
    // path:
    row("path", "path:2024/inv", "invoice.pdf", true, "docs/2024/");
    row("path case", "path:DOCS/2024", "x", true, "docs/2024/");
    row("path missing", "path:2023/inv", "invoice.pdf", false, "docs/2024/");
    row("path top folder", "path:inv", "invoice.pdf", true, "");
    row("path quoted blank", "path:\"My Docs/x\"", "x.txt", true, "My Docs/");
    row("path pattern crosses slashes", "path:docs*inv*", "invoice.pdf", true, "docs/2024/");
    // A path pattern must fit the whole joined path. This one starts with docs/, so 2024* fails
    // although 2024 occurs inside.
    row("path pattern whole", "path:2024*", "invoice.pdf", false, "docs/2024/");
    row("path question slash", "path:a?b", "b", true, "a/");
    // regex:
    row("regex", "regex:^img_\\d+", "IMG_42.jpg", true);
    row("regex not anchored", "regex:\\d\\d", "a42b", true);
    row("regex none", "regex:^img_\\d+", "old IMG_42.jpg", false);
    row("regex quoted pipe", "regex:\"a|b\"", "xb", true);
    row("regex unicode fold", "regex:\xc3\xa9", "\xc3\x89t\xc3\xa9", true);
    // Plain text with a colon that is no keyword.
    row("colon word", "colon:name", "a colon:name b", true);
    row("colon word missing", "colon:name", "colon", false);
    // With Notes on a plain term may hold by the note.
    row("note holds", "invoice shelf", "invoice.pdf", true, "", 0, -1, "top shelf");
    row("note does not hold", "invoice shelf", "invoice.pdf", false, "", 0, -1, "drawer");
    // Together.
    row("together", "inv ext:pdf size:>50 date:2024 !draft", "Invoice.pdf", true, "", 100);
    row("together size fails", "inv ext:pdf size:>500 date:2024", "Invoice.pdf", false, "", 100);
}

void TestWordsQuery::holds()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, below);
    QFETCH(qint64, size);
    QFETCH(qint64, msecs);
    QFETCH(QByteArray, note);
    QFETCH(bool, expected);
    const WordsQuery::Parsed parsed = WordsQuery::parse(query, kNow);
    // Shows the parser's message if a row's query is refused, and returns before the missing query
    // would be used below.
    QVERIFY2(parsed.query, qPrintable(parsed.error));
    File file(name, below, size, msecs, note);
    QCOMPARE(parsed.query->holds(file), expected);
}

// Rows with queries that must be refused. The message is compared word for word, so rewording one
// in the parser means changing it here.
void TestWordsQuery::errors_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("message");
    const QString size = QStringLiteral("size: expects a size such as size:>10mb");
    const QString date =
        QStringLiteral("date: expects a date such as date:2024-03, date:>=lastweek or date:2023..2024");
    QTest::newRow("size unit") << "size:10xb" << size;
    QTest::newRow("size no number") << "size:>mb" << size;
    QTest::newRow("size empty") << "size:" << size;
    QTest::newRow("size half range") << "size:1k.." << size;
    // A comparison sign and a range cannot be combined.
    QTest::newRow("size op and range") << "size:>1..2" << size;
    QTest::newRow("date month 13") << "date:2024-13" << date;
    QTest::newRow("date day 30 february") << "date:2024-02-30" << date;
    QTest::newRow("date word") << "date:someday" << date;
    QTest::newRow("date empty") << "date:" << date;
    QTest::newRow("date short year") << "date:24" << date;
    QTest::newRow("path empty") << "path:"
                                << QStringLiteral("path: expects a part of a path such as path:2024/inv");
    QTest::newRow("regex empty") << "regex:"
                                 << QStringLiteral("regex: expects a pattern such as regex:^img_[0-9]+");
    QTest::newRow("regex invalid") << "regex:("
                                   << QStringLiteral("regex: missing closing parenthesis at position 1");
    QTest::newRow("unclosed quote") << "a \"b c" << QStringLiteral("A quote is not closed");
    // One bad term refuses the whole query, also behind a bang or, in the next row, beside a valid
    // alternative.
    QTest::newRow("error inside not") << "!size:x" << size;
    QTest::newRow("error inside or") << "a|date:2024-00" << date;
}

void TestWordsQuery::errors()
{
    QFETCH(QString, query);
    QFETCH(QString, message);
    const WordsQuery::Parsed parsed = WordsQuery::parse(query, kNow);
    QVERIFY(!parsed.query);
    QCOMPARE(parsed.error, message);
}

// Expected hints per query, in upper case: the text if the query is no more than one plain term,
// one piece of text to look for in names, and the plain terms to show in bold.
void TestWordsQuery::plainOnly_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QStringList>("bold");
    // An empty query counts as a single plain text, which is empty, and not as having none.
    QTest::newRow("none") << "" << true << ""
                          << "" << QStringList();
    QTest::newRow("one") << "march" << true << "MARCH"
                         << "MARCH" << QStringList{"MARCH"};
    QTest::newRow("quoted blanks") << "\"ali \"" << true << "ALI "
                                   << "ALI " << QStringList{"ALI "};
    QTest::newRow("two") << "invoice march" << false << ""
                         << "INVOICE" << QStringList{"INVOICE", "MARCH"};
    // A negated term gives neither needle nor bold text, since a matching name does not contain
    // it.
    QTest::newRow("not no bold no needle") << "!draft x" << false << ""
                                           << "X" << QStringList{"X"};
    // Either alternative may be the one that matches, so neither can be the needle, but both are
    // shown in bold.
    QTest::newRow("or bold no needle") << "jpg|png" << false << ""
                                       << "" << QStringList{"JPG", "PNG"};
    QTest::newRow("ext") << "ext:pdf" << false << ""
                         << ".PDF" << QStringList();
    QTest::newRow("ext list no needle") << "ext:pdf;odt" << false << ""
                                        << "" << QStringList();
    // The needle is the longest run between wildcards: .JPEG has 5 characters, IMG_ only 4.
    QTest::newRow("pattern run") << "img_*.jpeg" << false << ""
                                 << ".JPEG" << QStringList();
    // The quoted star is an ordinary character and joins its neighbours into the run A*B. Only the
    // last star is a wildcard.
    QTest::newRow("quoted star in pattern") << "a\"*\"b*" << false << ""
                                            << "A*B" << QStringList();
    QTest::newRow("plain longer than ext") << "invoice ext:pdf" << false << ""
                                           << "INVOICE" << QStringList{"INVOICE"};
    QTest::newRow("size no needle") << "size:>1k" << false << ""
                                    << "" << QStringList();
}

void TestWordsQuery::plainOnly()
{
    QFETCH(QString, query);
    QFETCH(bool, single);
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(QStringList, bold);
    const WordsQuery::Parsed parsed = WordsQuery::parse(query, kNow);
    QVERIFY(parsed.query);
    QCOMPARE(parsed.query->singlePlainText().has_value(), single);
    // There is a text to compare only when the query is a single one; otherwise the optional is
    // empty.
    if (single)
        QCOMPARE(*parsed.query->singlePlainText(), text);
    QCOMPARE(QString::fromUtf8(parsed.query->nameNeedle()), needle);
    QCOMPARE(parsed.query->plainTerms(), bold);
}

void TestWordsQuery::sizeIsReadOnlyWhenAsked()
{
    // The name terms come first: a file whose name fails them is never looked at.
    const WordsQuery::Parsed parsed = WordsQuery::parse(QStringLiteral("size:>1 inv"), kNow);
    QVERIFY(parsed.query);
    QVERIFY(parsed.query->needsSize());
    File other("other.txt", "", 5, 0, "");
    QVERIFY(!parsed.query->holds(other));
    QCOMPARE(other.sizeReads, 0);
    File hit("inv.txt", "", 5, 0, "");
    QVERIFY(parsed.query->holds(hit));
    // Exactly one read: the name holds, so the size is needed, and 5 > 1 is decided from a single
    // call.
    QCOMPARE(hit.sizeReads, 1);
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWordsQuery)
#include "tst_wordsquery.moc"
