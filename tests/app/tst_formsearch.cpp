#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "search/TFolderWatcher.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"
#include "search/TSearchRunner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <memory>

class TestFormSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typingSearchesAndFillsTheGrid();
    void statusTexts_data();
    void statusTexts();
    void recurseAndFolderTriggers();
    void timeButtonListsModifiedTimesNewestFirst();
    void keyInSearchBoxCancels();
    void textChangeSupersedes();
    void requestDuringSearchIsDropped();
    void missingFolderLeavesEverything();
    void watcherRefreshesUnlessRenaming();
    void gridCommands();
    void downOnLastRowKeepsFocus();
    void closingStopsTheWatcher();

private:
    void makeForm(const QString &folder);
    void waitForSearch();
    QStringList gridNames() const;

    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TempTree> tree;
};

namespace
{

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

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
    form.reset();
    tree.reset();
}

void TestFormSearch::makeForm(const QString &folder)
{
    form = std::make_unique<TForm1>(prompter, platform, *settings, QStringList{folder});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The first search runs once the window has been shown; the watcher starts at its end.
    QTRY_VERIFY(form->search->notify1()->isStarted() && !form->searching);
}

void TestFormSearch::waitForSearch()
{
    QTRY_VERIFY(!form->searching);
}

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
    QCOMPARE(form->sb->currentMessage(), QStringLiteral("  3 items"));
    QCOMPARE(form->grid->objectName(), QStringLiteral("grid"));
    form->finded->setFocus();
    QTest::keyClicks(form->finded, QStringLiteral("an"));
    waitForSearch();
    QCOMPARE(gridNames(), QStringList{QStringLiteral("Banana.txt")});
    QCOMPARE(form->grid->hitModel()->index(0, THitListModel::FilenameColumn).data().toString(),
             QStringLiteral("<html>B<b>an</b><b>an</b>a.txt</html>"));
    QCOMPARE(form->sb->currentMessage(), QStringLiteral("  1 item"));
    QCOMPARE(form->searchtext, QStringLiteral("AN"));
    QCOMPARE(form->lastreadfolder, tree->path() + QStringLiteral("/*.*"));
    QCOMPARE(form->lastreadnumfiles, 1);
    QVERIFY(!form->search->progressLabel()->isVisible());
}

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
    TempTree many;
    many.mkdir(QStringLiteral("."));
    for (int i = 0; i < files; ++i)
        many.write(QStringLiteral("f%1").arg(i));
    makeForm(many.path());
    QCOMPARE(form->sb->currentMessage(), status);
    QCOMPARE(form->grid->hitModel()->rowCount(), files);
}

void TestFormSearch::recurseAndFolderTriggers()
{
    makeForm(tree->path());
    form->recursecb->click();
    waitForSearch();
    QCOMPARE(form->sb->currentMessage(), QStringLiteral("  4 items"));
    form->foldered->setText(tree->file(QStringLiteral("sub")));
    waitForSearch();
    QCOMPARE(gridNames(), QStringList{QStringLiteral("Grape.txt")});
    QCOMPARE(form->search->notify1()->Directory(), tree->file(QStringLiteral("sub/")));
    // The item data folder as the search folder lists nothing.
    tree->write(QStringLiteral("___itemdata___/note.txt"));
    form->foldered->setText(tree->file(QStringLiteral("___itemdata___")));
    waitForSearch();
    QCOMPARE(form->sb->currentMessage(), QStringLiteral("  0 items"));
}

void TestFormSearch::timeButtonListsModifiedTimesNewestFirst()
{
    makeForm(tree->path());
    QVERIFY(form->sortbycreationtime);
    form->timebtn->click();
    waitForSearch();
    QVERIFY(!form->sortbycreationtime);
    QCOMPARE(form->grid->model()->headerData(THitListModel::DateColumn, Qt::Horizontal).toString(),
             QStringLiteral("Last Modified"));
    QCOMPARE(gridNames(), (QStringList{QStringLiteral("Banana.txt"), QStringLiteral("Cherry.doc"),
                                       QStringLiteral("Apple.txt")}));
    QCOMPARE(form->grid->horizontalHeader()->sortIndicatorSection(), int(THitListModel::DateColumn));
    QCOMPARE(form->grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    form->timebtn->click();
    waitForSearch();
    QCOMPARE(form->grid->model()->headerData(THitListModel::DateColumn, Qt::Horizontal).toString(),
             QStringLiteral("Created"));
}

void TestFormSearch::keyInSearchBoxCancels()
{
    makeForm(tree->path());
    form->findbtnClick();
    QVERIFY(form->searching);
    QCOMPARE(form->sb->currentMessage(), QStringLiteral(" Searching . . ."));
    QTest::keyClick(form->finded, Qt::Key_Escape);
    QVERIFY(!form->searching);
    QVERIFY(form->escapesearch);
    form->search->runner()->waitForStopped();
    QCoreApplication::processEvents();
    QCOMPARE(form->grid->hitModel()->rowCount(), 0);
    QCOMPARE(form->sb->currentMessage(), QStringLiteral(" Searching . . ."));
    QVERIFY(form->search->notify1()->isStarted());
}

void TestFormSearch::textChangeSupersedes()
{
    makeForm(tree->path());
    form->finded->setText(QStringLiteral("apple"));
    QVERIFY(form->searching);
    form->finded->setText(QStringLiteral("cherry"));
    waitForSearch();
    form->search->runner()->waitForStopped();
    QCoreApplication::processEvents();
    QCOMPARE(gridNames(), QStringList{QStringLiteral("Cherry.doc")});
    QCOMPARE(form->sb->currentMessage(), QStringLiteral("  1 item"));
    // The clear button supersedes too and searches for everything.
    form->clearsearchbtn->click();
    waitForSearch();
    QCOMPARE(form->sb->currentMessage(), QStringLiteral("  3 items"));
}

void TestFormSearch::requestDuringSearchIsDropped()
{
    makeForm(tree->path());
    form->findbtnClick();
    const quint64 running = form->search->runner()->currentId();
    form->findbtnClick();
    form->recursecb->click();
    QCOMPARE(form->search->runner()->currentId(), running);
    waitForSearch();
    QCOMPARE(form->sb->currentMessage(), QStringLiteral("  3 items"));
}

void TestFormSearch::missingFolderLeavesEverything()
{
    makeForm(tree->path());
    const QString watched = form->search->notify1()->Directory();
    form->foldered->setText(tree->file(QStringLiteral("gone")));
    form->findbtnClick();
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(prompter.last().text, QStringLiteral("Folder not found"));
    QCOMPARE(form->grid->hitModel()->rowCount(), 3);
    QCOMPARE(form->sb->currentMessage(), QStringLiteral("  3 items"));
    QCOMPARE(form->search->notify1()->Directory(), watched);
}

void TestFormSearch::watcherRefreshesUnlessRenaming()
{
    makeForm(tree->path());
    QSignalSpy notices(form->search->notify1(), &TFolderWatcher::OnChanged);
    tree->write(QStringLiteral("date.txt"));
    QVERIFY(notices.wait());
    waitForSearch();
    QTRY_COMPARE(form->grid->hitModel()->rowCount(), 4);

    form->renaming = true;
    QVERIFY(QFile::rename(tree->file(QStringLiteral("date.txt")), tree->file(QStringLiteral("fig.txt"))));
    QVERIFY(notices.wait());
    QVERIFY(!form->searching);
    QCOMPARE(gridNames().count(QStringLiteral("Date.txt")), 1);
    form->renaming = false;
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
    form->ExecModal = [&](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, dataCell);
    QCOMPARE(data.count(), 1);
    QCOMPARE(dialogs, 1); // the item data dialog
}

void TestFormSearch::downOnLastRowKeepsFocus()
{
    makeForm(tree->path());
    form->finded->setFocus();
    form->grid->selectRowOf(2);
    QTest::keyClick(form->finded, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), form->finded);
    form->grid->selectRowOf(0);
    QTest::keyClick(form->finded, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->grid));
}

void TestFormSearch::closingStopsTheWatcher()
{
    makeForm(tree->path());
    QVERIFY(form->search->notify1()->isStarted());
    form->close();
    QVERIFY(!form->search->notify1()->isStarted());
    QCOMPARE(form->grid->hitModel()->rowCount(), 0);
}

QTEST_MAIN(TestFormSearch)
#include "tst_formsearch.moc"
