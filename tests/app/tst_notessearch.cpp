/*
 * Opens the main window over a small temporary tree of items and compares the rows and columns of
 * its grid with expected lists. The fixture writes items of different ages, with notes that carry
 * a "Loc:" line, and starts from an empty settings folder. A test then opens the form, works it
 * through typed text, mouse clicks and the location box, and reads the results back from the
 * grid's model. A search may outlast the input that starts it, so the tests wait for the form's
 * searching flag to fall before they compare rows. The form is given the settings, prompter and
 * platform by the fixture and has to be gone before they are replaced. The last test needs no
 * form: it checks directly the function that makes the entries of the location box.
 */
#include "ListedForm.h"
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include "app/LocationFilter.h"
#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "search/HitCells.h"
#include "search/TFolderWatcher.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// The main window's "Notes" box and "Location" box, driven by the mouse and the keyboard.
class TestNotesSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before and cleanup after each test function, and again for each data row,
    // so no row sees the files or settings of the one before.
    void init();
    void cleanup();
    void controlsStartOffAndSayWhatTheyAre();
    void notesBoxFindsByNoteAndLocation_data();
    void notesBoxFindsByNoteAndLocation();
    void noteColumnShowsTheMatchingLineInBold();
    void locationWithEmptyTextListsEverythingKeptThere();
    void locationHeaderSorts();
    void choicesAreSavedAndRestored();
    void editedLocationListReachesTheBox();
    void locationFilterItems_data();
    void locationFilterItems();

private:
    void makeForm();
    // Spins the event loop until the flag falls, and fails after QtTest's default of five seconds.
    // It returns at once if no search is running, so call it after the input that starts one.
    void waitForSearch() { QTRY_VERIFY(!form->searching); }
    void typeSearch(const QString &text);
    void chooseLocation(const QString &name);
    QStringList gridNames() const;
    QStringList columnTexts(int column) const;

    // The prompter, platform and settings are declared before the form that is opened with them,
    // so they are also destroyed after it.
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TempTree> tree;
};

namespace
{

// ReadWrite leaves the contents as they are, and setFileTime needs an open file. The years differ
// from item to item, so the newest-first order of the grid never depends on how fast the files
// were written.
void setModified(const QString &path, int year)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(year, 1, 1), QTime(10, 0)), QFileDevice::FileModificationTime));
}

} // namespace

void TestNotesSearch::init()
{
    // Must come before the settings object is made and the form is opened: choices saved by an
    // earlier test, or its locations.txt, would otherwise change the starting state.
    QDir(SettingsFolder()).removeRecursively();
    prompter.clear();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
    tree = std::make_unique<TempTree>();
    // Names, note texts and locations each find other files; newest first:
    // shelf, box, hinge, table, garage door, bad, garbled.
    setModified(tree->write(QStringLiteral("sub/shelf.txt")), 2024);
    // Notes lie in a folder beside their item, so this one belongs to sub/shelf.txt and not to
    // anything in the root. Its location is in lower case, unlike the other "Garage" notes, to
    // show that case does not matter when matching.
    tree->write(QStringLiteral("sub/___itemdata___/shelf.txt"), "spare garage key\r\nLoc:garage\r\n");
    setModified(tree->write(QStringLiteral("box.jpg")), 2023);
    tree->write(QStringLiteral("___itemdata___/box.txt"), "winter clothes\r\nLoc:Garage\r\n");
    setModified(tree->write(QStringLiteral("hinge.pdf")), 2022);
    // The searched word is on the second line, and neither "broken" nor "Shed" occurs in the file
    // name, so only the note can lead to this item.
    tree->write(QStringLiteral("___itemdata___/hinge.txt"),
                "Bought 2019\r\nbroken hinge, broken door\r\nLoc:Shed\r\n");
    // "Café table" in Latin-1.
    setModified(tree->write(QStringLiteral("table.odt")), 2021);
    // There is no byte order mark here, and E9 followed by a space is not valid UTF-8, so the note
    // can only be read as eight-bit text.
    tree->write(QStringLiteral("___itemdata___/table.txt"), "Caf\xE9 table\r\nLoc:Garage\r\n");
    setModified(tree->write(QStringLiteral("garage door.txt")), 2020);
    // A note that cannot be read and one that cannot be decoded.
    setModified(tree->write(QStringLiteral("bad.pdf")), 2019);
    // A link to a missing target fails to open for any user, while a file with its read permission
    // removed could still be read by root.
    QVERIFY(::symlink("nowhere", QFile::encodeName(tree->file(QStringLiteral("___itemdata___/bad.txt")))) ==
            0);
    setModified(tree->write(QStringLiteral("garbled.doc")), 2018);
    // The mark at the start announces UTF-8, but FF can never occur in UTF-8. The raw bytes do
    // contain "garage" twice, so a search that wrongly used them would list this item too.
    tree->write(QStringLiteral("___itemdata___/garbled.txt"), "\xEF\xBB\xBFgarage \xFF\r\nLoc:Garage\r\n");
}

// The form goes first, because it was opened on the tree's folder. QtTest also calls this after a
// failed test, so a test that stops halfway leaves no window behind.
void TestNotesSearch::cleanup()
{
    form.reset();
    tree.reset();
}

void TestNotesSearch::makeForm()
{
    form = OpenRecursingForm(prompter, platform, *settings, tree->path());
    QVERIFY(form);
}

// Types over whatever the box holds: with everything selected, the first key replaces the old
// text. An empty text has no first key, so Backspace deletes the selection instead.
void TestNotesSearch::typeSearch(const QString &text)
{
    form->finded->setFocus();
    form->finded->selectAll();
    if (text.isEmpty())
        QTest::keyClick(form->finded, Qt::Key_Backspace);
    for (const QChar c : text) {
        // Letters beyond ASCII come as a keyboard layout gives them: a key event with text.
        if (c.unicode() < 0x80) {
            QTest::keyClick(form->finded, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(form->finded, &press);
        QApplication::sendEvent(form->finded, &release);
    }
    waitForSearch();
}

void TestNotesSearch::chooseLocation(const QString &name)
{
    // From the keyboard: the box takes the focus, Home and Down move to the entry.
    form->findlocationcb->setFocus();
    // findText gives -1 for a missing entry, which is caught here before any key is sent. In the
    // default list "Garage" has index 3, so Home is followed by three Downs.
    const int index = form->findlocationcb->findText(name);
    QVERIFY(index >= 0);
    QTest::keyClick(form->findlocationcb, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(form->findlocationcb, Qt::Key_Down);
    QCOMPARE(form->findlocationcb->currentText(), name);
    waitForSearch();
}

QStringList TestNotesSearch::gridNames() const
{
    return columnTexts(THitListModel::FilenameColumn);
}

// Reads the rows in the order the model shows them, so the expected lists check the sorting as
// well as the hits. The plain text role leaves out the bold marking of matches.
QStringList TestNotesSearch::columnTexts(int column) const
{
    QStringList texts;
    const THitListModel *model = form->grid->hitModel();
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data(THitListModel::PlainTextRole).toString());
    return texts;
}

void TestNotesSearch::controlsStartOffAndSayWhatTheyAre()
{
    makeForm();
    QCOMPARE(form->notescb->objectName(), QStringLiteral("notescb"));
    QVERIFY(!form->notescb->isChecked());
    QVERIFY(form->notescb->isVisible());
    QVERIFY(!form->notescb->accessibleName().isEmpty());
    QCOMPARE(form->findlocationcb->objectName(), QStringLiteral("findlocationcb"));
    QCOMPARE(form->findlocationcb->currentText(), QStringLiteral("Any"));
    QVERIFY(!form->findlocationcb->accessibleName().isEmpty());
    QStringList items;
    for (int i = 0; i < form->findlocationcb->count(); ++i)
        items.append(form->findlocationcb->itemText(i));
    // These are the default locations: init has removed the settings folder, so there is no list
    // file to read.
    QCOMPARE(items, (QStringList{"Any", "None", "Bedroom", "Garage", "Kitchen", "Shed"}));
    // Off, the grid is the plain one: no Location or Note column.
    const THitListModel *model = form->grid->hitModel();
    // The model reports -1 for a column it does not have at present.
    QCOMPARE(model->locationColumn(), -1);
    QCOMPARE(model->noteColumn(), -1);
    // "Notes" stands beside "Recurse".
    QVERIFY(qAbs(form->notescb->y() - form->recursecb->y()) < form->recursecb->height());
    QVERIFY(form->notescb->x() > form->recursecb->x());
}

// Each row gives a text, the names expected with "Notes" off, and those expected with it on. The
// grid shows names with a capital first letter, so "garage door.txt" appears as "Garage door.txt".
void TestNotesSearch::notesBoxFindsByNoteAndLocation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("byName");
    QTest::addColumn<QStringList>("withNotes");
    QTest::newRow("names, notes and locations")
        << "garage" << QStringList{"Garage door.txt"}
        << QStringList{"Shelf.txt", "Box.jpg", "Table.odt", "Garage door.txt"};
    // "broken" is in the note of hinge.pdf and in no file name, so the first list is empty.
    QTest::newRow("note text only") << "broken" << QStringList() << QStringList{"Hinge.pdf"};
    QTest::newRow("location only") << "shed" << QStringList() << QStringList{"Hinge.pdf"};
    QTest::newRow("eight-bit note") << QStringLiteral("caf\u00e9") << QStringList()
                                    << QStringList{"Table.odt"};
    // Switching "Notes" on must not lose an item whose note fails to open: the name alone still
    // finds it.
    QTest::newRow("unreadable note, found by name")
        << "bad" << QStringList{"Bad.pdf"} << QStringList{"Bad.pdf"};
    QTest::newRow("undecodable note, found by name")
        << "garbled" << QStringList{"Garbled.doc"} << QStringList{"Garbled.doc"};
}

// The text is typed once and the box is clicked on and off again, so each click by itself has to
// bring a new search with the same text.
void TestNotesSearch::notesBoxFindsByNoteAndLocation()
{
    QFETCH(QString, text);
    QFETCH(QStringList, byName);
    QFETCH(QStringList, withNotes);
    makeForm();
    typeSearch(text);
    QCOMPARE(gridNames(), byName);
    QTest::mouseClick(form->notescb, Qt::LeftButton);
    QVERIFY(form->notescb->isChecked());
    waitForSearch();
    QCOMPARE(gridNames(), withNotes);
    QTest::mouseClick(form->notescb, Qt::LeftButton);
    waitForSearch();
    QCOMPARE(gridNames(), byName);
}

void TestNotesSearch::noteColumnShowsTheMatchingLineInBold()
{
    makeForm();
    QTest::mouseClick(form->notescb, Qt::LeftButton);
    waitForSearch();
    typeSearch(QStringLiteral("garage"));
    const THitListModel *model = form->grid->hitModel();
    // The columns exist only while they are wanted, so their numbers are asked for after the
    // search with "Notes" on.
    const int note = model->noteColumn();
    const int location = model->locationColumn();
    QVERIFY(note >= 0 && location >= 0);
    QCOMPARE(model->headerData(note, Qt::Horizontal).toString(), QStringLiteral("Note"));
    QCOMPARE(model->headerData(location, Qt::Horizontal).toString(), QStringLiteral("Location"));
    QVERIFY(!form->grid->isColumnHidden(note));
    QVERIFY(form->grid->columnWidth(note) > 40);
    QCOMPARE(gridNames(), (QStringList{"Shelf.txt", "Box.jpg", "Table.odt", "Garage door.txt"}));
    // Locations appear as the notes spell them, with "garage" from shelf's note kept in lower
    // case. The last item has no note, so its cell is empty.
    QCOMPARE(columnTexts(location), (QStringList{"garage", "Garage", "Garage", ""}));
    // Only shelf's note has the word in its text. Box and table were found by their location and
    // the last item by its name, so their note cells stay empty.
    QCOMPARE(columnTexts(note), (QStringList{"spare garage key", "", "", ""}));
    const auto runs = model->index(0, note).data(THitListModel::NameRunsRole).value<QList<MarkupRun>>();
    QCOMPARE(RunsToMarkup(runs, false), QStringLiteral("spare <b>garage</b> key"));
    // Notes off: both columns go, the locations are no longer read.
    QTest::mouseClick(form->notescb, Qt::LeftButton);
    waitForSearch();
    // The model pointer fetched before the click is used again here, so the grid has to change the
    // columns of its model and not swap the model for another.
    QCOMPARE(model->noteColumn(), -1);
    QCOMPARE(model->locationColumn(), -1);
    QCOMPARE(model->columnCount(), 5); // Type, Filename, date, Data, Folder
}

void TestNotesSearch::locationWithEmptyTextListsEverythingKeptThere()
{
    makeForm();
    chooseLocation(QStringLiteral("Garage"));
    // Every item kept in the garage, in any folder of the tree; the undecodable note names none.
    QCOMPARE(gridNames(), (QStringList{"Shelf.txt", "Box.jpg", "Table.odt"}));
    const THitListModel *model = form->grid->hitModel();
    QVERIFY(model->locationColumn() >= 0);
    QCOMPARE(model->noteColumn(), -1); // "Notes" is off
    QCOMPARE(columnTexts(model->locationColumn()), (QStringList{"garage", "Garage", "Garage"}));
    // With a text, the location keeps to its items.
    typeSearch(QStringLiteral("bo"));
    // "bo" is in the name of box.jpg. Hinge's note begins with "Bought", but "Notes" is off and
    // that item is kept in the shed.
    QCOMPARE(gridNames(), QStringList{"Box.jpg"});
    // "None": the items without a location, unreadable notes among them.
    typeSearch(QString());
    chooseLocation(QStringLiteral("None"));
    // Garage door has no note, bad's note cannot be opened, and garbled's cannot be decoded, so
    // its "Loc:Garage" line does not count.
    QCOMPARE(gridNames(), (QStringList{"Garage door.txt", "Bad.pdf", "Garbled.doc"}));
    chooseLocation(QStringLiteral("Any"));
    // These are the seven items written by init. The note files themselves are not listed as hits.
    QCOMPARE(gridNames().size(), 7);
    QCOMPARE(model->locationColumn(), -1);
}

void TestNotesSearch::locationHeaderSorts()
{
    makeForm();
    QTest::mouseClick(form->notescb, Qt::LeftButton);
    waitForSearch();
    const THitListModel *model = form->grid->hitModel();
    const int location = model->locationColumn();
    QHeaderView *header = form->grid->horizontalHeader();
    // Mouse events of a header go to its viewport. The click lands in the middle of the section,
    // since near an edge it could begin a resize instead of a sort.
    auto clickHeader = [&] {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(location) + header->sectionSize(location) / 2,
                   header->height() / 2));
    };
    clickHeader(); // in the current direction: descending
    // Case is ignored: by character code "garage" would come before "Shed" in descending order, as
    // small letters have higher codes than capitals. The three items without a location come last.
    QCOMPARE(columnTexts(location), (QStringList{"Shed", "garage", "Garage", "Garage", "", "", ""}));
    clickHeader();
    // The second click gives the exact reverse, equal locations included: three empty cells first,
    // then the two "Garage", "garage" and "Shed".
    QCOMPARE(columnTexts(location).mid(3), (QStringList{"Garage", "Garage", "garage", "Shed"}));
    QCOMPARE(columnTexts(location).mid(0, 3), (QStringList{"", "", ""}));
}

void TestNotesSearch::choicesAreSavedAndRestored()
{
    makeForm();
    QTest::mouseClick(form->notescb, Qt::LeftButton);
    waitForSearch();
    chooseLocation(QStringLiteral("Shed"));
    QCOMPARE(gridNames(), QStringList{"Hinge.pdf"});
    // Closing and destroying the form comes before the settings are replaced, because the form was
    // opened with a reference to the old object. The new object then has to get its values from
    // what was saved.
    form->close();
    form.reset();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
    QCOMPARE(settings->readbool(QStringLiteral("SearchNotes"), false), true);
    QCOMPARE(settings->readstring(QStringLiteral("SearchLocation"), QString()), QStringLiteral("Shed"));
    makeForm();
    QVERIFY(form->notescb->isChecked());
    QCOMPARE(form->findlocationcb->currentText(), QStringLiteral("Shed"));
    // The first search already keeps to them.
    QCOMPARE(gridNames(), QStringList{"Hinge.pdf"});
    QVERIFY(form->grid->hitModel()->noteColumn() >= 0);
    // Back to "Any", saved as no choice.
    chooseLocation(QStringLiteral("Any"));
    form->close();
    form.reset();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
    // The default "x" tells a saved empty value apart from a key that was never written.
    QCOMPARE(settings->readstring(QStringLiteral("SearchLocation"), QStringLiteral("x")), QString());
}

void TestNotesSearch::editedLocationListReachesTheBox()
{
    makeForm();
    chooseLocation(QStringLiteral("Garage"));
    // The list is edited elsewhere (the associated data window writes it); the
    // box follows when the window is active again, and keeps its choice.
    QVERIFY(QDir().mkpath(SettingsFolder()));
    // The folder had to be made first, since init removed it. Closing the file below flushes it,
    // so the whole list is on disk before the form becomes active again.
    QFile list(QDir(SettingsFolder()).filePath(QStringLiteral("locations.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("None\r\nAttic\r\nCellar\r\n");
    list.close();
    // The form is already active, and activating it again would change nothing. A second window
    // takes the activation away so that the form can get it back.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QStringList items;
    for (int i = 0; i < form->findlocationcb->count(); ++i)
        items.append(form->findlocationcb->itemText(i));
    // "None" is in the file but appears once. "Garage" is no longer in the file, yet it stays as
    // the last entry because it is the current choice.
    QCOMPARE(items, (QStringList{"Any", "None", "Attic", "Cellar", "Garage"}));
    QCOMPARE(form->findlocationcb->currentText(), QStringLiteral("Garage"));
}

void TestNotesSearch::locationFilterItems_data()
{
    QTest::addColumn<QByteArray>("list"); // the list file; "<none>": no file
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("items");
    const QStringList defaults{"Any", "None", "Bedroom", "Garage", "Kitchen", "Shed"};
    QTest::newRow("no file: the defaults") << QByteArray("<none>") << QString() << defaults;
    QTest::newRow("empty file: the defaults") << QByteArray() << QString() << defaults;
    // The file does not name "None", yet it comes out right after "Any", ahead of the file's own
    // entries.
    QTest::newRow("own list, None put first")
        << QByteArray("Attic\r\nCellar\r\n") << QString() << QStringList{"Any", "None", "Attic", "Cellar"};
    QTest::newRow("chosen in the list")
        << QByteArray("Attic\r\n") << "Attic" << QStringList{"Any", "None", "Attic"};
    // The chosen name is added at the end, so a saved choice can still be shown after the list has
    // changed.
    QTest::newRow("chosen no longer listed")
        << QByteArray("Attic\r\n") << "Garage" << QStringList{"Any", "None", "Attic", "Garage"};
    QTest::newRow("a name listed twice is one item")
        << QByteArray("Attic\r\nAttic\r\n") << QString() << QStringList{"Any", "None", "Attic"};
}

void TestNotesSearch::locationFilterItems()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, chosen);
    QFETCH(QStringList, items);
    TempTree tree;
    const QString file = list == "<none>" ? tree.file(QStringLiteral("locations.txt"))
                                          : tree.write(QStringLiteral("locations.txt"), list);
    QCOMPARE(LocationFilterItems(file, chosen), items);
}

// This main creates a QApplication, which the form and the other widgets need before they can be
// constructed.
QTEST_MAIN(TestNotesSearch)
#include "tst_notessearch.moc"
