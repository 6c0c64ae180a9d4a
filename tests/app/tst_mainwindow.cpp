/*
 * Runs the main window, a TForm1, in process and checks it by its widgets, its settings and what
 * it reports. Before each test or data row, init() empties the settings folder and resets the
 * scripted prompter, the recording platform and the settings object. A test then builds a form
 * over these shared objects, acts on it with synthetic input or direct calls, and reads the
 * prompter's recorded calls where a message is expected. What a form writes in close() is checked
 * through a second form or by reading the file. Work that starts after show() runs from the event
 * loop, so tests wait for it with the QTRY macros.
 */
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"
#include "app/TForm1.h"
#include "app/Toptionsform.h"
#include "base/IniFile.h"
#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "search/TResultsGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace
{
// The texts come from the model, in model order, so column widths and the way the view is drawn
// play no part in the comparison.
QStringList headers(QTableView *grid)
{
    QStringList result;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        result << grid->model()->headerData(c, Qt::Horizontal).toString();
    return result;
}
} // namespace

// Forms are locals of the test functions, so they are gone before init() replaces the settings
// object they were built on. A form kept as a member would break that.
class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void firstStartUsesDefaults();
    void settingsSurviveARestart();
    void twoWindowsKeepEachOthersChanges_data();
    void twoWindowsKeepEachOthersChanges();
    void commandLineFolderWins();
    void commandLineNonFolderReportsFolderNotFound();
    void optionsDialogSwitchesDataColumn();
    void optionsDialogCancelChangesNothing();
    void ctrlCInSearchBoxGoesToTheCommand();
    void ctrlFAndCtrlLSelectTheSearchText_data();
    void ctrlFAndCtrlLSelectTheSearchText();
    void downOnLastRowKeepsFocus();
    void downAndUpMoveFocusToGrid();
    void developerModeShowsExtraControls();
    void unwritableSettingsReportedOnClose();
    void settingsAtTheSizeLimitKeptAndReportedOnClose();
    void browseForFolder();
    void resizeKeepsRowsFitted();
    void rightClickOnARowShowsTheGridMenu();
    void rightClickOffTheRowsShowsNothing();
    void countSurvivesAMenuHover();
    void tabVisitsTheWindowInReadingOrder();
    void positionRoundTrip_data();
    void positionRoundTrip();
    void displayScale_data();
    void displayScale();

private:
    // The form comes back hidden. A test that needs the search or the message of a start has to
    // call show() itself.
    std::unique_ptr<TForm1> makeForm(const QStringList &arguments = {});
    // A shown window searching a tree of three files.
    std::unique_ptr<TForm1> makeListedForm(TempTree &tree);
    // Stands in for message boxes and folder dialogs: it records each call and gives back the
    // answers queued by a test, so nothing blocks waiting for a user.
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    // Held by pointer so that init() can put a new object in its place for each test.
    std::unique_ptr<TIniSettings> settings;
};

// QtTest calls this slot by its name before every test function, and again before every row of a
// data-driven one, so no row sees the settings or prompts of the row before.
void TestMainWindow::init()
{
    // The folder goes first, with everything in it, including the developer-mode marker one of the
    // tests leaves there.
    QDir(SettingsFolder()).removeRecursively();
    prompter.clear();
    platform.calls.clear();
    // A new object is made after the folder is emptied, so nothing the old one held can reach the
    // next test.
    settings = std::make_unique<TIniSettings>();
    // The name becomes part of the path of the settings file, so it has to be set before a form
    // reads or writes through the object.
    settings->setProductName("Nembrel");
}

std::unique_ptr<TForm1> TestMainWindow::makeForm(const QStringList &arguments)
{
    return std::make_unique<TForm1>(prompter, platform, *settings, arguments);
}

// With the settings folder empty, the values here are the ones the form falls back to. The checks
// up to show() need no visible window, as the constructor has already set everything up.
void TestMainWindow::firstStartUsesDefaults()
{
    auto form = makeForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Nembrel"));
    QCOMPARE(form->foldered->text(), QString());
    QVERIFY(!form->recursecb->isChecked());
    QVERIFY(form->sortbycreationtime);
    QVERIFY(form->enabledata);
    QCOMPARE(form->penwidth, 8);
    QCOMPARE(form->pencolor, 255);
    // The third header follows sortbycreationtime: "Created" while it is true, "Last Modified"
    // once it is false, as the restart test checks.
    QCOMPARE(headers(form->grid), (QStringList{"Type", "Filename", "Created", "Data"}));
    QCOMPARE(form->grid->columnWidth(2), 200);
    QCOMPARE(form->grid->columnWidth(3), 44);
    QCOMPARE(form->StatusText(), QStringLiteral("  0 items"));
    QCOMPARE(form->locationsfile, JoinPath(SettingsFolder(), "locations.txt"));
    QCOMPARE(form->minimumSize(), QSize(900, 514));

    form->show();
    // The complaint about the empty folder box comes after show(), from the event loop, so it is
    // waited for. Exactly one prompt may appear.
    QTRY_COMPARE(prompter.calls.size(), 1);
    QCOMPARE(prompter.last().kind, QStringLiteral("info"));
    QCOMPARE(prompter.last().text, QStringLiteral("The search folder must be specified"));
    QCOMPARE(prompter.last().detail,
             QStringLiteral("Enter the full path of a folder at the bottom of the application window."));
    // Although the message is about the folder box, the focus has to be in the search box.
    QCOMPARE(QApplication::focusWidget(), form->finded);
}

// Every value set here differs from its default, for example a pen width of 3 against 8, so a
// value that was not saved shows up as the default in the second form.
void TestMainWindow::settingsSurviveARestart()
{
    TempTree tree;
    {
        // The inner block destroys the first form before the second is built, so the values can
        // only travel through what close() wrote.
        auto form = makeForm();
        form->foldered->setText(tree.path());
        form->recursecb->setChecked(true);
        form->sortbycreationtime = false;
        form->penwidth = 3;
        form->pencolor = 0xFF0000;
        form->lastreadnumfiles = 42;
        form->close();
    }
    // A failed write is reported through the prompter on close, so an empty list means the
    // settings were written without complaint.
    QVERIFY(prompter.calls.isEmpty());
    auto again = makeForm();
    QCOMPARE(again->foldered->text(), tree.path());
    QVERIFY(again->recursecb->isChecked());
    QVERIFY(!again->sortbycreationtime);
    QCOMPARE(again->penwidth, 3);
    QCOMPARE(again->pencolor, 0xFF0000);
    QCOMPARE(again->lastreadnumfiles, 42);
    QCOMPARE(headers(again->grid).at(2), QStringLiteral("Last Modified"));
}

// The second row matters because neither window then finds a file when it is built, so there are
// no stored values for either to compare its own with.
void TestMainWindow::twoWindowsKeepEachOthersChanges_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("settings written before") << true;
    QTest::newRow("first start of both") << false;
}

// Each window changes one check box, and each must write only its own change. B closes first and
// stores SearchNotes=1; A closes last and still has Notes off. If A wrote all its values, it would
// put SearchNotes back and lose B's change.
void TestMainWindow::twoWindowsKeepEachOthersChanges()
{
    QFETCH(bool, fileExists);
    TempTree tree;
    if (fileExists) {
        auto first = makeForm({tree.path()});
        first->close();
        // Guards the premise of this row: without a file on disk it would only repeat the other
        // one.
        QVERIFY(QFileInfo::exists(settings->GetFullIniFilename()));
    }
    // Two windows on one profile, each with its own view of the file.
    TIniSettings otherSettings;
    otherSettings.setProductName("Nembrel");
    auto a = makeForm({tree.path()});
    auto b = std::make_unique<TForm1>(prompter, platform, otherSettings, QStringList{tree.path()});
    a->show();
    b->show();
    QVERIFY(QTest::qWaitForWindowExposed(a.get()));
    QVERIFY(QTest::qWaitForWindowExposed(b.get()));
    // The click goes near the left edge, where the box itself is. A QCheckBox ignores clicks on
    // the empty part to the right of its text, so the centre of a wide one could miss.
    QTest::mouseClick(a->recursecb, Qt::LeftButton, {}, QPoint(8, a->recursecb->height() / 2));
    QTest::mouseClick(b->notescb, Qt::LeftButton, {}, QPoint(8, b->notescb->height() / 2));
    QVERIFY(a->recursecb->isChecked());
    QVERIFY(b->notescb->isChecked());
    b->close();
    a->close();
    // A fresh IniFile reads what is on disk, not what either settings object may remember.
    IniFile file(settings->GetFullIniFilename());
    QCOMPARE(file.value("Settings", "Recurse"), std::optional<QString>("1"));
    QCOMPARE(file.value("Settings", "SearchNotes"), std::optional<QString>("1"));
    // A window that changes nothing leaves both as they are.
    auto c = makeForm({tree.path()});
    // C is built on the settings object that window A used, while SearchNotes was stored through
    // the other one. Closing C must not write back an older value.
    c->close();
    QCOMPARE(IniFile(settings->GetFullIniFilename()).value("Settings", "SearchNotes"),
             std::optional<QString>("1"));
}

// The saved folder is a valid one too, so only precedence decides between them. The second
// argument shows that just the first is taken as the folder.
void TestMainWindow::commandLineFolderWins()
{
    TempTree saved;
    TempTree given;
    settings->writestring("Folder", saved.path());
    auto form = makeForm({given.path(), "ignored"});
    QCOMPARE(form->foldered->text(), given.path());
    // Connected before show(), so the search requested by the start cannot be missed.
    QSignalSpy searches(form.get(), &TForm1::searchRequested);
    form->show();
    QTRY_COMPARE(searches.size(), 1);
    QVERIFY(prompter.calls.isEmpty());
}

// The path exists but is a file. It is still put in the folder box as given, and is refused only
// once the window is shown, with the path as the detail of the message.
void TestMainWindow::commandLineNonFolderReportsFolderNotFound()
{
    TempTree tree;
    const QString file = tree.write("not-a-folder.txt");
    auto form = makeForm({file});
    QCOMPARE(form->foldered->text(), file);
    form->show();
    QTRY_COMPARE(prompter.calls.size(), 1);
    QCOMPARE(prompter.last().text, QStringLiteral("Folder not found"));
    QCOMPARE(prompter.last().detail, file);
}

// Switching the data column off only removes a column, while switching it on needs a new search to
// fill it. The count of search requests tells the two apart: 1 after the start, still 1 after
// switching off, 2 after switching on.
void TestMainWindow::optionsDialogSwitchesDataColumn()
{
    TempTree tree;
    auto form = makeForm({tree.path()});
    form->show();
    QSignalSpy searches(form.get(), &TForm1::searchRequested);
    QTRY_COMPARE(searches.size(), 1);
    QTRY_VERIFY(!form->searching); // a request during a search is dropped

    // ExecModal takes the place of running the dialog, so the lambda plays the user without a
    // nested event loop. It cannot use QVERIFY, which returns no value; on a wrong starting state
    // it answers Rejected instead, and the checks after optionsbtnClick() then fail.
    form->ExecModal = [](QDialog &dialog) {
        auto &options = static_cast<Toptionsform &>(dialog);
        if (options.windowTitle() != QLatin1String("Options") || !options.datacb->isChecked() ||
            !options.singleclickcb->isChecked())
            return int(QDialog::Rejected);
        options.datacb->setChecked(false);
        options.singleclickcb->setChecked(false);
        return int(QDialog::Accepted);
    };
    form->optionsbtnClick();
    QVERIFY(!form->enabledata);
    QVERIFY(!form->singleclick);
    QCOMPARE(form->grid->model()->columnCount(), 3);
    QCOMPARE(searches.size(), 1); // switching off does not search again

    form->ExecModal = [](QDialog &dialog) {
        static_cast<Toptionsform &>(dialog).datacb->setChecked(true);
        return int(QDialog::Accepted);
    };
    form->optionsbtnClick();
    QVERIFY(form->enabledata);
    QCOMPARE(headers(form->grid), (QStringList{"Type", "Filename", "Created", "Data"}));
    // The column comes back with its default width, not with a width of zero or whatever the view
    // gives a new column.
    QCOMPARE(form->grid->columnWidth(3), 44);
    QCOMPARE(searches.size(), 2);
}

// The dialog's check box really is changed before Rejected is returned, so this fails if the form
// reads the controls without looking at the result. All four columns must remain.
void TestMainWindow::optionsDialogCancelChangesNothing()
{
    auto form = makeForm();
    form->ExecModal = [](QDialog &dialog) {
        static_cast<Toptionsform &>(dialog).datacb->setChecked(false);
        return int(QDialog::Rejected);
    };
    form->optionsbtnClick();
    QVERIFY(form->enabledata);
    QCOMPARE(form->grid->model()->columnCount(), 4);
}

// QLineEdit normally claims Ctrl+C for its own copy when it has the focus. Here the key has to
// reach the window's copy command instead, even with text selected in the box.
void TestMainWindow::ctrlCInSearchBoxGoesToTheCommand()
{
    auto form = makeForm();
    form->show();
    // Shortcuts fire only in the active window, and QApplication::focusWidget() is null without
    // one, so activation is requested and waited for before the keys are sent.
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->finded->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->finded);
    QTest::keyClicks(form->finded, "abc");
    form->finded->selectAll();
    QSignalSpy copies(form->copyitem, &QAction::triggered);
    QSignalSpy names(form->copyfilename, &QAction::triggered);
    QTest::keyClick(form->finded, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copies.size(), 1);
    // The two commands differ only by Alt, so the count of the second must stay 0 after the plain
    // Ctrl+C.
    QCOMPARE(names.size(), 0);
    QTest::keyClick(form->finded, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(names.size(), 1);
    // The edit box kept its text and typing still reaches it.
    QTest::keyClick(form->finded, Qt::Key_End);
    QTest::keyClicks(form->finded, "d");
    QCOMPARE(form->finded->text(), QStringLiteral("abcd"));
}

// Two keys from two starting places. The grid and the folder box handle keys differently, and
// either could swallow the shortcut before the window sees it.
void TestMainWindow::ctrlFAndCtrlLSelectTheSearchText_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+F in the grid") << "grid" << int(Qt::Key_F);
    QTest::newRow("Ctrl+L in the grid") << "grid" << int(Qt::Key_L);
    QTest::newRow("Ctrl+F in the folder box") << "folder" << int(Qt::Key_F);
    QTest::newRow("Ctrl+L in the folder box") << "folder" << int(Qt::Key_L);
}

void TestMainWindow::ctrlFAndCtrlLSelectTheSearchText()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    TempTree tree;
    auto form = makeListedForm(tree);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClicks(form->finded, QStringLiteral("ab"));
    // The grid takes the focus, but its mouse events belong to its viewport. So the click below
    // goes to the viewport, while the focus check and the key use the grid itself.
    QWidget *start = from == QLatin1String("grid") ? static_cast<QWidget *>(form->grid)
                                                   : static_cast<QWidget *>(form->foldered);
    QTest::mouseClick(from == QLatin1String("grid") ? form->grid->viewport() : start, Qt::LeftButton, {},
                      QPoint(5, 5));
    QTRY_COMPARE(QApplication::focusWidget(), start);
    QTest::keyClick(start, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), form->finded);
    // Moving the focus is not enough: the whole text has to be selected, so that typing replaces
    // it.
    QCOMPARE(form->finded->selectedText(), QStringLiteral("ab"));
}

// The files are written before the form is made, so the search at start finds them. The search may
// still be running on return, so tests that use the rows first wait for three of them and for
// searching to become false.
std::unique_ptr<TForm1> TestMainWindow::makeListedForm(TempTree &tree)
{
    tree.write("one.txt");
    tree.write("two.txt");
    tree.write("three.txt");
    auto form = makeForm({tree.path()});
    form->show();
    QApplication::setActiveWindow(form.get());
    return form;
}

// With the last of three rows current, index 2, there is nowhere further down to go, so Down must
// leave the focus in the search box.
void TestMainWindow::downOnLastRowKeepsFocus()
{
    TempTree tree;
    auto form = makeListedForm(tree);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Given longer than the default five seconds of the QTRY macros, as the walk of the folder has
    // to finish within it.
    QTRY_COMPARE_WITH_TIMEOUT(form->grid->model()->rowCount(), 3, 10000);
    QTRY_VERIFY(!form->searching);
    form->grid->setCurrentIndex(form->grid->model()->index(2, 1));
    form->finded->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->finded);
    QTest::keyClick(form->finded, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), form->finded);
}

// The counterpart of the last-row test: Up on the first row stays in the search box, while an
// arrow that has a row to go to hands the focus to the grid.
void TestMainWindow::downAndUpMoveFocusToGrid()
{
    TempTree tree;
    auto form = makeListedForm(tree);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTRY_COMPARE_WITH_TIMEOUT(form->grid->model()->rowCount(), 3, 10000);
    QTRY_VERIFY(!form->searching);
    form->grid->setCurrentIndex(form->grid->model()->index(0, 1));
    form->finded->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->finded);
    QTest::keyClick(form->finded, Qt::Key_Up); // first row: stays
    QCOMPARE(QApplication::focusWidget(), form->finded);
    QTest::keyClick(form->finded, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->grid));

    // Row 1 has a neighbour on both sides, so the same Up key that did nothing on row 0 now moves
    // the focus.
    form->grid->setCurrentIndex(form->grid->model()->index(1, 1));
    form->finded->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->finded);
    QTest::keyClick(form->finded, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->grid));
}

// The mode depends on a file named developer-mode in the settings folder when the form is built.
// The first form runs without it, the second with it.
void TestMainWindow::developerModeShowsExtraControls()
{
    {
        auto form = makeForm();
        // The form is never shown, so isVisible() would be false for every control. isVisibleTo()
        // tells whether a control would appear if the form did.
        for (QWidget *w :
             {static_cast<QWidget *>(form->allrb), static_cast<QWidget *>(form->bothrb),
              static_cast<QWidget *>(form->ebayrb), static_cast<QWidget *>(form->alirb),
              static_cast<QWidget *>(form->ebayarchivecb), static_cast<QWidget *>(form->myrenamerbtn)})
            QVERIFY2(!w->isVisibleTo(form.get()), qPrintable(w->objectName()));
        QVERIFY(form->allrb->isChecked());
        QVERIFY(!form->onmycomputer);
        form->close();
        // compare() returns 0 for equal strings, so this holds when the fallback "absent" comes
        // back: closing must not store a setting whose check box the user could not see.
        QVERIFY(!settings->readstring("SearchEbayArchive", "absent").compare("absent"));
    }
    QDir().mkpath(SettingsFolder());
    // The file stays empty; its presence is enough.
    QFile marker(JoinPath(SettingsFolder(), "developer-mode"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    // Stored before the second form is built, because the form takes its check box state and
    // SearchingEbayArchive from the settings while it is constructed.
    settings->writebool("SearchEbayArchive", false);
    auto form = makeForm();
    QVERIFY(form->onmycomputer);
    QVERIFY(form->ebayarchivecb->isVisibleTo(form.get()));
    QVERIFY(form->bothrb->isVisibleTo(form.get()));
    QVERIFY(form->myrenamerbtn->isVisibleTo(form.get()));
    QVERIFY(!form->ebayarchivecb->isChecked());
    QVERIFY(!form->SearchingEbayArchive);
}

void TestMainWindow::unwritableSettingsReportedOnClose()
{
    // A file where the company folder should be: the settings folder cannot be made.
    const QString company = JoinPath(GetAppDataFolder(), "Brackwin");
    // init() removes only the settings folder, so the company folder above it may still exist from
    // an earlier test, and a file cannot be created in its place.
    QDir(company).removeRecursively();
    QFile blocker(company);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        auto form = makeForm();
        form->close();
    }
    // Removed before the checks: a failing QCOMPARE leaves the function at once, and the file left
    // behind would then stop every later test from making its settings folder.
    QFile::remove(company);
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(prompter.last().text,
             QStringLiteral("Unable to write to %1").arg(JoinPath(company, "Nembrel/Nembrel.ini")));
    // The system's reason comes with it.
    QCOMPARE(prompter.last().detail, qt_error_string(ENOTDIR));
}

void TestMainWindow::settingsAtTheSizeLimitKeptAndReportedOnClose()
{
    // A hand-edited file of exactly the size that is still read: the keys written on close would
    // make it larger, and then it would be refused at every start.
    const QString path = settings->GetFullIniFilename();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // The semicolon starts a comment line that holds the filler. The text so far is 23 bytes, so
    // kMaxSize - 24 filler bytes and the final newline bring it to exactly kMaxSize.
    QByteArray text = "[Settings]\nPenWidth=3\n;";
    text += QByteArray(IniFile::kMaxSize - text.size() - 1, 'x') + '\n';
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), qint64(text.size()));
    }
    {
        auto form = makeForm();
        // Shows that a file of this size is still read: without it the width would be the default
        // 8.
        QCOMPARE(form->penwidth, 3);
        form->close();
    }
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(prompter.last().text, QStringLiteral("Unable to write to %1").arg(path));
    QVERIFY2(prompter.last().detail.contains("16 MB"), qPrintable(prompter.last().detail));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The refused write must leave the old file byte for byte as it was, neither cut short nor
    // emptied.
    QVERIFY(file.readAll() == text);
}

// Three outcomes of the folder dialog: an existing folder is taken, a missing one is reported, and
// a cancel does nothing. In the last two the folder box keeps its earlier text.
void TestMainWindow::browseForFolder()
{
    TempTree tree;
    auto form = makeForm();
    prompter.answer(tree.path());
    form->browsebtnClick();
    QCOMPARE(prompter.last().kind, QStringLiteral("folder"));
    QCOMPARE(prompter.last().caption, QStringLiteral("Browse for folder"));
    QCOMPARE(form->foldered->text(), tree.path());

    // The scripted answer names a folder that was never created in the tree. The last prompt is
    // then the error message, which follows the folder dialog.
    prompter.answer(tree.file("gone"));
    form->browsebtnClick();
    QCOMPARE(prompter.last().text, QStringLiteral("Directory not found"));
    QCOMPARE(form->foldered->text(), tree.path());

    const int asked = prompter.calls.size();
    // No answer is queued, which the prompter treats as a cancel. Only the folder dialog itself
    // may be added to the calls, so an error message after it would make the count too high.
    form->browsebtnClick(); // cancelled
    QCOMPARE(prompter.calls.size(), asked + 1);
    QCOMPARE(form->foldered->text(), tree.path());
}

// The lower row is placed from the right edge leftwards, each control from its right-hand
// neighbour, and the folder box takes the width that is left. Measuring every gap from the
// neighbour keeps the checks free of font-dependent widths.
void TestMainWindow::resizeKeepsRowsFitted()
{
    auto form = makeForm();
    form->show();
    form->resize(1000, 600);
    QTRY_COMPARE(form->centralWidget()->width(), 1000);
    // Recurse, Notes, Words and the Location box stand together left of Help.
    QCOMPARE(form->findlocationcb->x(), form->helpbtn->x() - form->findlocationcb->width() - 40);
    QCOMPARE(form->findlocationlabel->x(), form->findlocationcb->x() - form->findlocationlabel->width() - 4);
    QCOMPARE(form->wordscb->x(), form->findlocationlabel->x() - form->wordscb->width() - 6);
    QCOMPARE(form->notescb->x(), form->wordscb->x() - form->notescb->width());
    QCOMPARE(form->recursecb->x(), form->notescb->x() - form->recursecb->width());
    QCOMPARE(form->browsebtn->x(), form->recursecb->x() - form->browsebtn->width() - 10);
    QCOMPARE(form->foldered->x() + form->foldered->width(), form->browsebtn->x() - 10);
    // The Preview button stands between the search box and Find.
    QCOMPARE(form->finded->x() + form->finded->width(), form->previewbtn->x() - 10);
    QCOMPARE(form->previewbtn->x() + form->previewbtn->width(), form->findbtn->x() - 8);
    QCOMPARE(form->grid->y() + form->grid->height(), form->browsebtn->y() - 10);
    QCOMPARE(form->openbtn->x() + form->openbtn->width(), 1000 - 10);
    // The clear button lies inside the search box, so its edges are compared with the box's own
    // and not with a neighbour's.
    QVERIFY(form->clearsearchbtn->geometry().right() <= form->finded->geometry().right());
    QVERIFY(form->clearsearchbtn->geometry().left() >= form->finded->geometry().left());
    const int columns = form->grid->columnWidth(0) + form->grid->columnWidth(1) + form->grid->columnWidth(2) +
                        form->grid->columnWidth(3);
    // The four columns fill the viewport exactly: a larger sum would need horizontal scrolling, a
    // smaller one would leave a gap at the right.
    QCOMPARE(columns, form->grid->viewport()->width());
}

void TestMainWindow::rightClickOnARowShowsTheGridMenu()
{
    TempTree tree;
    auto form = makeListedForm(tree);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTRY_VERIFY(!form->searching && form->grid->model()->rowCount() == 3);
    QDialog *shown = nullptr;
    QString shownName;
    // The name is copied while the dialog is alive. The pointer is used afterwards only to tell
    // that a dialog was run, never followed. Rejected makes the form treat the dialog as
    // cancelled.
    form->ExecModal = [&](QDialog &dialog) {
        shown = &dialog;
        shownName = dialog.metaObject()->className();
        return int(QDialog::Rejected);
    };
    TResultsGrid *grid = form->grid;
    // Through the window, so that the press becomes a context-menu request as on a desktop.
    const QPoint row =
        grid->viewport()->mapTo(form.get(), grid->visualRect(grid->model()->index(1, 1)).center());
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, row);
    QTRY_VERIFY(form->PopupMenu1->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(form->PopupMenu1));
    QVERIFY(!form->ShortcutsMenu->isVisible());
    // The right click also selects the row under it, so the commands of the menu act on that row.
    QCOMPARE(grid->selectedRow(), 1);
    // Every command of the grid, in order, with its separators; one of the two
    // "[Info]" items is shown, by the file's name.
    QStringList entries;
    for (QAction *action : form->PopupMenu1->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    QCOMPARE(entries, (QStringList{"openitem",
                                   "showinfolderitem",
                                   "-",
                                   "viewdataitem",
                                   "-",
                                   "renameitem",
                                   "infopui",
                                   "removeinfopi",
                                   "-",
                                   "deleteitem",
                                   "-",
                                   "setcreatedtimeitem",
                                   "setmodifieditem",
                                   "-",
                                   "copyitem",
                                   "copyfilename",
                                   "-",
                                   "editimageitem",
                                   "-",
                                   "propertiesitem"}));
    QVERIFY(form->infopui->isVisible() != form->removeinfopi->isVisible());
    int visible = 0;
    for (QAction *action : form->PopupMenu1->actions())
        visible += !action->isSeparator() && action->isVisible() &&
                   !form->PopupMenu1->actionGeometry(action).isEmpty();
    QCOMPARE(visible, 12); // eleven of the twelve commands (one "[Info]" item) and "Show in folder"
    // The set-file-time dialog is reached from the menu with the mouse.
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {},
                      form->PopupMenu1->actionGeometry(form->setmodifieditem).center());
    QTRY_VERIFY(shown);
    QCOMPARE(shownName, QStringLiteral("TSetFileTimeForm"));
    QVERIFY(!form->PopupMenu1->isVisible());
}

void TestMainWindow::rightClickOffTheRowsShowsNothing()
{
    TempTree tree;
    auto form = makeListedForm(tree);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTRY_VERIFY(!form->searching && form->grid->model()->rowCount() == 3);
    TResultsGrid *grid = form->grid;
    // Five pixels above the bottom of the viewport, well under three rows. The check that follows
    // makes sure no row is there, since otherwise the click would rightly open the menu.
    const QPoint below(20, grid->viewport()->height() - 5);
    QVERIFY(!grid->indexAt(below).isValid());
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, grid->viewport()->mapTo(form.get(), below));
    // There is nothing to wait for when no menu is expected, so pending events are delivered
    // first; a menu still on its way would otherwise go unnoticed.
    QCoreApplication::processEvents();
    QVERIFY(!QApplication::activePopupWidget());
    // Nor anywhere else in the window.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {},
                      form->centralWidget()->mapTo(form.get(), QPoint(5, 5)));
    QCoreApplication::processEvents();
    QVERIFY(!QApplication::activePopupWidget());
}

// Qt sends the window a status tip when a menu item is hovered, and a status bar showing such a
// message hides its ordinary widgets. So both the text and the visibility of sbpanel are checked,
// while the menu is open and after it closes.
void TestMainWindow::countSurvivesAMenuHover()
{
    TempTree tree;
    auto form = makeListedForm(tree);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTRY_VERIFY(!form->searching && form->grid->model()->rowCount() == 3);
    QCOMPARE(form->StatusText(), QStringLiteral("  3 items"));
    TResultsGrid *grid = form->grid;
    QTest::mouseClick(
        form->windowHandle(), Qt::RightButton, {},
        grid->viewport()->mapTo(form.get(), grid->visualRect(grid->model()->index(0, 1)).center()));
    QTRY_VERIFY(form->PopupMenu1->isVisible());
    for (QAction *item : {form->openitem, form->renameitem, form->copyitem})
        QTest::mouseMove(form->PopupMenu1, form->PopupMenu1->actionGeometry(item).center());
    // Once the last of the three items is active, the moves over all of them have been handled,
    // and the count can be checked.
    QTRY_COMPARE(form->PopupMenu1->activeAction(), form->copyitem);
    QCOMPARE(form->StatusText(), QStringLiteral("  3 items"));
    QVERIFY(form->sbpanel->isVisible());
    form->PopupMenu1->close();
    QCOMPARE(form->StatusText(), QStringLiteral("  3 items"));
    QVERIFY(form->sbpanel->isVisible());
}

// 17 presses of Tab from the search box visit 17 different controls and end where they began, so
// the list holds 18 names with "finded" first and last.
void TestMainWindow::tabVisitsTheWindowInReadingOrder()
{
    TempTree tree;
    auto form = makeListedForm(tree);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTRY_VERIFY(!form->searching && form->grid->model()->rowCount() == 3);
    form->finded->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->finded);
    QStringList visited;
    for (int i = 0; i < 18; ++i) {
        visited << QApplication::focusWidget()->objectName();
        // The last round only records the name. One more Tab would move the focus on to
        // "clearsearchbtn" and upset the Shift+Tab check below.
        if (i < 17)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The grid takes one stop; the order runs from top left to bottom right and round.
    QCOMPARE(visited,
             (QStringList{"finded", "clearsearchbtn", "previewbtn", "findbtn", "timebtn",
                          "updatelocationsbtn", "optionsbtn", "grid", "foldered", "browsebtn", "recursecb",
                          "notescb", "wordscb", "findlocationcb", "helpbtn", "aboutbtn", "openbtn", "finded"}));
    // From the first control Shift+Tab goes round to the last one, so the order is a closed ring
    // backwards too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->openbtn));
}

void TestMainWindow::positionRoundTrip_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("normal") << false;
    QTest::newRow("maximised") << true;
}

// Run 0 sets the rectangle; runs 1 and 2 and the form after the loop get it only from what the
// previous close() saved. Several rounds are needed because a small shift at each save, such as
// the height of a title bar, adds up.
void TestMainWindow::positionRoundTrip()
{
    QFETCH(bool, maximised);
    QRect normal;
    for (int run = 0; run < 3; ++run) {
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        if (run == 0) {
            form->setGeometry(140, 120, 1000, 640);
            QTRY_COMPARE(form->geometry(), QRect(140, 120, 1000, 640));
            normal = form->geometry();
        }
        if (maximised) {
            // Passes at once in run 0, where the window is not yet maximised. In later runs the
            // saved state alone has to maximise it.
            QTRY_VERIFY(run == 0 || form->isMaximized());
            if (run == 0)
                form->showMaximized();
            QTRY_VERIFY(form->isMaximized());
            // Closing a maximised window has to save the rectangle beneath it, so normalGeometry()
            // must not have become the size of the screen.
            QCOMPARE(form->normalGeometry(), normal);
        } else {
            QTRY_COMPARE(form->geometry(), normal);
        }
        form->close();
    }
    // The window never creeps: the same rectangle comes back every time.
    auto form = makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    if (maximised) {
        QTRY_VERIFY(form->isMaximized());
        // Leaving the maximised state brings out the restored rectangle, which is then compared
        // like that of a normal window.
        form->showNormal();
    }
    QTRY_COMPARE(form->geometry(), normal);
}

// The rows sit in pairs on both sides of each step: 110 and 111, 134 and 135, 170 and 171. The
// scale is chosen from fixed steps and is not the ratio to 96: 111 / 96 is about 1.16 but gives
// 1.25, and 171 / 96 is about 1.78 but gives 2.
void TestMainWindow::displayScale_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("scale");
    QTest::newRow("96") << 96.0 << 1.0;
    QTest::newRow("110") << 110.0 << 1.0;
    QTest::newRow("111") << 111.0 << 1.25;
    QTest::newRow("134") << 134.0 << 1.25;
    QTest::newRow("135") << 135.0 << 1.5;
    QTest::newRow("170") << 170.0 << 1.5;
    QTest::newRow("171") << 171.0 << 2.0;
}

void TestMainWindow::displayScale()
{
    QFETCH(double, dpi);
    QFETCH(double, scale);
    // DisplayScaleFor() is static and takes the DPI as an argument, so every step can be tested
    // without a window or a screen of that density.
    QCOMPARE(TForm1::DisplayScaleFor(dpi), scale);
}

// QTEST_MAIN creates the QApplication that widgets need before the test object runs; a main
// without a GUI would not do here.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
