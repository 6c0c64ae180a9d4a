/*
 * Checks how a list of search hits becomes table cells, sorted rows and columns that can be
 * switched on and off. Cell texts are first tested through free functions that build mark-up, a
 * type or a date from plain input. The model tests then load hits with setHits, sort them through
 * headerClicked or sort, and read the rows back as strings. Two numberings run side by side: a hit
 * keeps its index from the loaded list, while its row changes with the sort. Models are local to
 * their test; the default locale, which two tests replace, is restored when they end.
 */
#include "base/FileSystemName.h"
#include "base/TextHelpers.h"
#include "search/HitCells.h"
#include "search/HitOrder.h"
#include "search/SearchArchiveIndex.h"
#include "search/THitListModel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFont>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills a table,
// and the slot of the same name without that ending then runs once for each row of it, fetching
// the columns by name.
class TestHitListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameCell_data();
    void nameCell();
    void rawBytesKeepRowsApart();
    void archiveExcerptCell();
    void typeCell_data();
    void typeCell();
    void archiveExcerpt_data();
    void archiveExcerpt();
    void dateText();
    void newestFirstAfterLoad();
    void datesCompareAsDates();
    void threeStateHeader();
    void directionCarriesToNextSearch();
    void orderMadeBesideTheWalkIsTaken();
    void sortKeepsPersistentRows();
    void dataMarks();
    void headers();
    void removedRowStaysRemovedAfterSort();
    void pathsAndHitIndexes();
    void nameSortFollowsLanguage_data();
    void nameSortFollowsLanguage();
    void renamedHitSortsByNewName();
    void folderColumn();
    void locationAndNoteColumns();
    void noteCellMarksMatches_data();
    void noteCellMarksMatches();
    void locationSortFollowsColumns();
};

namespace
{

// The folder is fixed at "/data/". pathsAndHitIndexes relies on it when it expects "/data/a
// newest", and the tests that set "/data" as the folder root need it to lie at or under that root.
tfileinfotype makeHit(const QString &name, const QDateTime &when, bool data = false, bool image = false)
{
    tfileinfotype hit = MakeHit(QStringLiteral("/data/"), name, when);
    hit.hasdata = data;
    hit.hasimage = image;
    return hit;
}

// Noon in local time, so the moment lies twelve hours from either neighbouring day and a smaller
// shift between time zones leaves the calendar day unchanged.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0));
}

// Reads one column from the top row down, so the result shows the sort as well as the texts. The
// default role gives the text without mark-up. A cell with no value turns into an empty string, so
// the two look alike here.
QStringList column(const THitListModel &model, int col, int role = THitListModel::PlainTextRole)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells.append(model.index(row, col).data(role).toString());
    return cells;
}

// The list order (b, a, c) differs from both sorted orders, so a test can tell an unsorted grid
// from a sorted one. Hit 0 is "b middle", hit 1 "a newest" and hit 2 "c oldest". Newest first
// therefore means hits 1, 0, 2, which is also the names from a to c.
fileinfolist threeHits()
{
    return {makeHit(QStringLiteral("b middle"), day(2020, 1, 2)),
            makeHit(QStringLiteral("a newest"), day(2021, 5, 6)),
            makeHit(QStringLiteral("c oldest"), day(2019, 12, 31))};
}

} // namespace

// The expected cells combine two changes to a name: a first letter from a to z becomes a capital,
// and matches are put in bold. With a search text the result is wrapped in html tags.
void TestHitListModel::nameCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cell");
    QTest::newRow("pp") << "pp"
                        << "apple.txt"
                        << "<html>A<b>pp</b>le.txt</html>";
    QTest::newRow("every occurrence") << "a"
                                      << "banana"
                                      << "<html>B<b>a</b>n<b>a</b>n<b>a</b></html>";
    // Matches are taken from the left and share no characters: in "aaaaa" they cover positions 0-1
    // and 2-3, and the last "a" stays plain. The capital first letter is made inside the bold part
    // too.
    QTest::newRow("no overlap") << "aa"
                                << "aaaaa"
                                << "<html><b>Aa</b><b>aa</b>a</html>";
    // Without a search text the cell is plain text with no html tags at all, and the capital first
    // letter is still made.
    QTest::newRow("empty text, no mark-up") << ""
                                            << "ebay invoice.pdf"
                                            << "Ebay invoice.pdf";
    QTest::newRow("digit first") << ""
                                 << "1st.txt"
                                 << "1st.txt";
    // The accented first letter keeps its case, so the capital is given to ASCII letters and not
    // to this one.
    QTest::newRow("accented first") << "é"
                                    << "éclair é"
                                    << "<html><b>é</b>clair <b>é</b></html>";
    // The question mark stands for exactly one character here: "a?c" covers "abc" at positions 1
    // to 3, and the "b" it stood for is bold as well.
    QTest::newRow("question mark matches any") << "a?c"
                                               << "xabcx"
                                               << "<html>X<b>abc</b>x</html>";
    // The blank is part of the search text, so it is matched and set in bold. Trimming the text
    // beforehand would change this cell.
    QTest::newRow("trailing blank") << "ali "
                                    << "Bali trip.jpg"
                                    << "<html>B<b>ali </b>trip.jpg</html>";
    // The "<b>" of the name is copied unescaped, and the second "<b>" is the mark put before the
    // match. As the name starts with "<", there is no first letter to capitalise and "x" stays
    // small.
    QTest::newRow("name with tags stays text") << "x"
                                               << "<b>x"
                                               << "<html><b><b>x</b></html>";
    // Bytes that are not text show as "\xNN"; in mark-up, in a colour of their own.
    QTest::newRow("byte not text") << "" << FsDecode("caf\xe9.txt") << "Caf\\xE9.txt";
    // The byte E8 is spelled out in its own font colour. The real backslash in "a\b" is doubled,
    // so it can't be mistaken for the start of a spelled-out byte.
    QTest::newRow("byte not text beside a hit") << "caf" << FsDecode("caf\xe8 a\\b")
                                                << "<html><b>Caf</b><font color=\"clmaroon\">\\xE8</font> "
                                                   "a\\\\b</html>";
}

void TestHitListModel::nameCell()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, cell);
    // The search text is upper-cased before it is handed over, as BuildNameCells gets it in that
    // form throughout these tests. The default context stands for a search with no archive excerpt
    // to show.
    QCOMPARE(BuildNameCells(name, AsciiUpper(text), ArchiveNameContext()), cell);
}

void TestHitListModel::rawBytesKeepRowsApart()
{
    // Two names that differ only in bytes that are not text look different and say why.
    fileinfolist hits{makeHit(QStringLiteral("caf\uFFFD.txt"), day(2020, 1, 2)),
                      makeHit(QStringLiteral("caf\uFFFD.txt"), day(2020, 1, 3))};
    // setName takes the bytes of the name. Until here both hits have the same text with a
    // replacement character, and these bytes are what makes them differ.
    hits[0].setName("caf\xe9.txt");
    hits[1].setName("caf\xe8.txt");
    THitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setHits(std::move(hits), QString(), ArchiveNameContext());
    QStringList shown = column(model, THitListModel::FilenameColumn);
    // Sorting the texts keeps this check independent of the row order, as the test is about how
    // the names look.
    shown.sort();
    QCOMPARE(shown, (QStringList{QStringLiteral("Caf\\xE8.txt"), QStringLiteral("Caf\\xE9.txt")}));
    const auto runs = model.index(0, THitListModel::FilenameColumn)
                          .data(THitListModel::NameRunsRole)
                          .value<QList<MarkupRun>>();
    // Row 0 is the later hit, with byte E8. Its name falls into three runs: the text before the
    // byte, the byte spelled out, and the text after it. The middle one alone is flagged raw,
    // which lets it be drawn in another colour.
    QCOMPARE(runs.size(), 3);
    QVERIFY(runs.at(1).raw && !runs.at(0).raw && !runs.at(2).raw);
    // The hint spells the name without the capital first letter of the cell and adds a
    // percent-encoded form. For a name that is proper UTF-8, accents included, it is empty.
    QCOMPARE(RawNameHint(FsDecode("caf\xe9.txt")),
             QStringLiteral(
                 "caf\\xE9.txt\n\\xNN stands for a byte of the name that is not UTF-8 text (caf%E9.txt)"));
    QVERIFY(RawNameHint(QStringLiteral("caf\u00e9.txt")).isEmpty());
}

void TestHitListModel::archiveExcerptCell()
{
    // Names are drawn from runs, so mark-up characters in a name stay text.
    QCOMPARE(NameCellRuns(QStringLiteral("<b>x"), QStringLiteral("X"), ArchiveNameContext()),
             (QList<MarkupRun>{{QStringLiteral("<b>"), false, false}, {QStringLiteral("x"), true, false}}));
    // The excerpt is added after the name in square brackets and in green. The search text is
    // marked inside it even though the file name itself has no match.
    ArchiveNameContext archive{true, true, QStringLiteral("...old shoe box...")};
    QCOMPARE(BuildNameCells(QStringLiteral("Ebay archive 2010-2018.pdf"), QStringLiteral("SHOE"), archive),
             QStringLiteral("<html>Ebay archive 2010-2018.pdf <font color=\"clgreen\">[...old <b>shoe</b> "
                            "box...]</font></html>"));
    const QList<MarkupRun> runs =
        NameCellRuns(QStringLiteral("Ebay archive 2010-2018.pdf"), QStringLiteral("SHOE"), archive);
    // The second value of a run tells whether it is a match, the third whether it belongs to the
    // archive excerpt. The closing bracket is part of the last run and not a run of its own.
    QCOMPARE(runs.last(), (MarkupRun{QStringLiteral(" box...]"), false, true}));
    // With this flag off the excerpt is left out although its text is still set. The html tags
    // remain without any bold part, so they depend on there being a search text and not on a
    // match.
    archive.searchingEbayArchive = false;
    QCOMPARE(BuildNameCells(QStringLiteral("Ebay archive 2010-2018.pdf"), QStringLiteral("SHOE"), archive),
             QStringLiteral("<html>Ebay archive 2010-2018.pdf</html>"));
}

// The rows fix what may stand beside a keyword. "ebay" is refused after a letter or a digit but
// accepted after a dash or blank, and plain "ali" also needs a blank behind it.
void TestHitListModel::typeCell_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    // This name holds both "[Info]" and "Ebay", so the row fixes which is looked at first.
    QTest::newRow("info wins") << "[Info] Ebay receipt.pdf"
                               << "-Info-";
    QTest::newRow("info any case") << "x [info].txt"
                                   << "-Info-";
    QTest::newRow("ebay") << "my eBay thing"
                          << "Ebay";
    QTest::newRow("ebay inside a word") << "webay.txt"
                                        << "";
    QTest::newRow("ebay after a digit") << "2ebay.txt"
                                        << "";
    QTest::newRow("ebay after a dash") << "order-ebay.txt"
                                       << "Ebay";
    QTest::newRow("ali with blank") << "Ali Baba lamp.jpg"
                                    << "Ali";
    QTest::newRow("ali inside a word") << "Bali beach.jpg"
                                       << "";
    // Here "ali" is followed by the blank it needs, but the letter "n" before it makes it the end
    // of a word.
    QTest::newRow("ali ending a word") << "Denali trip.jpg"
                                       << "";
    QTest::newRow("ali without blank") << "Ali.jpg"
                                       << "";
    // "AliExpress" counts without a blank behind it, unlike "Ali" alone in the row before.
    QTest::newRow("aliexpress") << "AliExpress.txt"
                                << "Ali";
    QTest::newRow("aliexpress after a blank") << "bought on AliExpress.pdf"
                                              << "Ali";
    QTest::newRow("aliexpress after a letter") << "pcaliexpress.txt"
                                               << "";
    // The accented letter counts as a letter before the keyword. A check for a to z alone would
    // take this name for a word start and give "Ali".
    QTest::newRow("aliexpress after an accented letter") << "éaliexpress.txt"
                                                         << "";
    QTest::newRow("amazon") << "amazon.txt"
                            << "Amazon";
    QTest::newRow("amazon inside a word") << "myamazonia.txt"
                                          << "";
    QTest::newRow("none") << "plain.txt"
                          << "";
}

void TestHitListModel::typeCell()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QCOMPARE(TypeCellOf(name), type);
}

// p is the place of the match in the line. The excerpt shows a window of up to 60 characters
// around it, with dots on the sides where the window is cut.
void TestHitListModel::archiveExcerpt_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("p");
    QTest::addColumn<QString>("excerpt");
    const QString long120 = QString(120, QLatin1Char('a'));
    // Each position holds its own last digit, so a window that starts one character off gives a
    // different text. A line of equal letters would hide that.
    QString numbered;
    for (int i = 0; i < 120; ++i)
        numbered += QChar(u'0' + i % 10);
    // A line of 69 characters comes back complete and without dots, although it is longer than the
    // 60 characters of a window.
    QTest::newRow("short line whole") << QString(69, QLatin1Char('s')) << 60 << QString(69, QLatin1Char('s'));
    // A match at 10 is close enough to the front for the window to begin at position 0, so dots
    // follow the text but none come before it.
    QTest::newRow("match near start")
        << long120 << 10 << QString(60, QLatin1Char('a')) + QStringLiteral("...");
    // The window begins 11 before the match: 50 - 11 = 39, and it holds positions 39 to 98.
    QTest::newRow("match at 50") << numbered << 50
                                 << QStringLiteral("...") + numbered.mid(39, 60) + QStringLiteral("...");
    // The window begins at 100 - 11 = 89 and the line ends after 31 more characters. The dots at
    // the end are added all the same.
    QTest::newRow("line ends sooner")
        << numbered << 100 << QStringLiteral("...") + numbered.mid(89) + QStringLiteral("...");
}

void TestHitListModel::archiveExcerpt()
{
    QFETCH(QString, line);
    QFETCH(int, p);
    QFETCH(QString, excerpt);
    QCOMPARE(ArchiveExcerpt(line, p), excerpt);
}

// The times are made in local time and handed over as UTC, so the formatter has to convert back
// before it decides what to show. A fixed C locale keeps the date text the same on machines with
// other settings.
void TestHitListModel::dateText()
{
    const QLocale c = QLocale::c();
    const QDateTime midnight(QDate(2020, 3, 4), QTime(0, 0));
    // Exactly midnight in local time shows the date alone. Judged in UTC, the same moment would
    // show a time wherever local time differs from UTC.
    QCOMPARE(FormatHitDateTime(midnight.toUTC(), c), c.toString(QDate(2020, 3, 4), QLocale::ShortFormat));
    const QString withTime = FormatHitDateTime(QDateTime(QDate(2020, 3, 4), QTime(13, 5, 9)).toUTC(), c);
    QVERIFY2(withTime.startsWith(c.toString(QDate(2020, 3, 4), QLocale::ShortFormat) + QLatin1Char(' ')),
             qPrintable(withTime));
    // The seconds have to be there, which the short time format of a locale may leave out.
    QVERIFY2(withTime.contains(QLatin1String("13:05:09")), qPrintable(withTime));
    // An invalid time gives an empty text.
    QVERIFY(FormatHitDateTime(QDateTime()).isEmpty());
}

void TestHitListModel::newestFirstAfterLoad()
{
    THitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setHits(threeHits(), QString(), ArchiveNameContext());
    // The rows are in order as soon as setHits returns, and the load costs a view a single reset.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(column(model, 1), (QStringList{"A newest", "B middle", "C oldest"}));
    // A new model sorts by column 2, the date, in descending order before any header is clicked.
    QCOMPARE(model.sortColumn(), 2);
    QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
}

void TestHitListModel::datesCompareAsDates()
{
    THitListModel model;
    // As text "10/..." would sort before "9/..."; as dates October comes last.
    model.setHits({makeHit(QStringLiteral("sep"), day(2020, 9, 1)),
                   makeHit(QStringLiteral("oct"), day(2020, 10, 1)),
                   makeHit(QStringLiteral("jan"), day(2021, 1, 1))},
                  QString(), ArchiveNameContext());
    QCOMPARE(column(model, 1), (QStringList{"Jan", "Oct", "Sep"}));
}

void TestHitListModel::threeStateHeader()
{
    THitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy indicator(&model, &THitListModel::sortIndicatorChanged);
    model.setHits(threeHits(), QString(), ArchiveNameContext());
    // The direction belongs to the model and not to a column. The load left it descending, so the
    // first click on the name column gives names from c to a, the second turns it round, and the
    // third ends the sort.
    model.headerClicked(1);
    QCOMPARE(column(model, 1), (QStringList{"C oldest", "B middle", "A newest"}));
    model.headerClicked(1);
    QCOMPARE(column(model, 1), (QStringList{"A newest", "B middle", "C oldest"}));
    model.headerClicked(1);
    // After the third click the rows are in list order, hits 0, 1, 2, and the sort column is -1.
    // The signal carries the same -1, so a header can take its arrow away.
    QCOMPARE(column(model, 1), (QStringList{"B middle", "A newest", "C oldest"}));
    QCOMPARE(model.sortColumn(), -1);
    QCOMPARE(indicator.last().at(0).toInt(), -1);
    // The direction set by the clicks stays; the date column, sorted after
    // the search, reverses on its first click.
    model.sortAfterSearch();
    QCOMPARE(column(model, 1), (QStringList{"C oldest", "B middle", "A newest"}));
    model.headerClicked(2);
    QCOMPARE(column(model, 1), (QStringList{"A newest", "B middle", "C oldest"}));
    QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(indicator.last().at(0).toInt(), 2);
}

// One click on the date column reverses it at once, since the load had already sorted by that
// column. The second setHits on the same model keeps the ascending direction instead of going back
// to newest first.
void TestHitListModel::directionCarriesToNextSearch()
{
    THitListModel model;
    model.setHits(threeHits(), QString(), ArchiveNameContext());
    model.headerClicked(2); // now ascending
    model.setHits(threeHits(), QString(), ArchiveNameContext());
    QCOMPARE(column(model, 1), (QStringList{"C oldest", "B middle", "A newest"}));
}

void TestHitListModel::orderMadeBesideTheWalkIsTaken()
{
    // The searcher's newest-first order is taken as it comes while the grid shows newest first...
    THitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setHits(threeHits(), QString(), ArchiveNameContext(), RowsByDate(threeHits(), true));
    QCOMPARE(column(model, 1), (QStringList{"A newest", "B middle", "C oldest"}));
    // The order is a list of hit indexes, one for each row. This one is wrong on purpose, as the
    // true order is 1, 0, 2. Seeing hits 2, 0, 1 in the rows proves that the model did not sort
    // again.
    model.setHits(threeHits(), QString(), ArchiveNameContext(), {2, 0, 1});
    QCOMPARE(column(model, 1), (QStringList{"C oldest", "B middle", "A newest"}));
    // ...and left aside when the grid shows oldest first, or when it does not fit the hits.
    model.headerClicked(2);
    model.setHits(threeHits(), QString(), ArchiveNameContext(), RowsByDate(threeHits(), true));
    QCOMPARE(column(model, 1), (QStringList{"C oldest", "B middle", "A newest"}));
    // Back to newest first, so that the next list is turned down for its length and not for the
    // direction: it has two entries for three hits, and the model then sorts by itself.
    model.headerClicked(2);
    model.setHits(threeHits(), QString(), ArchiveNameContext(), {0, 1});
    QCOMPARE(column(model, 1), (QStringList{"A newest", "B middle", "C oldest"}));
}

// Selections and the current cell of a Qt view rest on persistent indexes. A sort has to move
// these along with their hits, or a selection would end up on another hit. Here hit 1 goes from
// row 0 to row 2.
void TestHitListModel::sortKeepsPersistentRows()
{
    THitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setHits(threeHits(), QString(), ArchiveNameContext());
    const QPersistentModelIndex newest = model.index(0, 1);
    QCOMPARE(newest.data(THitListModel::HitIndexRole).toInt(), 1);
    model.headerClicked(2);
    QCOMPARE(newest.row(), 2);
    QCOMPARE(newest.data(THitListModel::HitIndexRole).toInt(), 1);
}

void TestHitListModel::dataMarks()
{
    THitListModel model;
    // The dates fall from one hit to the next, so newest first keeps the list order and row
    // numbers equal hit indexes until the click below.
    model.setHits({makeHit(QStringLiteral("none"), day(2020, 1, 3)),
                   makeHit(QStringLiteral("data"), day(2020, 1, 2), true),
                   makeHit(QStringLiteral("image"), day(2020, 1, 1), true, true)},
                  QString(), ArchiveNameContext());
    QCOMPARE(column(model, 3, Qt::DisplayRole), (QStringList{"", "*", "**"}));
    // One star leaves the colour unset, so the view uses its own. The green is given for two
    // stars, the hit that has an image.
    QVERIFY(!model.index(1, 3).data(Qt::ForegroundRole).isValid());
    QCOMPARE(model.index(2, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0x80, 0x00));
    QCOMPARE(model.index(2, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // The first click sorts in the current, descending direction, which puts two stars before one
    // and one before none.
    model.headerClicked(3);
    QCOMPARE(column(model, 3, Qt::DisplayRole), (QStringList{"**", "*", ""}));
}

void TestHitListModel::headers()
{
    THitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto header = [&](int section) { return model.headerData(section, Qt::Horizontal).toString(); };
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(QStringList({header(0), header(1), header(2), header(3)}),
             (QStringList{"Type", "Filename", "Created", "Data"}));
    QVERIFY(model.headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(model.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!model.headerData(2, Qt::Horizontal, Qt::FontRole).isValid());
    // A view learns of a new header text through this signal, so the change of wording has to send
    // it, and once is enough.
    QSignalSpy changed(&model, &QAbstractItemModel::headerDataChanged);
    model.SetTimeColumnHeader(false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(header(2), QStringLiteral("Last Modified"));
    // Hits are loaded first, so the column is removed and brought back while rows exist, under the
    // eyes of the model tester.
    model.setHits(threeHits(), QString(), ArchiveNameContext());
    model.setEnableData(false);
    QCOMPARE(model.columnCount(), 3);
    model.setEnableData(true);
    QCOMPARE(model.columnCount(), 4);
}

void TestHitListModel::removedRowStaysRemovedAfterSort()
{
    THitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setHits(threeHits(), QString(), ArchiveNameContext());
    // The argument is an index into the hits and not a row: hit 0 is "b middle", shown in row 1,
    // and that is the one that goes. hitCount stays 3, so the indexes of the other hits remain
    // valid.
    model.removeHitRow(0);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.hitCount(), 3);
    // Three clicks pass through descending, ascending and list order. Each of these orders the
    // rows afresh, and a removed hit must not come back with any of them.
    model.headerClicked(1);
    model.headerClicked(1);
    model.headerClicked(1);
    QCOMPARE(column(model, 1), (QStringList{"A newest", "C oldest"}));
    QCOMPARE(model.rowOfHit(0), -1);
}

void TestHitListModel::pathsAndHitIndexes()
{
    THitListModel model;
    model.setHits(threeHits(), QStringLiteral("NEW"), ArchiveNameContext());
    // The argument is a row: row 0 shows hit 1, "a newest". Rows outside the list, here 3 and -1,
    // give an empty path.
    QCOMPARE(model.GetHitPath(0), QStringLiteral("/data/a newest"));
    QCOMPARE(model.GetHitPath(3), QString());
    QCOMPARE(model.GetHitPath(-1), QString());
    // These two calls are each other's inverse: row 0 holds hit 1, and hit 1 is in row 0. A hit
    // that has been removed gives row -1 instead.
    QCOMPARE(model.hitIndexOfRow(0), 1);
    QCOMPARE(model.rowOfHit(1), 0);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("<html>A <b>new</b>est</html>"));
    QCOMPARE(model.index(0, 1).data(THitListModel::PlainTextRole).toString(), QStringLiteral("A newest"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // renameHit takes a hit index, so 1 changes the cell in row 0. One dataChanged goes out for
    // the whole rename.
    model.renameHit(1, "renamed");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.index(0, 1).data(THitListModel::PlainTextRole).toString(), QStringLiteral("Renamed"));
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.GetHitPath(0), QString());
}

namespace
{

// Takes the names from the hits and not from the cells. A cell capitalises the first letter, so
// "b" and "B" would look the same there and the order of equal names could not be checked.
QStringList namesInRowOrder(const THitListModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.hit(model.hitIndexOfRow(row))->filename());
    return names;
}

// The hits share one date, so the sort by date made on loading finds them equal and the name sort
// alone decides the order.
fileinfolist hitsNamed(const QStringList &names)
{
    fileinfolist hits;
    for (const QString &name : names)
        hits.push_back(makeHit(name, day(2020, 1, 1)));
    return hits;
}

} // namespace

void TestHitListModel::nameSortFollowsLanguage_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("ascending");
    QTest::newRow("numbers by value") << QStringList{"file 10", "file 9", "file 100", "file 1"}
                                      << QStringList{"file 1", "file 9", "file 10", "file 100"};
    QTest::newRow("numbers inside names") << QStringList{"IMG_120.jpg", "IMG_20.jpg", "IMG_3.jpg"}
                                          << QStringList{"IMG_3.jpg", "IMG_20.jpg", "IMG_120.jpg"};
    // The accent counts after the letters: "éclair" follows "eclair" but comes before "eclairs",
    // which is longer. Compared by character code it would land behind "zebra".
    QTest::newRow("accents beside their letters")
        << QStringList{"zebra", "\u00e9clair", "eclairs", "apple", "eclair", "fig"}
        << QStringList{"apple", "eclair", "\u00e9clair", "eclairs", "fig", "zebra"};
    // Names that differ in case alone count as equal here, so "b" stays before "B" and "a" before
    // "A", as they are listed.
    QTest::newRow("capitals beside small letters, list order for equals")
        << QStringList{"b", "B", "a", "A"} << QStringList{"a", "A", "b", "B"};
    QTest::newRow("digits before letters")
        << QStringList{"b", "10", "a", "2"} << QStringList{"2", "10", "a", "b"};
    QTest::newRow("empty list") << QStringList() << QStringList();
}

void TestHitListModel::nameSortFollowsLanguage()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, ascending);
    THitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setHits(hitsNamed(listed), QString(), ArchiveNameContext());
    model.sort(THitListModel::FilenameColumn, Qt::AscendingOrder);
    QCOMPARE(namesInRowOrder(model), ascending);
    // Descending is the reverse, except that equal names keep list order.
    model.sort(THitListModel::FilenameColumn, Qt::DescendingOrder);
    QStringList descending = namesInRowOrder(model);
    QCOMPARE(descending.size(), ascending.size());
    // The list that contains "A" is the one with equal names. Its descending order is b, B, a, A,
    // whereas the ascending order read backwards would give B, b, A, a.
    if (listed.contains(QStringLiteral("A")))
        QCOMPARE(descending, (QStringList{"b", "B", "a", "A"}));
    else
        QCOMPARE(descending, QStringList(ascending.rbegin(), ascending.rend()));
}

void TestHitListModel::renamedHitSortsByNewName()
{
    THitListModel model;
    model.setHits(hitsNamed({"file 2", "file 10", "file 3"}), QString(), ArchiveNameContext());
    model.sort(THitListModel::FilenameColumn, Qt::AscendingOrder);
    QCOMPARE(namesInRowOrder(model), (QStringList{"file 2", "file 3", "file 10"}));
    // The renamed hit goes from "file 2", the first, to "file 11", the last. Sorting again by the
    // same column and direction must do the work anew, with the new name in place of anything kept
    // from the first sort.
    model.renameHit(0, "file 11");
    model.sort(THitListModel::FilenameColumn, Qt::AscendingOrder);
    QCOMPARE(namesInRowOrder(model), (QStringList{"file 3", "file 10", "file 11"}));
}

void TestHitListModel::folderColumn()
{
    // Folders sort in the user's language; the test speaks English whatever the machine does.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A failing QCOMPARE returns from the function at once. The guard restores the locale on that
    // way out too, so later tests do not run with this one.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    THitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    auto in = [](const QString &folder, const QString &name) {
        return MakeHit(folder, name, day(2020, 1, 1));
    };
    // The root is given without a closing slash, while the folders of the hits have one. The cells
    // show the path below the root without slashes at the ends: "/data/dir 9/deeper/" becomes "dir
    // 9/deeper", and the root itself an empty text.
    model.setFolderRoot(QStringLiteral("/data"));
    model.setHits({in(QStringLiteral("/data/"), QStringLiteral("top")),
                   in(QStringLiteral("/data/Dir 10/"), QStringLiteral("a")),
                   in(QStringLiteral("/data/dir 9/"), QStringLiteral("b")),
                   in(QStringLiteral("/data/Éclair/"), QStringLiteral("c")),
                   in(QStringLiteral("/data/dir 9/deeper/"), QStringLiteral("d"))},
                  QString(), ArchiveNameContext());
    const int folder = model.folderColumn();
    QCOMPARE(folder, 4);
    QCOMPARE(model.columnKind(folder), THitListModel::FolderColumn);
    QCOMPARE(model.headerData(folder, Qt::Horizontal).toString(), QStringLiteral("Folder"));
    // Ascending: the searched folder itself first, numbers by value, letters by the language.
    model.sort(folder, Qt::AscendingOrder);
    // "Dir 10" comes after "dir 9" because 10 is more than 9 and case does not matter. A folder is
    // followed directly by the folders inside it.
    QCOMPARE(column(model, folder), (QStringList{"", "dir 9", "dir 9/deeper", "Dir 10", "Éclair"}));
    model.sort(folder, Qt::DescendingOrder);
    QCOMPARE(column(model, folder).constFirst(), QStringLiteral("Éclair"));
    // Without the Data column the Folder column takes its index; the sort follows it.
    model.setEnableData(false);
    QCOMPARE(model.folderColumn(), 3);
    // The model keeps sorting by the same kind of column, so the index moves from 4 to 3 with it.
    // A sort column left at 4 would point behind the last column.
    QCOMPARE(model.sortColumn(), 3);
    QCOMPARE(model.columnKind(3), THitListModel::FolderColumn);
    QCOMPARE(column(model, 3).constFirst(), QStringLiteral("Éclair"));
    model.setEnableData(true);
    QCOMPARE(model.folderColumn(), 4);
    QCOMPARE(model.sortColumn(), 4);
    // Without subfolders the columns are those of a plain search.
    model.setFolderRoot(QString());
    // An empty root takes the Folder column away, and index 3 is the Data column again. Code that
    // holds a column number has to ask again after such a change.
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.folderColumn(), -1);
    QCOMPARE(model.columnKind(3), THitListModel::DataColumn);
}

namespace
{

tfileinfotype noted(const QString &name, const QDateTime &when, const QString &location, const QString &line)
{
    tfileinfotype hit = makeHit(name, when, true);
    hit.setNote(location, line);
    return hit;
}

// The list order differs from the date order, which is hits 1, 0, 2, 3. Some hits lack a location
// or a note line, so the empty cells are covered in the display and in the sorts.
fileinfolist notedHits()
{
    return {noted(QStringLiteral("box.jpg"), day(2020, 1, 2), QStringLiteral("Garage"), QString()),
            noted(QStringLiteral("hinge.pdf"), day(2021, 5, 6), QStringLiteral("shed"),
                  QStringLiteral("broken hinge, broken door")),
            noted(QStringLiteral("lamp.png"), day(2019, 12, 31), QString(), QStringLiteral("a Broken lamp")),
            noted(QStringLiteral("attic.txt"), day(2018, 1, 1), QStringLiteral("Attic"), QString())};
}

} // namespace

void TestHitListModel::locationAndNoteColumns()
{
    THitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setHits(notedHits(), QStringLiteral("BROKEN"), ArchiveNameContext());
    QCOMPARE(model.columnCount(), 4);
    // A column that is not shown has index -1. Both of these start hidden and are switched on
    // below with the hits already loaded.
    QCOMPARE(model.locationColumn(), -1);
    QCOMPARE(model.noteColumn(), -1);
    model.setShowLocation(true);
    model.setShowNote(true);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(model.locationColumn(), 4);
    QCOMPARE(model.noteColumn(), 5);
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Location"));
    QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("Note"));
    // Newest first: hinge, box, lamp, attic.
    QCOMPARE(column(model, 4), (QStringList{"shed", "Garage", "", "Attic"}));
    QCOMPARE(column(model, 5), (QStringList{"broken hinge, broken door", "", "a Broken lamp", ""}));
    // The display text of a note has no mark-up even though "BROKEN" matches, unlike the file name
    // column. The matches are given through NameRunsRole, which noteCellMarksMatches reads.
    QCOMPARE(column(model, 5, Qt::DisplayRole), column(model, 5));
    // With subfolders the Folder column comes before them.
    model.setFolderRoot(QStringLiteral("/data"));
    QCOMPARE(model.folderColumn(), 4);
    QCOMPARE(model.columnKind(5), THitListModel::LocationColumn);
    QCOMPARE(model.columnKind(6), THitListModel::NoteColumn);
    // The Note column alone, and then neither.
    model.setShowLocation(false);
    QCOMPARE(model.noteColumn(), 5);
    QCOMPARE(model.columnKind(5), THitListModel::NoteColumn);
    model.setShowNote(false);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.columnKind(4), THitListModel::FolderColumn);
}

// Notes follow the matching of file names, but their text is shown as written: no letter is
// capitalised.
void TestHitListModel::noteCellMarksMatches_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("searchtext");
    QTest::addColumn<QString>("markup");
    QTest::newRow("every occurrence") << "broken hinge, broken door"
                                      << "BROKEN"
                                      << "<b>broken</b> hinge, <b>broken</b> door";
    QTest::newRow("letter case kept") << "a Broken lamp"
                                      << "BROKEN"
                                      << "a <b>Broken</b> lamp";
    QTest::newRow("first letter not capitalised") << "lamp"
                                                  << "AM"
                                                  << "l<b>am</b>p";
    // The capital É does not find the small é, since case is ignored for ASCII letters and not for
    // this one.
    QTest::newRow("accents compare exactly")
        << QStringLiteral("\u00e9t\u00e9") << QStringLiteral("\u00c9") << QStringLiteral("\u00e9t\u00e9");
    QTest::newRow("empty search text") << "a note"
                                       << ""
                                       << "a note";
}

void TestHitListModel::noteCellMarksMatches()
{
    QFETCH(QString, line);
    QFETCH(QString, searchtext);
    QFETCH(QString, markup);
    THitListModel model;
    model.setHits({noted(QStringLiteral("x"), day(2020, 1, 1), QString(), line)}, searchtext,
                  ArchiveNameContext());
    // The column is switched on after the load, and its index has to be asked for afterwards, as
    // it is -1 while hidden.
    model.setShowNote(true);
    const QModelIndex cell = model.index(0, model.noteColumn());
    const auto runs = cell.data(THitListModel::NameRunsRole).value<QList<MarkupRun>>();
    // The mark-up expected here has no html tags around it, unlike the cells in nameCell_data.
    // Joining the runs also proves that no part of the line is lost between matches.
    QCOMPARE(RunsToMarkup(runs, false), markup);
    QCOMPARE(cell.data(THitListModel::PlainTextRole).toString(), line);
}

void TestHitListModel::locationSortFollowsColumns()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    THitListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy indicator(&model, &THitListModel::sortIndicatorChanged);
    model.setShowLocation(true);
    model.setShowNote(true);
    model.setHits(notedHits(), QStringLiteral("BROKEN"), ArchiveNameContext());
    const int location = model.locationColumn();
    // Three clicks: in the current (descending) direction, reversed, list order.
    model.headerClicked(location);
    QCOMPARE(column(model, location), (QStringList{"shed", "Garage", "Attic", ""}));
    model.headerClicked(location);
    QCOMPARE(column(model, location), (QStringList{"", "Attic", "Garage", "shed"}));
    // The file names moved with their locations, so whole rows were sorted: lamp has no location
    // and comes first, then Attic, Garage and shed.
    QCOMPARE(column(model, THitListModel::FilenameColumn),
             (QStringList{"Lamp.png", "Attic.txt", "Box.jpg", "Hinge.pdf"}));
    // The Data column goes: the Location column moves down by one, the sort goes with it.
    model.setEnableData(false);
    QCOMPARE(model.locationColumn(), 3);
    QCOMPARE(model.sortColumn(), 3);
    // The signal is sent for a moved column as well as for a click, so that the arrow in the
    // header follows the column from 4 to 3.
    QCOMPARE(indicator.last().at(0).toInt(), 3);
    QCOMPARE(column(model, 3), (QStringList{"", "Attic", "Garage", "shed"}));
    model.setFolderRoot(QStringLiteral("/data"));
    // Now a column comes in before the sorted one: Folder takes index 3 and Location moves back to
    // 4, with the sort still on it.
    QCOMPARE(model.sortColumn(), model.locationColumn());
    // Sorted by Note (ascending now); the Location column goes and the Note column takes its place.
    model.headerClicked(model.noteColumn());
    // The first click on another column keeps the current direction, ascending since the second
    // click above. The two hits without a note come first.
    QCOMPARE(column(model, model.noteColumn()),
             (QStringList{"", "", "a Broken lamp", "broken hinge, broken door"}));
    model.setShowLocation(false);
    QCOMPARE(model.sortColumn(), model.noteColumn());
    QCOMPARE(column(model, model.noteColumn()).constLast(), QStringLiteral("broken hinge, broken door"));
    // The sorted column goes: list order comes back.
    model.setShowNote(false);
    // With the sorted column gone there is nothing left to sort by. The sort column is -1 and the
    // rows return to the order in which the hits were loaded.
    QCOMPARE(model.sortColumn(), -1);
    QCOMPARE(column(model, THitListModel::FilenameColumn),
             (QStringList{"Box.jpg", "Hinge.pdf", "Lamp.png", "Attic.txt"}));
}

// The tests run without a GUI application, as they read the models directly and open no view. The
// moc file is included below because the class with Q_OBJECT is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestHitListModel)
#include "tst_hitlistmodel.moc"
