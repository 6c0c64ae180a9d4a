/*
 * Drives the main window as a user would, by typing, clicking and changing files on disk, and
 * checks what the grid, the status text, the folder watcher and the stored settings make of it. A
 * test builds a small folder tree, opens the form on it with makeForm() and then sets off
 * searches. Walks run in the background, so a test waits with waitForSearch() or waitForFolder()
 * before it reads the results. The searching flag and the runner's current id show whether a walk
 * is running and whether a newer one has taken its place. Tests about stored settings destroy the
 * form and read the settings again.
 */
#include "FolderRights.h"
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include "app/MainSettings.h"
#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "app/Toptionsform.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "search/TFolderWatcher.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"
#include "search/TSearchRunner.h"
#include "search/WalkRules.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// A slot whose name ends in _data feeds the slot of the same name: Qt Test runs that slot once for
// each row, with init() and cleanup() around it, so rows share neither tree nor form.
class TestFormSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typingSearchesAndFillsTheGrid();
    void statusTexts_data();
    void statusTexts();
    void unreadableFoldersInStatusText();
    void recurseAndFolderTriggers();
    void optionsChangeWhatTheWalkEnters();
    void sizeColumnFromTheHeaderMenu();
    void timeButtonListsModifiedTimesNewestFirst();
    void escapeCancelsAndKeepsTheHitsFound();
    void keysThatChangeNoTextCancelNothing();
    void textChangeSupersedes();
    void requestDuringSearchSupersedes_data();
    void requestDuringSearchSupersedes();
    void folderTypedDuringRecursiveWalk();
    void folderColumnWithRecurse();
    void doubleClickWithSingleClickOpensOnce();
    void missingFolderLeavesEverything();
    void watcherRefreshesUnlessRenaming();
    void subfolderChangeRefreshesTheGrid_data();
    void subfolderChangeRefreshesTheGrid();
    void watchLimitIsSaidOnceInTheStatus();
    void walkCacheWatchLimitIsSaidInTheStatus();
    void gridCommands();
    void downOnLastRowKeepsFocus();
    void downFromTheSearchBoxSelectsTheFirstRow();
    void refreshKeepsTheSelectedFileInView_data();
    void refreshKeepsTheSelectedFileInView();
    void statusBarIsReadByItsText();
    void closingStopsTheWatcher();

private:
    void makeForm(const QString &folder);
    void waitForSearch();
    // Waits for the folder box's pause in typing and the search that follows.
    void waitForFolder();
    QStringList gridNames() const;

    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
    // Some tests reset and rebuild it midway, to see what a new window takes over from the
    // settings.
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TempTree> tree;
};

namespace
{

// The file has to be open for its time to be set. ReadWrite does not truncate, so the contents
// stay. Call it after the last write, because writing sets the time anew.
void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// The modification years fix the order that tests expect with the newest first: Grape 2023, Banana
// 2022, Cherry 2021, Apple 2020. Grape lies in a subfolder, so a plain search finds 3 items and a
// recursive one 4.
void TestFormSearch::init()
{
    QDir(SettingsFolder()).removeRecursively();
    prompter.clear();
    platform.calls.clear();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
    tree = std::make_unique<TempTree>();
    setModified(tree->write(QStringLiteral("apple.txt")), QDateTime(QDate(2020, 1, 1), QTime(10, 0)));
    setModified(tree->write(QStringLiteral("banana.txt")), QDateTime(QDate(2022, 1, 1), QTime(10, 0)));
    setModified(tree->write(QStringLiteral("cherry.doc")), QDateTime(QDate(2021, 1, 1), QTime(10, 0)));
    setModified(tree->write(QStringLiteral("sub/grape.txt")), QDateTime(QDate(2023, 1, 1), QTime(10, 0)));
}

void TestFormSearch::cleanup()
{
    // The form, with its watcher on the tree's folder, goes before the tree object.
    form.reset();
    tree.reset();
}

void TestFormSearch::makeForm(const QString &folder)
{
    form = std::make_unique<TForm1>(prompter, platform, *settings, QStringList{folder});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Key and focus tests need an active window, because QApplication::focusWidget() gives no
    // widget of a window that is not active.
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The first search runs once the window has been shown; the watcher starts at its end.
    QTRY_VERIFY(form->search->notify1()->isStarted() && !form->searching);
}

// Handles events until the searching flag drops. It returns at once when no search is running, so
// the caller must already have started one; for a change to the folder box, which starts its
// search later, use waitForFolder().
void TestFormSearch::waitForSearch()
{
    QTRY_VERIFY(!form->searching);
}

void TestFormSearch::waitForFolder()
{
    // The search starts only when the timer runs out. Looking at the searching flag alone would
    // find it still false and return before the search had begun.
    QTRY_VERIFY(!form->folderTimer->isActive());
    waitForSearch();
}

// Gives the names in row order, so comparing the list checks the sorting as well. It reads
// PlainTextRole because the display text of a hit can hold HTML that marks the matched letters.
QStringList TestFormSearch::gridNames() const
{
    QStringList names;
    const THitListModel *model = form->grid->hitModel();
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(
            model->index(row, THitListModel::FilenameColumn).data(THitListModel::PlainTextRole).toString());
    return names;
}

void TestFormSearch::typingSearchesAndFillsTheGrid()
{
    makeForm(tree->path());
    QCOMPARE(form->StatusText(), QStringLiteral("  3 items"));
    QCOMPARE(form->grid->objectName(), QStringLiteral("grid"));
    form->finded->setFocus();
    // Two keys mean two changes of the text: the search for "a" gives way to the one for "an", and
    // the wait covers the last of them.
    QTest::keyClicks(form->finded, QStringLiteral("an"));
    waitForSearch();
    QCOMPARE(gridNames(), QStringList{QStringLiteral("Banana.txt")});
    // Both places where "an" occurs are marked, one by one: B + an + an + a.txt.
    QCOMPARE(form->grid->hitModel()->index(0, THitListModel::FilenameColumn).data().toString(),
             QStringLiteral("<html>B<b>an</b><b>an</b>a.txt</html>"));
    QCOMPARE(form->StatusText(), QStringLiteral("  1 item"));
    // The search text is kept in capitals, whatever was typed.
    QCOMPARE(form->searchtext, QStringLiteral("AN"));
    QCOMPARE(form->lastreadfolder, tree->path() + QStringLiteral("/*.*"));
    QCOMPARE(form->lastreadnumfiles, 1);
    QVERIFY(!form->search->progressLabel()->isVisible());
}

// The rows cover the three forms of the count: plural for zero, singular for one, and a separator
// for thousands.
void TestFormSearch::statusTexts_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("status");
    QTest::newRow("none") << 0 << QStringLiteral("  0 items");
    QTest::newRow("one") << 1 << QStringLiteral("  1 item");
    QTest::newRow("thousands") << 2345 << QStringLiteral("  2,345 items");
}

void TestFormSearch::statusTexts()
{
    QFETCH(int, files);
    QFETCH(QString, status);
    // A tree of its own, because the one from init() already holds files that would spoil the
    // count.
    TempTree many;
    // With 0 files the loop below writes nothing, so the folder itself is made here.
    many.mkdir(QStringLiteral("."));
    for (int i = 0; i < files; ++i)
        many.write(QStringLiteral("f%1").arg(i));
    makeForm(many.path());
    QCOMPARE(form->StatusText(), status);
    QCOMPARE(form->grid->hitModel()->rowCount(), files);
}

void TestFormSearch::unreadableFoldersInStatusText()
{
    tree->write(QStringLiteral("closed 1/a.txt"));
    tree->write(QStringLiteral("closed 2/b.txt"));
    tree->write(QStringLiteral("sub/closed 3/c.txt"));
    // Rights are dropped before the window starts the threads that walk.
    const UnreadableFolder closed1(tree->file(QStringLiteral("closed 1")));
    const UnreadableFolder closed2(tree->file(QStringLiteral("closed 2")));
    const UnreadableFolder closed3(tree->file(QStringLiteral("sub/closed 3")));
    // Permission bits do not stop a privileged user such as root from reading a folder. The test
    // is skipped there, since its counts could not come out.
    if (!closed1.isEnforced() || !closed2.isEnforced() || !closed3.isEnforced())
        QSKIP("the folders can still be read: these rights cannot be dropped here");
    makeForm(tree->path());
    // Without recursion the closed folders are not entered, so none of them is reported.
    QCOMPARE(form->sbpanel->text(), QStringLiteral("  3 items"));
    QTest::mouseClick(form->recursecb, Qt::LeftButton);
    QVERIFY(form->recursecb->isChecked());
    waitForSearch();
    // The 3 files at the top and Grape make 4; the files in the closed folders are not counted,
    // only the folders themselves.
    QCOMPARE(form->sbpanel->text(), QStringLiteral("  4 items; 3 folders could not be read"));
    // The count names the first folder and lists them all on a click.
    QVERIFY2(form->sbpanel->toolTip().contains(tree->file(QStringLiteral("closed 1"))),
             qPrintable(form->sbpanel->toolTip()));
    QTest::mouseClick(form->sbpanel, Qt::LeftButton);
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(prompter.last().kind, QStringLiteral("info"));
    QCOMPARE(prompter.last().detail,
             QStringList({tree->file(QStringLiteral("closed 1")), tree->file(QStringLiteral("closed 2")),
                          tree->file(QStringLiteral("sub/closed 3"))})
                 .join(QLatin1Char('\n')));
    // Cleared so that the check at the end proves that no prompt came after this point.
    prompter.clear();
    QTest::mouseClick(form->recursecb, Qt::LeftButton);
    waitForSearch();
    QCOMPARE(form->sbpanel->text(), QStringLiteral("  3 items"));
    // The search folder itself.
    form->foldered->setText(tree->file(QStringLiteral("closed 1")));
    // Retried until it fits, because the new folder is taken up after a pause in typing and then
    // has to be searched. A closed search folder gets wording of its own, without a count of
    // folders.
    QTRY_COMPARE(form->sbpanel->text(), QStringLiteral("  0 items; the folder could not be read"));
    QCOMPARE(form->grid->hitModel()->rowCount(), 0);
    QVERIFY(prompter.calls.isEmpty());
}

// Hidden folders, Leave out folders and Stay on this file system, ticked and typed in the
// options dialog: each searches again at once and is kept in the settings. The mount
// below the folder is one of the test's mount table, from another device.
void TestFormSearch::optionsChangeWhatTheWalkEnters()
{
    tree->write(QStringLiteral("sub/.git/config.txt"));
    tree->write(QStringLiteral("node_modules/left.txt"));
    tree->write(QStringLiteral("mnt/mounted.txt"));
    // The mount table is shared by the whole process. The guard puts the empty one back on any way
    // out, including the early return of a failed check, so later tests do not see the made-up
    // mount.
    const auto restore = qScopeGuard([] { WalkRules::setMountTable({}); });
    QFile system(QStringLiteral("/proc/self/mountinfo"));
    QVERIFY(system.open(QIODevice::ReadOnly));
    // The real table with one more line in the mountinfo format: mount id, parent id, device,
    // root, mount point, options, then after the dash the type, source and further options. Device
    // 0:999 is what sets "mnt" apart from the folder around it. The canonical path is used because
    // the kernel lists mount points with symbolic links resolved.
    const QByteArray table =
        system.readAll() + "9000 1 0:999 / " +
        QFile::encodeName(QFileInfo(tree->file(QStringLiteral("mnt"))).canonicalFilePath()) +
        " rw - ext4 /dev/other rw\n";
    // The table is captured by copy, so the callable does not depend on the local variable.
    WalkRules::setMountTable([table] { return table; });
    makeForm(tree->path());
    QTest::mouseClick(form->recursecb, Qt::LeftButton);
    waitForSearch();
    // The 4 files of the fixture, Left and Mounted. Config lies in .git, a hidden folder, and is
    // not found yet.
    QCOMPARE(gridNames().size(), 6);
    // Runs one visit to the options dialog: it installs an ExecModal that applies the change and
    // clicks OK, presses the options button and waits for the search this starts. The change is
    // captured by reference, which is enough because the dialog is played before this helper
    // returns.
    const auto options = [&](const std::function<void(Toptionsform &)> &change) {
        form->ExecModal = [&](QDialog &dialog) {
            auto &options = static_cast<Toptionsform &>(dialog);
            dialog.show();
            if (QTest::qWaitForWindowExposed(&dialog))
                change(options);
            QTest::mouseClick(options.okbtn, Qt::LeftButton);
            return dialog.result();
        };
        QTest::mouseClick(form->optionsbtn, Qt::LeftButton);
        waitForSearch();
    };
    // A box wider than its caption takes clicks on the caption and its mark only.
    const auto tick = [](QCheckBox *box) {
        // Aims 8 pixels in from the left edge, at the mark; the default, the centre of the box,
        // may be empty space beside the caption.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    };
    options([&](Toptionsform &dialog) { tick(dialog.hiddencb); });
    QVERIFY(gridNames().contains(QStringLiteral("Config.txt")));
    QCOMPARE(gridNames().size(), 7);
    // Folders are typed one to a line. The blanks around .git are typed on purpose: they must not
    // count as part of the name, as the stored list shows at the end.
    options([](Toptionsform &dialog) {
        dialog.leaveouted->setFocus();
        QTest::keyClicks(dialog.leaveouted, QStringLiteral("node_modules"));
        QTest::keyClick(dialog.leaveouted, Qt::Key_Return);
        QTest::keyClicks(dialog.leaveouted, QStringLiteral(" .git "));
    });
    // From 7 to 5: Left goes with node_modules, and Config goes with .git although hidden folders
    // are still allowed.
    QCOMPARE(gridNames().size(), 5);
    QVERIFY(!gridNames().contains(QStringLiteral("Left.txt")));
    QVERIFY(!gridNames().contains(QStringLiteral("Config.txt")));
    options([&](Toptionsform &dialog) { tick(dialog.onefscb); });
    // Staying on one file system drops Mounted, which leaves the 4 files of the fixture.
    QCOMPARE(gridNames().size(), 4);
    QVERIFY(!gridNames().contains(QStringLiteral("Mounted.txt")));
    // Left-out folders are not watched either.
    for (const QString &folder : form->search->notify1()->subfolders())
        QVERIFY2(!folder.contains(QStringLiteral("node_modules")) && !folder.contains(QStringLiteral("mnt")),
                 qPrintable(folder));
    QVERIFY(prompter.calls.isEmpty());
    form.reset();
    // A second settings object, so the check sees what was stored and not what the form's own
    // object still holds in memory.
    TIniSettings reread;
    reread.setProductName(QStringLiteral("Nembrel"));
    const MainSettings kept = ReadMainSettings(reread, false);
    QVERIFY(kept.hiddenFolders);
    QVERIFY(kept.oneFileSystem);
    QCOMPARE(kept.excludeFolders, (QStringList{QStringLiteral("node_modules"), QStringLiteral(".git")}));
}

// Picked on the header's menu, the Size column shows each file's size, as read by the
// search it starts, and is kept in the settings.
void TestFormSearch::sizeColumnFromTheHeaderMenu()
{
    tree->write(QStringLiteral("sized.bin"), QByteArray(3000, 'x'));
    makeForm(tree->path());
    TResultsGrid *grid = form->grid;
    THitListModel *model = grid->hitModel();
    // -1 stands for a column that is not shown.
    QCOMPARE(model->sizeColumn(), -1);
    QHeaderView *header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(THitListModel::FilenameColumn) + 20,
                    header->height() / 2);
    // Sent to the window and not to the header, because Qt creates the context menu event while it
    // handles a window's mouse events. The point therefore has to be mapped from the header's
    // viewport to the form.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, header->viewport()->mapTo(form.get(), at));
    QMenu *menu = grid->headerMenu();
    QTRY_VERIFY(menu->isVisible());
    QAction *size = menu->findChild<QAction *>(QStringLiteral("sizecolumnitem"));
    QVERIFY(size && !size->isChecked());
    // Picked by a real click on the entry's place in the menu, which ticks the action and closes
    // the menu as it would for a user.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(size).center());
    waitForSearch();
    QVERIFY(form->search->readSizes());
    const int column = model->sizeColumn();
    QVERIFY(column > 0);
    const int row = model->rowOfPath(tree->file(QStringLiteral("sized.bin")));
    QVERIFY(row >= 0);
    // The expected text comes from QLocale, so the check holds whatever the number format of the
    // machine.
    QCOMPARE(model->index(row, column).data().toString(), QLocale().formattedDataSize(3000));
    QCOMPARE(
        model->index(model->rowOfPath(tree->file(QStringLiteral("apple.txt"))), column).data().toString(),
        QStringLiteral("0 bytes"));
    // The window is destroyed before the settings are read, so that whatever it stores on its way
    // out is included.
    form.reset();
    TIniSettings reread;
    reread.setProductName(QStringLiteral("Nembrel"));
    QVERIFY(ReadMainSettings(reread, false).sizeColumn);
    // The next window starts with it.
    makeForm(tree->path());
    QVERIFY(form->grid->hitModel()->sizeColumn() > 0);
}

void TestFormSearch::recurseAndFolderTriggers()
{
    makeForm(tree->path());
    form->recursecb->click();
    waitForSearch();
    QCOMPARE(form->StatusText(), QStringLiteral("  4 items"));
    form->foldered->setText(tree->file(QStringLiteral("sub")));
    waitForFolder();
    QCOMPARE(gridNames(), QStringList{QStringLiteral("Grape.txt")});
    // The watcher gives its folder with a slash at the end, also when the box was filled in
    // without one.
    QCOMPARE(form->search->notify1()->Directory(), tree->file(QStringLiteral("sub/")));
    // The item data folder as the search folder lists nothing.
    tree->write(QStringLiteral("___itemdata___/note.txt"));
    form->foldered->setText(tree->file(QStringLiteral("___itemdata___")));
    waitForFolder();
    // The note just written is there, yet the count stays at 0.
    QCOMPARE(form->StatusText(), QStringLiteral("  0 items"));
}

void TestFormSearch::timeButtonListsModifiedTimesNewestFirst()
{
    makeForm(tree->path());
    // Creation time is the default, so the first click on the button leads to modified times and
    // the second one back.
    QVERIFY(form->sortbycreationtime);
    form->timebtn->click();
    waitForSearch();
    QVERIFY(!form->sortbycreationtime);
    QCOMPARE(form->grid->model()->headerData(THitListModel::DateColumn, Qt::Horizontal).toString(),
             QStringLiteral("Last Modified"));
    // 2022, 2021, 2020: newest first. Grape is left out because recursion is off.
    QCOMPARE(gridNames(), (QStringList{QStringLiteral("Banana.txt"), QStringLiteral("Cherry.doc"),
                                       QStringLiteral("Apple.txt")}));
    QCOMPARE(form->grid->horizontalHeader()->sortIndicatorSection(), int(THitListModel::DateColumn));
    QCOMPARE(form->grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    form->timebtn->click();
    waitForSearch();
    QCOMPARE(form->grid->model()->headerData(THitListModel::DateColumn, Qt::Horizontal).toString(),
             QStringLiteral("Created"));
}

void TestFormSearch::escapeCancelsAndKeepsTheHitsFound()
{
    // 400 files spread over 40 folders by i % 40, 10 in each, to give the walk enough to do that
    // Escape can catch it running. With the 4 files of the fixture a full search finds 404.
    for (int i = 0; i < 400; ++i)
        tree->write(QStringLiteral("deep/d%1/file%2.txt").arg(i % 40).arg(i));
    makeForm(tree->path());
    form->recursecb->click();
    QVERIFY(form->searching);
    QCOMPARE(form->StatusText(), QStringLiteral(" Searching . . ."));
    QTest::keyClick(form->finded, Qt::Key_Escape);
    // The flag drops at the key press itself, while the walk may still need a moment to stop.
    QVERIFY(!form->searching);
    QVERIFY(form->escapesearch);
    // The walk stops; what it found is listed and the status says so.
    QTRY_VERIFY(form->StatusText() != QStringLiteral(" Search cancelled"));
    // How far the walk got depends on timing, so the expected text is built from the rows that are
    // listed, including the singular for exactly one.
    const int rows = form->grid->hitModel()->rowCount();
    QCOMPARE(form->StatusText(), QStringLiteral(" Search cancelled:  %1 item%2 found so far")
                                     .arg(rows)
                                     .arg(rows == 1 ? QString() : QStringLiteral("s")));
    QVERIFY(rows <= 404);
    QVERIFY(form->search->notify1()->isStarted());
    // A busy cursor set for the search must not stay behind after the cancel.
    QVERIFY(!QGuiApplication::overrideCursor());
    // Escape with no walk running changes nothing.
    QTest::keyClick(form->finded, Qt::Key_Escape);
    // The rows, and with them the partial result, are still in place.
    QCOMPARE(form->grid->hitModel()->rowCount(), rows);
    // The next search lists everything again.
    QTest::keyClick(form->finded, Qt::Key_Return);
    waitForSearch();
    QCOMPARE(form->StatusText(), QStringLiteral("  404 items"));
}

void TestFormSearch::keysThatChangeNoTextCancelNothing()
{
    makeForm(tree->path());
    form->finded->setFocus();
    form->findbtnClick();
    const quint64 running = form->search->runner()->currentId();
    // Backspace and Delete belong here because the search box is empty: they have nothing to
    // remove, so the text does not change.
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home,
                        Qt::Key_End, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_F5})
        QTest::keyClick(form->finded, key);
    QVERIFY(form->searching);
    // The same id means the walk was left running. The searching flag alone would also be true if
    // a new walk had taken its place.
    QCOMPARE(form->search->runner()->currentId(), running);
    waitForSearch();
    QCOMPARE(form->StatusText(), QStringLiteral("  3 items"));
    QCOMPARE(form->grid->hitModel()->rowCount(), 3);
}

void TestFormSearch::textChangeSupersedes()
{
    makeForm(tree->path());
    form->finded->setText(QStringLiteral("apple"));
    QVERIFY(form->searching);
    // Changed while the search for "apple" is still running, so that one has to give way.
    form->finded->setText(QStringLiteral("cherry"));
    waitForSearch();
    // The flag belongs to the newest search; the older walk may still be winding down. Waiting for
    // it and then delivering the queued events gives a late "apple" result its chance to show up
    // in the grid, where it would fail the check.
    form->search->runner()->waitForStopped();
    QCoreApplication::processEvents();
    QCOMPARE(gridNames(), QStringList{QStringLiteral("Cherry.doc")});
    QCOMPARE(form->StatusText(), QStringLiteral("  1 item"));
    // The clear button supersedes too and searches for everything.
    form->clearsearchbtn->click();
    waitForSearch();
    QCOMPARE(form->StatusText(), QStringLiteral("  3 items"));
}

// "control" is the object name of the button to click. The names come newest first by modification
// time; Grape joins only when the click turns recursion on.
void TestFormSearch::requestDuringSearchSupersedes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("recurse") << "recursecb"
                             << QStringList{"Grape.txt", "Banana.txt", "Cherry.doc", "Apple.txt"};
    QTest::newRow("time mode") << "timebtn" << QStringList{"Banana.txt", "Cherry.doc", "Apple.txt"};
    QTest::newRow("find button") << "findbtn" << QStringList{"Banana.txt", "Cherry.doc", "Apple.txt"};
}

void TestFormSearch::requestDuringSearchSupersedes()
{
    QFETCH(QString, control);
    QFETCH(QStringList, names);
    makeForm(tree->path());
    // Setting the field starts no search by itself; findbtnClick() below starts one that uses it.
    form->sortbycreationtime = false; // modified times are set by the fixture
    form->findbtnClick();
    QVERIFY(form->searching);
    const quint64 running = form->search->runner()->currentId();
    // The time button flips the mode. Starting from creation time makes its click end at modified
    // times, the order expected in all three rows.
    if (control == QLatin1String("timebtn"))
        form->sortbycreationtime = true; // the button switches back to modified times
    auto *button = form->findChild<QAbstractButton *>(control);
    QVERIFY(button);
    button->click();
    // The running walk gave way to a new one for what the controls now show.
    QVERIFY(form->search->runner()->currentId() > running);
    waitForSearch();
    // The walk that gave way may still report. Its events are delivered before the grid is read,
    // so a late result could not go unnoticed.
    form->search->runner()->waitForStopped();
    QCoreApplication::processEvents();
    QCOMPARE(gridNames(), names);
    QCOMPARE(form->StatusText(), QStringLiteral("  %1 items").arg(names.size()));
}

void TestFormSearch::folderTypedDuringRecursiveWalk()
{
    // Each level of a deeper tree holds files, so the walk of a parent lists many.
    for (int i = 0; i < 50; ++i)
        tree->write(QStringLiteral("sub/more/m%1.txt").arg(i));
    makeForm(tree->path());
    form->recursecb->click();
    waitForSearch();
    const QString target = tree->file(QStringLiteral("sub/more"));
    form->foldered->setFocus();
    form->foldered->selectAll();
    // Empties the box through the keyboard, so that the path is then typed from nothing.
    QTest::keyClick(form->foldered, Qt::Key_Delete);
    // The folder above the target: typed, then a pause starts its recursive walk.
    QTest::keyClicks(form->foldered, tree->path());
    QSignalSpy pauses(form->folderTimer, &QTimer::timeout);
    // Waits for the pause itself and not for the search after it, because the next keys have to
    // arrive while that walk is running.
    QVERIFY(pauses.wait());
    QVERIFY(form->searching);
    // The rest is typed one character at a time while that walk runs.
    for (const QChar c : target.mid(tree->path().size()))
        QTest::keyClick(form->foldered, c.toLatin1());
    QVERIFY(!form->searching); // the walk of a folder no longer shown stopped at once
    QCOMPARE(form->foldered->text(), target);
    waitForFolder();
    form->search->runner()->waitForStopped();
    QCoreApplication::processEvents();
    // 50 and not 51: Grape, in the folder above, would be here if results of the stopped walk had
    // slipped in.
    QCOMPARE(form->grid->hitModel()->rowCount(), 50);
    QCOMPARE(form->StatusText(), QStringLiteral("  50 items"));
    QCOMPARE(form->search->notify1()->Directory(), target + QLatin1Char('/'));
    // A folder box naming no folder lists nothing, quietly.
    QTest::keyClick(form->foldered, 'x');
    // The added letter makes the path end in "morex", which does not exist.
    waitForFolder();
    QCOMPARE(form->grid->hitModel()->rowCount(), 0);
    QCOMPARE(form->StatusText(), QStringLiteral("  0 items; folder not found"));
    QVERIFY(prompter.calls.isEmpty());
    // There is no folder to watch either, so the watcher is stopped and not left on the last good
    // one.
    QVERIFY(!form->search->notify1()->isStarted());
}

void TestFormSearch::folderColumnWithRecurse()
{
    makeForm(tree->path());
    THitListModel *model = form->grid->hitModel();
    QCOMPARE(model->columnCount(), 4);
    form->recursecb->click();
    waitForSearch();
    QCOMPARE(model->columnCount(), 5);
    // The logical number of the column, which the model uses. Its place on the screen is a
    // different number, hence the checks with visualIndex and logicalIndex.
    const int folder = model->folderColumn();
    QCOMPARE(model->headerData(folder, Qt::Horizontal).toString(), QStringLiteral("Folder"));
    // Shown right after Filename.
    QCOMPARE(form->grid->horizontalHeader()->visualIndex(folder), 2);
    QCOMPARE(form->grid->horizontalHeader()->logicalIndex(2), folder);
    // The cell shows the path below the search folder: "sub" for Grape, and nothing for files that
    // lie in the search folder itself.
    for (int row = 0; row < model->rowCount(); ++row)
        QCOMPARE(model->index(row, folder).data().toString(),
                 gridNames().at(row) == QLatin1String("Grape.txt") ? QStringLiteral("sub") : QString());
    // It sorts like the other columns: descending first, then ascending.
    QHeaderView *header = form->grid->horizontalHeader();
    const QPoint onHeader(header->sectionViewportPosition(folder) + header->sectionSize(folder) / 2,
                          header->height() / 2);
    // The first click sorts descending, which puts "sub" above the empty cells.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onHeader);
    QCOMPARE(model->index(0, folder).data().toString(), QStringLiteral("sub"));
    QCOMPARE(header->sortIndicatorSection(), folder);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onHeader);
    // Row 3 is the last of the 4: ascending now, with the empty cells first.
    QCOMPARE(model->index(3, folder).data().toString(), QStringLiteral("sub"));
    // Its width is kept in the settings.
    form->grid->setColumnWidth(folder, 321);
    form->recursecb->click();
    waitForSearch();
    QCOMPARE(model->columnCount(), 4);
    // The column goes away with recursion.
    QCOMPARE(model->folderColumn(), -1);
    form->close();
    form.reset();
    makeForm(tree->path());
    // The new window has recursion off and so no folder column. The width is asked from the grid,
    // which has to remember it for the next time the column appears.
    QCOMPARE(form->grid->folderColumnWidth(), 321);
}

void TestFormSearch::doubleClickWithSingleClickOpensOnce()
{
    makeForm(tree->path());
    QVERIFY(form->singleclick);
    // Counts how often the open action fires; whichever click causes it, it must come to one in
    // total.
    QSignalSpy opens(form->openitem, &QAction::triggered);
    TResultsGrid *grid = form->grid;
    const QPoint nameCell =
        grid->visualRect(grid->hitModel()->index(1, THitListModel::FilenameColumn)).center();
    // Through the window, as the window system delivers a double click: press,
    // release, press, double click, release.
    const QPoint inWindow = grid->viewport()->mapTo(form.get(), nameCell);
    QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, inWindow);
    QTRY_COMPARE(opens.count(), 1);
    // Gives a second opening, set off late by the rest of the double click, the chance to arrive
    // before the count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(opens.count(), 1);
    // Without single-click opening the double click itself opens.
    form->singleclick = false;
    QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, inWindow);
    QTRY_COMPARE(opens.count(), 2);
}

void TestFormSearch::missingFolderLeavesEverything()
{
    makeForm(tree->path());
    const QString watched = form->search->notify1()->Directory();
    form->foldered->setText(tree->file(QStringLiteral("gone")));
    // Called at once, ahead of the pause after typing. An explicit search for a folder that is not
    // there tells the user so, while the pause alone just lists nothing.
    form->findbtnClick();
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(prompter.last().text, QStringLiteral("Folder not found"));
    // The old hits, their count and the watched folder stay as they were.
    QCOMPARE(form->grid->hitModel()->rowCount(), 3);
    QCOMPARE(form->StatusText(), QStringLiteral("  3 items"));
    QCOMPARE(form->search->notify1()->Directory(), watched);
}

void TestFormSearch::watcherRefreshesUnlessRenaming()
{
    makeForm(tree->path());
    // Set up before the file is written, so that the notice cannot come too early to be recorded.
    QSignalSpy notices(form->search->notify1(), &TFolderWatcher::OnChanged);
    tree->write(QStringLiteral("date.txt"));
    QVERIFY(notices.wait());
    waitForSearch();
    // Retried, because the search that lists the new file may start some time after the notice.
    QTRY_COMPARE(form->grid->hitModel()->rowCount(), 4);

    // While this flag is set a notice starts no search, so a rename made by the program itself
    // does not reload the grid under it.
    form->renaming = true;
    QVERIFY(QFile::rename(tree->file(QStringLiteral("date.txt")), tree->file(QStringLiteral("fig.txt"))));
    QVERIFY(notices.wait());
    QVERIFY(!form->searching);
    // The old name is still listed although the file on disk is now fig.txt: proof that the notice
    // was passed over.
    QCOMPARE(gridNames().count(QStringLiteral("Date.txt")), 1);
    form->renaming = false;
}

void TestFormSearch::subfolderChangeRefreshesTheGrid_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("names");
    const QStringList all{"Grape.txt", "Kiwi.txt", "Banana.txt", "Cherry.doc", "Apple.txt"};
    // Lime is dated 2024, newer than the rest, so it comes first.
    QTest::newRow("file created deep") << "create" << QStringList{"Lime.txt"} + all;
    QTest::newRow("file deleted deep")
        << "delete" << QStringList{"Grape.txt", "Banana.txt", "Cherry.doc", "Apple.txt"};
    // The same names as before: a renamed folder changes no file name, so the test looks at the
    // folder column for this row.
    QTest::newRow("folder renamed deep") << "rename" << all;
    QTest::newRow("folder moved in deep") << "move in" << QStringList{"Lime.txt"} + all;
}

void TestFormSearch::subfolderChangeRefreshesTheGrid()
{
    QFETCH(QString, change);
    QFETCH(QStringList, names);
    // Dated June 2022, which places Kiwi between Grape (2023) and Banana (January 2022).
    setModified(tree->write(QStringLiteral("sub/deeper/kiwi.txt")),
                QDateTime(QDate(2022, 6, 1), QTime(10, 0)));
    makeForm(tree->path());
    form->sortbycreationtime = false; // modified times are set by the fixture
    QTest::mouseClick(form->recursecb, Qt::LeftButton);
    waitForSearch();
    QCOMPARE(gridNames(), (QStringList{"Grape.txt", "Kiwi.txt", "Banana.txt", "Cherry.doc", "Apple.txt"}));
    // The two are "sub" and "sub/deeper"; the search folder itself is not part of this number.
    QCOMPARE(form->search->notify1()->watchedSubfolders(), 2);
    // A second tree that is not being watched, so that making Lime there causes no notice; the
    // notice has to come from moving its folder in.
    TempTree outside;
    setModified(outside.write(QStringLiteral("moved/lime.txt")), QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
    QSignalSpy notices(form->search->notify1(), &TFolderWatcher::OnChanged);
    if (change == QLatin1String("create"))
        setModified(tree->write(QStringLiteral("sub/deeper/lime.txt")),
                    QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
    else if (change == QLatin1String("delete"))
        QVERIFY(QFile::remove(tree->file(QStringLiteral("sub/deeper/kiwi.txt"))));
    else if (change == QLatin1String("rename"))
        QVERIFY(QDir().rename(tree->file(QStringLiteral("sub/deeper")),
                              tree->file(QStringLiteral("sub/renamed"))));
    else
        QVERIFY(QDir().rename(outside.file(QStringLiteral("moved")),
                              tree->file(QStringLiteral("sub/deeper/moved"))));
    // No key pressed: the watcher's notice searches again.
    QVERIFY(notices.wait(10000));
    // Creating a file and then setting its time can cause more than one refresh, and an early one
    // may show Lime with the wrong date. The comparison is repeated until the order is right.
    QTRY_COMPARE_WITH_TIMEOUT(gridNames(), names, 10000);
    QCOMPARE(form->StatusText(), QStringLiteral("  %1 items").arg(names.size()));
    if (change == QLatin1String("rename"))
        QCOMPARE(form->grid->hitModel()
                     ->index(names.indexOf("Kiwi.txt"), form->grid->hitModel()->folderColumn())
                     .data()
                     .toString(),
                 QStringLiteral("sub/renamed"));
}

void TestFormSearch::watchLimitIsSaidOnceInTheStatus()
{
    tree->write(QStringLiteral("sub/deeper/kiwi.txt"));
    makeForm(tree->path());
    // Room for one subfolder, set before recursion is turned on because "sub" and "sub/deeper" are
    // then to be watched.
    form->search->notify1()->setWatchLimit(1);
    QTest::mouseClick(form->recursecb, Qt::LeftButton);
    waitForSearch();
    const QString notice =
        QStringLiteral("; too many folders to watch: changes deeper down show at the next search");
    // 3 files at the top, Grape and Kiwi make 5. The notice comes after the count.
    QCOMPARE(form->StatusText(), QStringLiteral("  5 items") + notice);
    QCOMPARE(form->search->notify1()->watchedSubfolders(), 1);
    // The folder nearest the top is watched ...
    QSignalSpy notices(form->search->notify1(), &TFolderWatcher::OnChanged);
    tree->write(QStringLiteral("sub/lime.txt"));
    QVERIFY(notices.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(form->StatusText(), QStringLiteral("  6 items") + notice, 10000);
    // ... the one below it is seen at the next search.
    tree->write(QStringLiteral("sub/deeper/mango.txt"));
    // Half a second without a signal: the new file lies in the folder that got no watch.
    QVERIFY(!notices.wait(500));
    form->finded->setFocus();
    QTest::keyClick(form->finded, Qt::Key_Return);
    waitForSearch();
    // The search the user starts walks all the folders itself, so it finds Mango without any
    // notice.
    QCOMPARE(form->StatusText(), QStringLiteral("  7 items") + notice);
    // Without subfolders nothing is left unwatched.
    QTest::mouseClick(form->recursecb, Qt::LeftButton);
    waitForSearch();
    QCOMPARE(form->StatusText(), QStringLiteral("  3 items"));
}

void TestFormSearch::walkCacheWatchLimitIsSaidInTheStatus()
{
    tree->write(QStringLiteral("sub/deeper/kiwi.txt"));
    makeForm(tree->path());
    // The walk cache's own watches run out; the window's watcher has room.
    form->search->runner()->walkCache().watches().setLimit(1);
    QTest::mouseClick(form->recursecb, Qt::LeftButton);
    waitForSearch();
    // The folders are watched after the first walk: the next one finds the limit reached.
    form->finded->setFocus();
    QTest::keyClick(form->finded, Qt::Key_Return);
    waitForSearch();
    QCOMPARE(
        form->StatusText(),
        QStringLiteral("  5 items; too many folders to watch: changes deeper down show at the next search"));
    // Shows where the status text came from: the window's own watcher has not reached its limit,
    // so it must be the walk cache that did.
    QVERIFY(!form->search->notify1()->watchLimitReached());
}

void TestFormSearch::gridCommands()
{
    makeForm(tree->path());
    QSignalSpy opens(form->openitem, &QAction::triggered);
    QSignalSpy data(form->viewdataitem, &QAction::triggered);
    TResultsGrid *grid = form->grid;
    const QPoint nameCell =
        grid->visualRect(grid->hitModel()->index(1, THitListModel::FilenameColumn)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, nameCell);
    // The first half of the test relies on single-click opening; it is switched off below to show
    // that one click then opens nothing and a double click or Return does.
    QCOMPARE(opens.count(), 1); // single click opens by default
    QCOMPARE(form->SelectedFilePath(), grid->hitModel()->GetHitPath(1));
    form->singleclick = false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, nameCell);
    QCOMPARE(opens.count(), 1);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, nameCell);
    QCOMPARE(opens.count(), 2);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(opens.count(), 3);
    const QPoint dataCell = grid->visualRect(grid->hitModel()->index(0, THitListModel::DataColumn)).center();
    int dialogs = 0;
    // Stands in for the dialog and returns Rejected without showing it, so the test neither waits
    // for input nor saves anything.
    form->ExecModal = [&](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    // Row 0 of the data column: a click there leads to the item data and not to opening the file.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, dataCell);
    QCOMPARE(data.count(), 1);
    QCOMPARE(dialogs, 1); // the item data dialog
}

void TestFormSearch::downOnLastRowKeepsFocus()
{
    makeForm(tree->path());
    form->finded->setFocus();
    // Row 2 is the last of the 3, so Down has nowhere to go and the search box keeps the focus.
    form->grid->selectRowOf(2);
    QTest::keyClick(form->finded, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), form->finded);
    form->grid->selectRowOf(0);
    QTest::keyClick(form->finded, Qt::Key_Down);
    // The cast gives both sides the type QWidget *, which QCOMPARE needs to compare them.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->grid));
}

void TestFormSearch::downFromTheSearchBoxSelectsTheFirstRow()
{
    makeForm(tree->path());
    // A fresh list has no selection. This is the starting point that makes Down choose row 0 and
    // not the row after the selected one.
    QVERIFY(!form->grid->selectionModel()->hasSelection());
    form->finded->setFocus();
    QTest::keyClick(form->finded, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->grid));
    QCOMPARE(form->grid->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(form->grid->selectedRow(), 0);
    QCOMPARE(form->SelectedFilePath(), form->grid->hitModel()->GetHitPath(0));
    // The next Down reaches the grid itself and moves on by one row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(form->grid->selectedRow(), 1);
}

// The three changes differ in where they touch the list: at its end, above the selection, or in
// the item data folder, which is not listed.
void TestFormSearch::refreshKeepsTheSelectedFileInView_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("file created") << "create";
    QTest::newRow("another file deleted") << "delete";
    QTest::newRow("associated data saved") << "data";
}

void TestFormSearch::refreshKeepsTheSelectedFileInView()
{
    QFETCH(QString, change);
    TempTree many;
    // One minute apart, so the order is definite: with the newest first, file119 is row 0 and
    // file000 is row 119.
    for (int i = 0; i < 120; ++i)
        setModified(many.write(QStringLiteral("file%1.txt").arg(i, 3, 10, QLatin1Char('0'))),
                    QDateTime(QDate(2020, 1, 1), QTime(10, 0)).addSecs(i * 60));
    makeForm(many.path());
    form->sortbycreationtime = false; // modified times are set by the fixture
    form->finded->setFocus();
    // Searches again, because the first search ran before the switch to modified times.
    QTest::keyClick(form->finded, Qt::Key_Return);
    waitForSearch();
    TResultsGrid *grid = form->grid;
    QCOMPARE(grid->hitModel()->rowCount(), 120);
    // Down from the search box, then far down the list by keys.
    QTest::keyClick(form->finded, Qt::Key_Down);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(grid, Qt::Key_PageDown);
    QTest::keyClick(grid, Qt::Key_Up);
    const int row = grid->selectedRow();
    // Makes sure the selection is well down the list, so that keeping it in view cannot succeed by
    // chance at the top.
    QVERIFY2(row > 40, qPrintable(QString::number(row)));
    const QString path = form->SelectedFilePath();
    // The height on the screen at which the selected row stands, compared with the same value
    // after the refresh.
    const int top = grid->visualRect(grid->hitModel()->index(row, 1)).top();
    QVERIFY(grid->verticalScrollBar()->value() > 0);

    QSignalSpy notices(form->search->notify1(), &TFolderWatcher::OnChanged);
    // new.txt is dated 2019, older than the rest, and lands at the bottom. Deleting file119
    // removes row 0 instead, so the selected file moves up by one row number, and the scroll
    // position has to follow for it to stay at the same height.
    if (change == QLatin1String("create"))
        setModified(many.write(QStringLiteral("new.txt")), QDateTime(QDate(2019, 1, 1), QTime(10, 0)));
    else if (change == QLatin1String("delete"))
        QVERIFY(QFile::remove(many.file(QStringLiteral("file119.txt"))));
    else
        many.write(QStringLiteral("___itemdata___/") + QFileInfo(path).completeBaseName() +
                   QStringLiteral(".txt"));
    QVERIFY(notices.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!form->searching && grid->hitModel()->rowCount() > 0, 10000);
    // The file is what counts, not the row number, which may have changed.
    QCOMPARE(form->SelectedFilePath(), path);
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
    const QRect shown = grid->visualRect(grid->hitModel()->index(grid->selectedRow(), 1));
    QVERIFY(grid->viewport()->rect().contains(shown));
    // Where it was on the screen, also when a row above it went away.
    QCOMPARE(shown.top(), top);
}

void TestFormSearch::statusBarIsReadByItsText()
{
    makeForm(tree->path());
    // Fetched once and read again after a search: the same accessible object has to follow the
    // text, so that a screen reader gets the current count.
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(form->sbpanel);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("  3 items"));
    form->finded->setFocus();
    QTest::keyClicks(form->finded, QStringLiteral("an"));
    waitForSearch();
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("  1 item"));
}

void TestFormSearch::closingStopsTheWatcher()
{
    makeForm(tree->path());
    QVERIFY(form->search->notify1()->isStarted());
    // close() hides the window but leaves the object alive, since the test still holds it. That is
    // why the watcher and the grid can be read afterwards.
    form->close();
    QVERIFY(!form->search->notify1()->isStarted());
    QCOMPARE(form->grid->hitModel()->rowCount(), 0);
}

QTEST_MAIN(TestFormSearch)
#include "tst_formsearch.moc"
