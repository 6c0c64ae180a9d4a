/*
 * Drives a results grid with simulated mouse and key input and compares what comes back: hints,
 * row order, selection, signals, painted pixels, accessible text and the header's menu. Each test
 * builds its own grid, so no state passes from one test to the next. Tests that need cell
 * positions show the grid first, then fill its model through setHits and find cells with
 * visualRect. Until a header is clicked the rows stand newest first, so the day given to a hit
 * decides which row it lands in.
 */
#include "TempTree.h"

#include "search/THitListModel.h"
#include "search/TResultsGrid.h"

#include <QAccessible>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without the ending. The name setUp is not one Qt Test reserves, so that
// slot runs once as an ordinary test and prepares nothing for the others.
class TestResultsGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setUp();
    void hints();
    void locationHints_data();
    void locationHints();
    void headerClicks();
    void mouseAndKeys();
    void paintsNamesWithoutTouchingFiles();
    void screenReaderReadsNamesWithoutMarkup();
    void removedRowPassesTheSelectionOn_data();
    void removedRowPassesTheSelectionOn();
    void noteCellDrawsMatchesInBold();
    void locationHeaderSorts();
    void headerMenuPicksColumns();
    void sizeHeaderSortsByBytes();
};

namespace
{

// Builds a hit dated 9:00 on the given day of January 2020. Because the grid starts newest first,
// a higher day means a higher row: days 3, 2, 1 keep the order in which the hits are listed.
tfileinfotype hitIn(const QString &folder, const QString &name, int day, bool data = false)
{
    tfileinfotype hit = MakeHit(folder, name, QDateTime(QDate(2020, 1, day), QTime(9, 0)));
    hit.hasdata = data;
    return hit;
}

// Waits until the window is exposed, since the tests go on to use cell rectangles and send clicks
// to them. The fixed size also makes it certain that the very long names used below can't fit
// their column.
void showGrid(TResultsGrid &grid)
{
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
}

} // namespace

void TestResultsGrid::setUp()
{
    TResultsGrid grid;
    QCOMPARE(grid.objectName(), QStringLiteral("grid"));
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid.columnWidth(THitListModel::TypeColumn), 64);
    QCOMPARE(grid.columnWidth(THitListModel::DateColumn), 200);
    QCOMPARE(grid.columnWidth(THitListModel::DataColumn), 44);
    // Taking the data column away leaves three columns. When it comes back it must have its width
    // of 44 again, not the header's default for a new section.
    grid.hitModel()->setEnableData(false);
    QCOMPARE(grid.hitModel()->columnCount(), 3);
    grid.hitModel()->setEnableData(true);
    QCOMPARE(grid.columnWidth(THitListModel::DataColumn), 44);
}

void TestResultsGrid::hints()
{
    TResultsGrid grid;
    showGrid(grid);
    // 300 wide letters can't fit a grid 700 pixels wide, so this name is cut off when drawn, while
    // "short.txt" fits.
    const QString longName = QString(300, QLatin1Char('w')) + QStringLiteral(".txt");
    grid.hitModel()->setHits({hitIn(QStringLiteral("/x"), QStringLiteral("short.txt"), 2),
                              hitIn(QStringLiteral("/x"), longName, 1)},
                             QStringLiteral("W"), ArchiveNameContext());
    // hintAt takes a point in viewport coordinates, the same ones visualRect returns, so a cell's
    // centre can be passed straight on.
    auto cellCentre = [&](int row, int column) {
        return grid.visualRect(grid.hitModel()->index(row, column)).center();
    };
    // A name that fits gives no hint. A cut-off one gives its full text as displayed, with the
    // first letter in upper case, hence "W" followed by the rest of the name.
    QCOMPARE(grid.hintAt(cellCentre(0, THitListModel::FilenameColumn)), QString());
    QCOMPARE(grid.hintAt(cellCentre(1, THitListModel::FilenameColumn)),
             QStringLiteral("W") + longName.mid(1));
    QCOMPARE(grid.hintAt(cellCentre(0, THitListModel::TypeColumn)), QString()); // empty cell
    QCOMPARE(grid.hintAt(QPoint(5, grid.viewport()->height() - 2)), QString()); // below the last row
}

void TestResultsGrid::locationHints_data()
{
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QString>("hint");
    // The location is what follows "Loc:" on its own line, wherever that line stands in the note,
    // with the blanks around it removed: "Loc: Garage " gives "Garage".
    QTest::newRow("location") << QByteArray("first\r\nLoc: Garage \r\n") << QStringLiteral("Garage");
    QTest::newRow("lines without location")
        << QByteArray("just a note\r\n") << QStringLiteral("[no location]");
    // The prefix is matched by case, so "loc:Shed" counts as ordinary text and the note is
    // reported as having no location.
    QTest::newRow("lower-case loc is note text")
        << QByteArray("loc:Shed\r\n") << QStringLiteral("[no location]");
    // An empty note gives no hint at all, unlike a note that has text but no location line.
    QTest::newRow("empty note") << QByteArray() << QString();
}

void TestResultsGrid::locationHints()
{
    QFETCH(QByteArray, note);
    QFETCH(QString, hint);
    TempTree tree;
    tree.write(QStringLiteral("item.doc"));
    // The note of item.doc lies in the ___itemdata___ folder beside it, under the same base name
    // with the ending .txt. The hit below gets only the hasdata flag, so the expected location has
    // to come from this file.
    tree.write(QStringLiteral("___itemdata___/item.txt"), note);
    TResultsGrid grid;
    showGrid(grid);
    grid.hitModel()->setHits({hitIn(tree.path(), QStringLiteral("item.doc"), 1, true)}, QString(),
                             ArchiveNameContext());
    const QPoint dataCell = grid.visualRect(grid.hitModel()->index(0, THitListModel::DataColumn)).center();
    QCOMPARE(grid.hintAt(dataCell), hint);
}

void TestResultsGrid::headerClicks()
{
    TResultsGrid grid;
    showGrid(grid);
    // The list is given as b, a, while the dates put a first. Given order and date order therefore
    // differ, which lets the third click below show which of the two the grid goes back to.
    grid.hitModel()->setHits({hitIn(QStringLiteral("/x"), QStringLiteral("b"), 1),
                              hitIn(QStringLiteral("/x"), QStringLiteral("a"), 2)},
                             QString(), ArchiveNameContext());
    QHeaderView *header = grid.horizontalHeader();
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), int(THitListModel::DateColumn));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QSignalSpy clicks(&grid, &TResultsGrid::gridClickCell);
    // Clicks the middle of a section, away from its edges, where a press would start resizing the
    // column instead.
    auto clickHeader = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
    };
    // Clicks on one header go through three states: descending (B first), ascending (A first),
    // then no sorting. The last shows no indicator and brings back the order given to setHits,
    // again B first, not the date order of the start.
    clickHeader(THitListModel::FilenameColumn);
    QCOMPARE(header->sortIndicatorSection(), int(THitListModel::FilenameColumn));
    QCOMPARE(grid.model()->index(0, 1).data(THitListModel::PlainTextRole).toString(), QStringLiteral("B"));
    clickHeader(THitListModel::FilenameColumn);
    QCOMPARE(grid.model()->index(0, 1).data(THitListModel::PlainTextRole).toString(), QStringLiteral("A"));
    clickHeader(THitListModel::FilenameColumn);
    QVERIFY(!header->isSortIndicatorShown());
    QCOMPARE(grid.model()->index(0, 1).data(THitListModel::PlainTextRole).toString(), QStringLiteral("B"));
    // Sorting clicks are not reported as cell clicks. The data column's header is, with -1 in
    // place of a row, so a receiver of gridClickCell has to expect a negative row.
    QCOMPARE(clicks.count(), 0);
    clickHeader(THitListModel::DataColumn);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), -1);
    QCOMPARE(clicks.at(0).at(1).toInt(), int(THitListModel::DataColumn));
}

void TestResultsGrid::mouseAndKeys()
{
    TResultsGrid grid;
    showGrid(grid);
    grid.hitModel()->setHits({hitIn(QStringLiteral("/x"), QStringLiteral("one"), 3),
                              hitIn(QStringLiteral("/x"), QStringLiteral("two"), 2),
                              hitIn(QStringLiteral("/x"), QStringLiteral("three"), 1)},
                             QString(), ArchiveNameContext());
    QSignalSpy clicks(&grid, &TResultsGrid::gridClickCell);
    QSignalSpy doubles(&grid, &TResultsGrid::gridDblClick);
    QSignalSpy enters(&grid, &TResultsGrid::gridEnter);
    const QPoint row2 = grid.visualRect(grid.hitModel()->index(2, 1)).center();
    // The press alone must select the row, before the button is released. The path keeps the
    // file's own spelling, "/x/three", though the displayed name starts with a capital.
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, row2);
    QCOMPARE(grid.selectedRow(), 2);
    QCOMPARE(grid.selectedPath(), QStringLiteral("/x/three"));
    QTest::mouseRelease(grid.viewport(), Qt::RightButton, {}, row2);
    const QPoint row1 = grid.visualRect(grid.hitModel()->index(1, 3)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, row1);
    // Only the last signal is looked at, so the test doesn't settle whether the right button's
    // press and release above are reported as a click too.
    QCOMPARE(clicks.last().at(0).toInt(), 1);
    QCOMPARE(clicks.last().at(1).toInt(), 3);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, row1);
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(doubles.at(0).at(0).toInt(), 1);
    // The key goes to the grid itself, and the signal must carry the row that is selected at that
    // moment.
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(enters.count(), 1);
    QCOMPARE(enters.at(0).at(0).toInt(), grid.selectedRow());
}

void TestResultsGrid::paintsNamesWithoutTouchingFiles()
{
    TResultsGrid grid;
    showGrid(grid);
    ArchiveNameContext archive{true, true, QStringLiteral("...a shoe...")};
    // The folder is made up, so what is painted has to come from the hits and the archive context.
    // The second name has its only match for "SHOE" at the very end, after 399 other letters, far
    // beyond the visible part of the cell.
    grid.hitModel()->setHits(
        {hitIn(QStringLiteral("/nowhere"), QStringLiteral("Ebay archive 2010-2018.pdf"), 1, true),
         hitIn(QStringLiteral("/nowhere"), QString(400, QLatin1Char('s')) + QStringLiteral("hoe"), 2)},
        QStringLiteral("SHOE"), archive);
    // grab() renders the widget at once, so the cells are painted here without waiting for a paint
    // event.
    const QImage image = grid.grab().toImage();
    QVERIFY(!image.isNull());
    // Some green text is drawn for the archive excerpt.
    bool green = false;
    for (int y = 0; y < image.height() && !green; ++y)
        for (int x = 0; x < image.width() && !green; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits accept a clearly green pixel and leave out black, white and grey ones,
            // whose three channels are about equal. One such pixel is enough and ends both loops.
            green = c.green() > 90 && c.red() < 60 && c.blue() < 60;
        }
    QVERIFY(green);
}

void TestResultsGrid::screenReaderReadsNamesWithoutMarkup()
{
    TResultsGrid grid;
    showGrid(grid);
    // The search text matches the first name, and the second contains characters that have a
    // meaning in HTML. Neither highlighting tags nor escapes such as &amp; may reach the
    // accessible text; only the capital first letter differs from the file's name.
    grid.hitModel()->setHits({hitIn(QStringLiteral("/x"), QStringLiteral("Pic.png"), 2, true),
                              hitIn(QStringLiteral("/x"), QStringLiteral("a <b> & c.txt"), 1)},
                             QStringLiteral("P"), ArchiveNameContext());
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(table && table->tableInterface());
    auto cellText = [&](int row, int column) {
        QAccessibleInterface *cell = table->tableInterface()->cellAt(row, column);
        // A missing cell yields a text that no comparison expects, so the test fails with a
        // readable message instead of using a null pointer.
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)");
    };
    QCOMPARE(cellText(0, THitListModel::FilenameColumn), QStringLiteral("Pic.png"));
    QCOMPARE(cellText(1, THitListModel::FilenameColumn), QStringLiteral("A <b> & c.txt"));
    QCOMPARE(cellText(0, THitListModel::DataColumn), QStringLiteral("*"));
}

void TestResultsGrid::removedRowPassesTheSelectionOn_data()
{
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("selected");
    // With rows one, two, three: removing the selected row 1 moves three up into its place, and
    // three becomes selected. Removing the selected row 2 leaves nothing below, so two is taken.
    // Removing row 0 while three is selected moves three to row 1, and the selection must follow
    // the file, not the row number.
    QTest::newRow("the selected row: the next one") << 1 << 1 << "/x/three";
    QTest::newRow("the selected last row: the one before") << 2 << 2 << "/x/two";
    QTest::newRow("another row: the same file") << 2 << 0 << "/x/three";
}

void TestResultsGrid::removedRowPassesTheSelectionOn()
{
    QFETCH(int, clicked);
    QFETCH(int, removed);
    QFETCH(QString, selected);
    TResultsGrid grid;
    showGrid(grid);
    grid.hitModel()->setHits({hitIn(QStringLiteral("/x"), QStringLiteral("one"), 3),
                              hitIn(QStringLiteral("/x"), QStringLiteral("two"), 2),
                              hitIn(QStringLiteral("/x"), QStringLiteral("three"), 1)},
                             QString(), ArchiveNameContext());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.hitModel()->index(clicked, 1)).center());
    QCOMPARE(grid.selectedRow(), clicked);
    // removeHitRow takes an index into the hits rather than a displayed row, so the row is
    // translated first. The two can differ as soon as the grid is sorted.
    grid.hitModel()->removeHitRow(grid.hitModel()->hitIndexOfRow(removed));
    QCOMPARE(grid.selectedPath(), selected);
    // The path alone would not reveal a second row left selected, so the number of selected rows
    // is checked too.
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
}

namespace
{

// Dark pixels of a cell as painted: bold text leaves more of them.
int inkIn(TResultsGrid &grid, const QModelIndex &index)
{
    // The viewport is grabbed, not the grid, because visualRect is in viewport coordinates; on the
    // grid the header would shift the area.
    const QImage image = grid.viewport()->grab(grid.visualRect(index)).toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

// Puts location and note text straight into the hit, so the Location and Note columns can be
// filled without any file on disk.
tfileinfotype noted(const QString &name, int day, const QString &location, const QString &line)
{
    tfileinfotype hit = hitIn(QStringLiteral("/x"), name, day, true);
    hit.setNote(location, line);
    return hit;
}

} // namespace

void TestResultsGrid::noteCellDrawsMatchesInBold()
{
    TResultsGrid grid;
    showGrid(grid);
    THitListModel &model = *grid.hitModel();
    model.setShowLocation(true);
    model.setShowNote(true);
    // The same hits are set twice and only the search text changes, so a difference in ink can
    // come only from how the matches are drawn. "HINGE" matches both words because case is
    // ignored.
    const fileinfolist hits{
        noted(QStringLiteral("a.txt"), 1, QStringLiteral("Shed"), QStringLiteral("hinge hinge"))};
    model.setHits(hits, QString(), ArchiveNameContext());
    const int plain = inkIn(grid, model.index(0, model.noteColumn()));
    QVERIFY(plain > 0);
    model.setHits(hits, QStringLiteral("HINGE"), ArchiveNameContext());
    const int bold = inkIn(grid, model.index(0, model.noteColumn()));
    QVERIFY2(bold > plain, qPrintable(QStringLiteral("%1 <= %2").arg(bold).arg(plain)));
    // The Location column goes; the Note column takes its place and keeps its marks.
    model.setShowLocation(false);
    // The note column's index changes when Location goes, so it is asked for again. An equal ink
    // count means the bold parts are still drawn at the new position.
    QCOMPARE(inkIn(grid, model.index(0, model.noteColumn())), bold);
    // The Location cell is plain text whatever the search.
    model.setShowLocation(true);
    // The location now holds the very text the note had. Its ink can therefore be compared with
    // the count taken without a search, and any bold drawing would raise it.
    model.setHits({noted(QStringLiteral("a.txt"), 1, QStringLiteral("hinge hinge"), QString())},
                  QStringLiteral("HINGE"), ArchiveNameContext());
    QCOMPARE(inkIn(grid, model.index(0, model.locationColumn())), plain);
}

void TestResultsGrid::locationHeaderSorts()
{
    TResultsGrid grid;
    showGrid(grid);
    THitListModel &model = *grid.hitModel();
    model.setShowLocation(true);
    // Given order, date order and location order all differ here, so each state of the header can
    // be told from the others.
    model.setHits({noted(QStringLiteral("b"), 1, QStringLiteral("Garage"), QString()),
                   noted(QStringLiteral("a"), 2, QString(), QString()),
                   noted(QStringLiteral("c"), 3, QStringLiteral("attic"), QString())},
                  QString(), ArchiveNameContext());
    QHeaderView *header = grid.horizontalHeader();
    const int section = model.locationColumn();
    QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), QStringLiteral("Location"));
    auto clickHeader = [&] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
    };
    auto locations = [&] {
        QStringList cells;
        for (int row = 0; row < model.rowCount(); ++row)
            cells.append(model.index(row, section).data().toString());
        return cells;
    };
    QCOMPARE(locations(), (QStringList{"attic", "", "Garage"})); // newest first
    clickHeader();
    QCOMPARE(header->sortIndicatorSection(), section);
    // Descending first, with case ignored: by character codes "attic" would come after "Garage".
    // The empty location counts as the smallest, so it is last here and first after the next
    // click.
    QCOMPARE(locations(), (QStringList{"Garage", "attic", ""}));
    clickHeader();
    QCOMPARE(locations(), (QStringList{"", "attic", "Garage"}));
    clickHeader();
    QVERIFY(!header->isSortIndicatorShown());
    // The third click gives back the order passed to setHits, not the newest-first order of the
    // start.
    QCOMPARE(locations(), (QStringList{"Garage", "", "attic"}));
}

namespace
{

// The folder lies one level below "/x", so with "/x" as the folder root the hit is in a subfolder.
// A size of -1 stands for one that has not been read.
tfileinfotype sized(const QString &name, int day, qint64 bytes)
{
    tfileinfotype hit = hitIn(QStringLiteral("/x/sub"), name, day);
    hit.size = bytes;
    return hit;
}

// A right click on the header through the window, so that it becomes a context-menu request.
void rightClickHeader(TResultsGrid &grid, int section)
{
    QHeaderView *header = grid.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    // The event goes to the native window, so the point has to be translated from the header's
    // viewport to window coordinates.
    QTest::mouseClick(grid.window()->windowHandle(), Qt::RightButton, {},
                      header->viewport()->mapTo(grid.window(), at));
}

// Finds the item by object name, so its visible text may change freely. The menu must be open, as
// a click is sent to where the item is drawn; choosing it closes the menu, which callers wait for.
void pick(QMenu *menu, const QString &name)
{
    QAction *action = menu->findChild<QAction *>(name);
    QVERIFY2(action, qPrintable(name));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

} // namespace

// Size, Folder, Location and Note as check items of the header's menu: Size comes
// when picked; the others keep their rules for when they are there, unless turned off.
void TestResultsGrid::headerMenuPicksColumns()
{
    TResultsGrid grid;
    showGrid(grid);
    THitListModel &model = *grid.hitModel();
    model.setHits({sized(QStringLiteral("a.txt"), 1, 1536)}, QString(), ArchiveNameContext());
    const int columns = model.columnCount();
    // -1 means the column is not there. Its index has to be read again after it has been added.
    QCOMPARE(model.sizeColumn(), -1);
    QSignalSpy chosen(&grid, &TResultsGrid::columnsChosen);
    QMenu *menu = grid.headerMenu();
    // Writes each item as its text with + for checked and - for unchecked, so that a single
    // comparison covers texts, order and states.
    const auto checks = [&] {
        QStringList items;
        for (QAction *action : menu->actions())
            items.append(action->text() + (action->isChecked() ? QStringLiteral("+") : QStringLiteral("-")));
        return items;
    };
    rightClickHeader(grid, THitListModel::FilenameColumn);
    // The menu opens through the event loop after the click, so its visibility is polled instead
    // of checked once.
    QTRY_VERIFY(menu->isVisible());
    // A check mark means the column is allowed, not that it is present: Folder is checked although
    // no folder root has been set yet.
    QCOMPARE(checks(), (QStringList{"Size-", "Folder+", "Location+", "Note+"}));
    pick(menu, QStringLiteral("sizecolumnitem"));
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(model.columnCount(), columns + 1);
    const int size = model.sizeColumn();
    QCOMPARE(model.headerData(size, Qt::Horizontal).toString(), QStringLiteral("Size"));
    QCOMPARE(model.index(0, size).data().toString(), QLocale().formattedDataSize(1536));
    // 1536 / 1024 = 1.5, shown with two decimals. The line before ties the text to the locale's
    // own formatting, this one to the exact characters.
    QCOMPARE(model.index(0, size).data().toString(), QStringLiteral("1.50 KiB"));
    QCOMPARE(model.index(0, size).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QVERIFY(!grid.isColumnHidden(size));

    // The Folder column, there for a search with subfolders, turned off: hidden while it is there.
    model.setFolderRoot(QStringLiteral("/x"));
    QVERIFY(!grid.isColumnHidden(model.folderColumn()));
    rightClickHeader(grid, THitListModel::FilenameColumn);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(checks(), (QStringList{"Size+", "Folder+", "Location+", "Note+"}));
    pick(menu, QStringLiteral("foldercolumnitem"));
    QTRY_VERIFY(!menu->isVisible());
    QVERIFY(grid.isColumnHidden(model.folderColumn()));
    // The choice must outlast the column: after the root is cleared and set again, Folder is still
    // hidden. Size must stay visible even though columns before it come and go, so hiding has to
    // follow the kind of column and not its position.
    model.setFolderRoot(QString());
    model.setFolderRoot(QStringLiteral("/x"));
    QVERIFY(grid.isColumnHidden(model.folderColumn()));
    QVERIFY(!grid.isColumnHidden(model.sizeColumn()));
    // The Note column, when its rule brings it, is there unless turned off.
    model.setShowNote(true);
    QVERIFY(!grid.isColumnHidden(model.noteColumn()));
    // Size stays last when Note is added, so positions can't be used as kinds; columnKind
    // translates one into the other.
    QCOMPARE(model.columnKind(model.columnCount() - 1), THitListModel::SizeColumn);
    rightClickHeader(grid, THitListModel::FilenameColumn);
    QTRY_VERIFY(menu->isVisible());
    pick(menu, QStringLiteral("notecolumnitem"));
    QTRY_VERIFY(!menu->isVisible());
    QVERIFY(grid.isColumnHidden(model.noteColumn()));
    // Three picks in this test, Size, Folder and Note, and exactly one signal for each.
    QCOMPARE(chosen.count(), 3);
    QCOMPARE(checks(), (QStringList{"Size+", "Folder-", "Location+", "Note-"}));
}

// By bytes, not by the text shown ("900 bytes" would come before "2.00 KiB").
void TestResultsGrid::sizeHeaderSortsByBytes()
{
    TResultsGrid grid;
    showGrid(grid);
    THitListModel &model = *grid.hitModel();
    // Takes the kind of column, not a position, and turns Size on without going through the menu.
    grid.chooseColumn(THitListModel::SizeColumn, true);
    // The dates run opposite to the sizes, so the newest-first order equals the ascending one by
    // size. The first click, descending, is what proves that sorting takes place.
    model.setHits({sized(QStringLiteral("small"), 3, 900), sized(QStringLiteral("big"), 1, 10 * 1024),
                   sized(QStringLiteral("middle"), 2, 2048), sized(QStringLiteral("unread"), 4, -1)},
                  QString(), ArchiveNameContext());
    QHeaderView *header = grid.horizontalHeader();
    const int section = model.sizeColumn();
    auto clickHeader = [&] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
    };
    auto names = [&] {
        QStringList cells;
        for (int row = 0; row < model.rowCount(); ++row)
            cells.append(model.index(row, THitListModel::FilenameColumn).data().toString());
        return cells;
    };
    QCOMPARE(names(), (QStringList{"Unread", "Small", "Middle", "Big"})); // newest first
    clickHeader();
    QCOMPARE(header->sortIndicatorSection(), section);
    // The unread size of -1 sorts below every real one: last when descending, first when
    // ascending.
    QCOMPARE(names(), (QStringList{"Big", "Middle", "Small", "Unread"}));
    clickHeader();
    QCOMPARE(names(), (QStringList{"Unread", "Small", "Middle", "Big"}));
    QCOMPARE(model.index(0, section).data().toString(), QString()); // a size not read shows nothing
}

// Widgets need a QApplication, which this macro creates before running the tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestResultsGrid)
#include "tst_resultsgrid.moc"
