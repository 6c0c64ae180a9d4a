/*
 * Runs TFormSearch and TFileCommands on a plain QWidget with a real results grid and a folder of
 * three files. init builds these anew for each test, and search() starts a walk and keeps the
 * event loop running until stopped arrives, so tests read the grid only when the listing is
 * complete. Signal spies show what the searcher reports. The file commands get a FakeHost, which
 * answers their questions with fixed or preset values and records the rename states and repeat
 * searches they request.
 */
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include "app/TFileCommands.h"
#include "app/TFormSearch.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

// The main window's helpers work with what their interfaces hand them, without the window.
class TestHelpersAlone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void searchListsAQueryAndSaysSo();
    void folderChangeIsReportedNotSearched();
    void escapeWhileIdleEndsNothing();
    void fileCommandsAskTheHost_data();
    void fileCommandsAskTheHost();

private:
    // Lists the query's hits in the grid and waits for the walk to end.
    void search(const QString &text);

    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TempTree> tree;
    std::unique_ptr<QWidget> window;
    // This and searcher are made with window as parent and go with it in cleanup, so neither is
    // deleted by hand.
    TResultsGrid *grid = nullptr;
    TFormSearch *searcher = nullptr;
};

namespace
{

// A window's side of the file commands, recording what they ask for.
class FakeHost : public FileCommandsHost
{
public:
    int execModal(QDialog &) override { return QDialog::Rejected; }
    bool dataEnabled() const override { return true; }
    bool singleClickOpens() const override { return false; }
    QString locationsFile() const override { return QString(); }
    int penWidth() const override { return 8; }
    int penColour() const override { return 255; }
    void setPenSettings(int, int) override {}
    bool isRenaming() const override { return renaming; }
    void setRenaming(bool on) override
    {
        // Keeps the sequence as well as the latest value, since a finished rename leaves renaming
        // false as if nothing had happened.
        renamingSeen << on;
        renaming = on;
    }
    QString searchFolder() const override { return folder; }
    void searchAgain() override { ++searches; }

    bool renaming = false;
    QList<bool> renamingSeen;
    QString folder;
    int searches = 0;
};

} // namespace

void TestHelpersAlone::init()
{
    prompter.clear();
    platform.calls.clear();
    tree = std::make_unique<TempTree>();
    tree->write(QStringLiteral("apple.txt"));
    tree->write(QStringLiteral("banana.txt"));
    tree->write(QStringLiteral("cherry.doc"));
    window = std::make_unique<QWidget>();
    grid = new TResultsGrid(window.get());
    searcher = new TFormSearch(prompter, grid, window.get());
}

void TestHelpersAlone::cleanup()
{
    // The window goes first, taking the searcher with it, so that removing the files is not
    // reported as a folder change.
    window.reset();
    tree.reset();
}

void TestHelpersAlone::search(const QString &text)
{
    SearchQuery query;
    query.folder = tree->path();
    query.text = text;
    // The spy exists before RunSearch so that no stopped signal can be missed.
    QSignalSpy stopped(searcher, &TFormSearch::stopped);
    searcher->RunSearch(query);
    QVERIFY(searcher->isSearching());
    QTRY_COMPARE(stopped.count(), 1);
    QVERIFY(!searcher->isSearching());
}

void TestHelpersAlone::searchListsAQueryAndSaysSo()
{
    QSignalSpy started(searcher, &TFormSearch::started);
    QSignalSpy listed(searcher, &TFormSearch::listed);
    QSignalSpy status(searcher, &TFormSearch::statusChanged);
    // Only banana.txt contains "an"; the started signal carries the text in capitals.
    search(QStringLiteral("an"));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().at(0).toString(), tree->path() + QStringLiteral("/*.*"));
    QCOMPARE(started.first().at(1).toString(), QStringLiteral("AN"));
    QCOMPARE(listed.count(), 1);
    QCOMPARE(listed.first().at(0).toInt(), 1);
    QCOMPARE(grid->hitModel()->rowCount(), 1);
    QCOMPARE(grid->hitModel()->GetHitPath(0), tree->file(QStringLiteral("banana.txt")));
    QCOMPARE(status.first().at(0).toString(), QStringLiteral(" Searching . . ."));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("  1 item"));
    QVERIFY(prompter.calls.isEmpty());
}

void TestHelpersAlone::folderChangeIsReportedNotSearched()
{
    search(QString());
    QCOMPARE(grid->hitModel()->rowCount(), 3);
    QSignalSpy changed(searcher, &TFormSearch::folderChanged);
    QSignalSpy started(searcher, &TFormSearch::started);
    tree->write(QStringLiteral("date.txt"));
    // The change notice comes through the event loop, and one write may raise several, hence at
    // least one.
    QTRY_VERIFY(changed.count() >= 1);
    // Whether to list again is the window's choice.
    QTest::qWait(50);
    QCOMPARE(started.count(), 0);
    // Still the three files first listed, though the folder now holds four.
    QCOMPARE(grid->hitModel()->rowCount(), 3);
}

void TestHelpersAlone::escapeWhileIdleEndsNothing()
{
    search(QString());
    // Spied only after the search has ended, so that both counts cover just the two calls below.
    QSignalSpy stopped(searcher, &TFormSearch::stopped);
    QSignalSpy status(searcher, &TFormSearch::statusChanged);
    searcher->CancelSearch();
    searcher->SupersedeSearch();
    QCOMPARE(stopped.count(), 0);
    QCOMPARE(status.count(), 0);
    QCOMPARE(grid->hitModel()->rowCount(), 3);
}

void TestHelpersAlone::fileCommandsAskTheHost_data()
{
    QTest::addColumn<bool>("renaming");
    QTest::newRow("idle") << false;
    QTest::newRow("while renaming") << true;
}

void TestHelpersAlone::fileCommandsAskTheHost()
{
    QFETCH(bool, renaming);
    search(QStringLiteral("apple"));
    grid->selectRowOf(0);
    FakeHost host;
    // Set directly rather than through setRenaming, so renamingSeen stays empty until the commands
    // act.
    host.renaming = renaming;
    // The trailing space makes this differ from the tree's path, so the check on the run arguments
    // proves the host's string was passed unchanged.
    host.folder = tree->path() + QLatin1Char(' ');
    auto *menu = new QMenu(window.get());
    auto *keys = new QMenu(window.get());
    auto *renamer = new QPushButton(window.get());
    QList<QAction *> actions;
    // Thirteen actions fill the positional slots of the initialiser below; index 2 lands on
    // rename, which is triggered later.
    for (int i = 0; i < 13; ++i)
        actions << new QAction(window.get());
    TFileCommands commands(prompter, platform,
                           {window.get(), grid, menu, keys, renamer, actions[0], actions[1], actions[2],
                            actions[3], actions[4], actions[5], actions[6], actions[7], actions[8],
                            actions[9], actions[10], actions[11], actions[12]},
                           host);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // Rename: refused while the host renames; otherwise the new name is asked for and the
    // host is told of the rename for its duration.
    prompter.answer(QStringLiteral("apricot.txt"));
    actions[2]->trigger();
    QCOMPARE(prompter.kinds().size(), renaming ? 0 : 1);
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(host.renamingSeen, renaming ? QList<bool>{} : (QList<bool>{true, false}));
    QCOMPARE(QFileInfo::exists(tree->file(QStringLiteral("apricot.txt"))), !renaming);

    // The outside renamer runs on the host's folder, then the host searches again.
    prompter.clear();
    platform.calls.clear();
    prompter.answer(true);
    QTest::mouseClick(renamer, Qt::LeftButton);
    QCOMPARE(platform.kinds(), QStringList{QStringLiteral("run")});
    QCOMPARE(platform.calls.last().args.value(1), host.folder);
    // Counted since the host was made, so one also shows that the rename did not ask for a search.
    QCOMPARE(host.searches, 1);
}

QTEST_MAIN(TestHelpersAlone)
#include "tst_helpersalone.moc"
