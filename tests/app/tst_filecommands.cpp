/*
 * Drives the main window's file commands (open, rename, delete, copy, tag, edit image, associated
 * data, file times) through their menu items and shortcuts, and checks what is left on disk, what
 * the results grid lists and which prompts and desktop calls were recorded. A test usually writes
 * its files into a fresh temporary tree, builds the window with makeForm, selects a row, queues
 * the prompter's answers and only then triggers the command. The prompter and the platform are
 * shared by all tests, so init and makeForm empty their records. Tests that remove files behind
 * the window's back hold form->renaming at true meanwhile, and set it back before they end. The
 * last part repeats the commands on names whose bytes are not valid UTF-8.
 */
#include "GridRows.h"
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include "app/TFileCommands.h"
#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "base/FileSystemName.h"
#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "itemdata/ItemDataStore.h"
#include "itemdata/Titemdataform.h"
#include "search/FileTimeSetting.h"
#include "search/HitCells.h"
#include "search/TFolderWatcher.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"
#include "search/TSetFileTimeForm.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimeEdit>
#include <QUrl>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

// The commands on the selected row's file, run in a main window over a real
// folder, with the prompter answering and the desktop calls recorded.
class TestFileCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void emptyListDoesNothing();
    void open_data();
    void open();
    void openWithoutApplication();
    void openMissingFile();
    void showInFolder();
    void renameSelectsTheBaseName();
    void renameFailureNamesTheReason_data();
    void renameFailureNamesTheReason();
    void deleteGoesToTheTrash();
    void dragCarriesTheFile();
    void renameKeepsRowAndMovesData();
    void ownRenameStartsNoSearch();
    void renameNeverReplaces();
    void renameCancelledOrSameName();
    void renameIntoAnotherFolderRefused();
    void markInfo_data();
    void markInfo();
    void removeInfo_data();
    void removeInfo();
    void menuState_data();
    void menuState();
    void deleteFile_data();
    void deleteFile();
    void deleteDeclinedOrVanished();
    void copyFileAndName();
    void properties();
    void formatFilenames_data();
    void formatFilenames();
    void editImageChecksTheExtension();
    void associatedDataChecksTheFile();
    void associatedDataMarksTheRow_data();
    void associatedDataMarksTheRow();
    void setModifiedTimeThroughTheDialog();
    void setCreationTimeFails();
    void nonUtf8NameRenamedAndDeleted();
    void nonUtf8NameOpenedCopiedAndShown();
    void nonUtf8NameTaggedKeepsItsBytes();
    void nonUtf8NameEveryCommand_data();
    void nonUtf8NameEveryCommand();
    void showInFolderFailureIsReported();

private:
    void makeForm(const QString &folder);
    // Selects the row of the named file and returns its row.
    int select(const QString &name);
    QStringList names() const;
    const tfileinfotype *hitOf(const QString &name) const;

    // Members are destroyed in reverse order of declaration, so the form goes before the settings,
    // platform and prompter it was built with. The tree comes last and would go before the form,
    // which is why cleanup() resets the two by hand.
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TempTree> tree;
};

// Qt Test calls this before each test function and again for each data row. On the platform only
// the calls and the associated program are reset here; a test that sets startSucceeds or
// showInFolderError puts it back itself.
void TestFileCommands::init()
{
    // Goes first, so that the settings object made below starts without stored files. It also
    // removes the locations.txt that associatedDataMarksTheRow() writes there, which would
    // otherwise reach later tests.
    QDir(SettingsFolder()).removeRecursively();
    prompter.clear();
    platform.calls.clear();
    platform.associatedProgram.clear();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
    tree = std::make_unique<TempTree>();
}

void TestFileCommands::cleanup()
{
    // The window watches the tree's folder, so it has to go before the folder does. As this runs
    // before the next init(), the window is also gone when init() replaces the settings object.
    form.reset();
    tree.reset();
}

// Builds the window over the folder and returns once the first search has ended, so files a test
// wants listed are written before this call. A failing check in here only returns from this
// helper; the calling test would still run on.
void TestFileCommands::makeForm(const QString &folder)
{
    form = std::make_unique<TForm1>(prompter, platform, *settings, QStringList{folder});
    // Until a test installs its own handler, any modal dialog fails the test. The 0 equals
    // QDialog::Rejected, so the command then continues as if the user had cancelled instead of
    // blocking the run.
    form->ExecModal = [](QDialog &) -> int {
        QTest::qFail("unexpected dialog", __FILE__, __LINE__);
        return 0;
    };
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Runs the event loop until the folder watcher has started and the search is over. Both are
    // needed: a test that counts the watcher's notices relies on it already listening.
    QTRY_VERIFY(form->search->notify1()->isStarted() && !form->searching);
    // Drops whatever start-up recorded, so that tests can compare the complete lists of prompts
    // and calls with what their own command caused.
    prompter.clear();
    platform.calls.clear();
}

// Callers check for a result of at least 0, because without a selected row the commands do nothing
// and a test could pass for the wrong reason.
int TestFileCommands::select(const QString &name)
{
    return SelectRowNamed(*form->grid, name);
}

// Reads the rows, not the records, so a deleted file whose record is kept does not appear. Sorting
// makes the comparison independent of the grid's order.
QStringList TestFileCommands::names() const
{
    QStringList result;
    const THitListModel *model = form->grid->hitModel();
    for (int row = 0; row < model->rowCount(); ++row)
        result << QFileInfo(model->GetHitPath(row)).fileName();
    result.sort();
    return result;
}

// Searches the records by the name on disk, case included: "report.pdf" is found although the grid
// shows "Report.pdf". The pointer refers into the model's list, so tests fetch it again after a
// command instead of keeping it. Null means no record has that name.
const tfileinfotype *TestFileCommands::hitOf(const QString &name) const
{
    for (const tfileinfotype &hit : form->grid->hitModel()->hits())
        if (hit.filename() == name)
            return &hit;
    return nullptr;
}

void TestFileCommands::emptyListDoesNothing()
{
    tree->write(QStringLiteral("apple.txt"));
    makeForm(tree->path());
    // A search without a hit leaves the grid empty.
    form->finded->setText(QStringLiteral("zzz"));
    QTRY_VERIFY(!form->searching);
    QCOMPARE(form->grid->hitModel()->rowCount(), 0);
    // Triggered directly, without opening a menu, so each command has to cope with a missing
    // selection by itself.
    const QList<QAction *> items{
        form->openitem,     form->viewdataitem, form->renameitem,         form->infopui,
        form->removeinfopi, form->deleteitem,   form->setcreatedtimeitem, form->setmodifieditem,
        form->copyitem,     form->copyfilename, form->editimageitem,      form->propertiesitem};
    // The queued answers let a command that asks by mistake go on: a rename would produce pear.txt
    // and a delete would remove apple.txt, and either would show in the folder listing at the end.
    prompter.answer(QStringLiteral("pear.txt"));
    prompter.answer(true);
    for (QAction *item : items)
        item->trigger();
    form->openbtn->click();
    // The keys reach the same commands from the search box.
    form->finded->setFocus();
    for (const QKeySequence &keys :
         {QKeySequence(QStringLiteral("Ctrl+O")), QKeySequence(QStringLiteral("Ctrl+D")),
          QKeySequence(QStringLiteral("Ctrl+R")), QKeySequence(QStringLiteral("Ctrl+C"))})
        QTest::keySequence(form.get(), keys);
    QVERIFY(prompter.calls.isEmpty());
    QVERIFY(platform.calls.isEmpty());
    // The one file is still there under its own name, so nothing was renamed, deleted or created
    // beside it.
    QCOMPARE(QDir(tree->path()).entryList(QDir::Files), QStringList{QStringLiteral("apple.txt")});
}

// The first word of each expected command is the working folder, followed by the program and its
// arguments. It is empty unless the desktop entry has a Path line.
void TestFileCommands::open_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("entry");    // the default application's desktop entry; empty: none
    QTest::addColumn<QStringList>("command"); // %1 = the file's path, %2 = its URL
    // The list code %U becomes the file's URL, as one file is selected. "env" and "LANG=C" stay
    // separate words in front of the program, so "env LANG=C editor %U" gives env, LANG=C, editor
    // and the URL.
    QTest::newRow("env and a URL list")
        << "notes.txt" << QByteArray("[Desktop Entry]\nType=Application\nExec=env LANG=C editor %U\n")
        << QStringList{"", "env", "LANG=C", "editor", "%2"};
    // Terminal=true puts the platform's terminal words in front, so "vim %F" becomes
    // x-terminal-emulator, -e, vim and the path. Path=/srv becomes the working folder.
    QTest::newRow("terminal application")
        << "notes.txt" << QByteArray("[Desktop Entry]\nExec=vim %F\nTerminal=true\nPath=/srv\n")
        << QStringList{"/srv", "/usr/bin/x-terminal-emulator", "-e", "vim", "%1"};
    // The quotes around the program are removed when Exec is split. The .exe arrives as the last
    // argument of the entry's program and is not itself the program started.
    QTest::newRow("an executable is opened, not run")
        << "setup.exe" << QByteArray("[Desktop Entry]\nExec=\"/usr/bin/wine\" start /unix %f\n")
        << QStringList{"", "/usr/bin/wine", "start", "/unix", "%1"};
    QTest::newRow("a script is opened, not run")
        << "go.sh" << QByteArray("[Desktop Entry]\nExec=flatpak run org.x.Edit %u\n")
        << QStringList{"", "flatpak", "run", "org.x.Edit", "%2"};
}

// Checks that the entry's Exec line decides what is started, whatever the file's own type or
// permissions.
void TestFileCommands::open()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, entry);
    QFETCH(QStringList, command);
    const QString path = tree->write(name, "#!/bin/sh\ntouch ran\n");
    // With execute permission and a script's first line the file could be run as it is, so the
    // recorded command has to show that it was passed to its application.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    tree->write(QStringLiteral("other.txt"));
    // The entry is a real file because the command reads Exec, Terminal and Path out of it.
    platform.associatedProgram = tree->write(QStringLiteral("apps/viewer.desktop"), entry);
    platform.terminal = QStringList{QStringLiteral("/usr/bin/x-terminal-emulator"), QStringLiteral("-e")};
    makeForm(tree->path());
    QVERIFY(select(name) >= 0);
    // The Open button and the menu item run the same command.
    form->openbtn->click();
    form->openitem->trigger();
    // Two runs give two pairs of calls. There is no "open", since the desktop's launcher is asked
    // only when no application was found or it could not be started.
    QCOMPARE(platform.kinds(), (QStringList{"find", "start", "find", "start"}));
    QStringList expected;
    // Fills in the placeholders, which the data function cannot do because the tree's path is
    // known only now. The URL is compared fully percent-encoded.
    for (const QString &word : std::as_const(command))
        expected << (word == QLatin1String("%1")   ? path
                     : word == QLatin1String("%2") ? QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                                                   : word);
    QCOMPARE(platform.calls.last().args, expected);
    QVERIFY(prompter.calls.isEmpty());
    QVERIFY(!QFileInfo::exists(tree->file(QStringLiteral("ran"))));
}

// Walks through the fallbacks: no application found, then a launcher that fails as well, then an
// application that is found but does not start.
void TestFileCommands::openWithoutApplication()
{
    const QString path = tree->write(QStringLiteral("data.xyz"));
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("data.xyz")) >= 0);
    // No default application: the desktop's launcher is asked.
    form->openitem->trigger();
    QCOMPARE(platform.kinds(), (QStringList{"find", "open"}));
    QCOMPARE(platform.calls.last().args.mid(0, 2), (QStringList{path, QString()}));
    // A launcher that succeeds is silent, so the message checked further down comes from the
    // second run alone.
    QVERIFY(prompter.calls.isEmpty());
    // Nothing can open it: a message says so.
    platform.nextError = QStringLiteral("No application is associated with this file.");
    form->openitem->trigger();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("No application could open this file")});
    // The detail begins with the file's path and ends with the system's reason. What stands
    // between them is left open here, because a failed start adds its own sentence there.
    QVERIFY(prompter.last().detail.startsWith(path));
    QVERIFY(prompter.last().detail.endsWith(QStringLiteral("No application is associated with this file.")));
    // An application that cannot start falls back to the launcher too, and its failure is named.
    prompter.clear();
    platform.calls.clear();
    // The desktop entry exists and can be read, but the program it names cannot be started. That
    // makes the "start" step fail rather than the "find" step.
    platform.associatedProgram =
        tree->write(QStringLiteral("apps/gone.desktop"), "[Desktop Entry]\nExec=gone-viewer %f\n");
    platform.startSucceeds = false;
    platform.nextError = QStringLiteral("No application is associated with this file.");
    form->openitem->trigger();
    // The order matters: the launcher is asked only after the start has failed. When it fails too,
    // the message still names the program that was tried first.
    QCOMPARE(platform.kinds(), (QStringList{"find", "start", "open"}));
    QVERIFY(prompter.last().detail.contains(QStringLiteral("\"gone-viewer\" could not be started")));
    // The platform outlives this test and init() does not restore the flag, so later tests would
    // otherwise see every start fail.
    platform.startSucceeds = true;
}

// The row is still listed when its file is already gone, so the command has to look at the disk
// before it asks the desktop for anything.
void TestFileCommands::openMissingFile()
{
    const QString path = tree->write(QStringLiteral("notes.txt"));
    platform.associatedProgram = QStringLiteral("/usr/bin/editor");
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("notes.txt")) >= 0);
    form->renaming = true; // keeps the watcher from listing the folder again
    QVERIFY(QFile::remove(path));
    form->openitem->trigger();
    QVERIFY(!platform.kinds().contains(QStringLiteral("open")));
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(prompter.last().text, QStringLiteral("File not found"));
    // Here the detail carries the path. The same message from deleting or copying has an empty
    // detail, as the tests for those commands check.
    QCOMPARE(prompter.last().detail, path);
    form->renaming = false;
}

void TestFileCommands::showInFolder()
{
    const QString path = tree->write(QStringLiteral("b.txt"));
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    form->showinfolderitem->trigger();
    QCOMPARE(platform.kinds(), QStringList{QStringLiteral("showinfolder")});
    // The platform receives the file's own path, not that of its folder, so the file manager can
    // point at the file.
    QCOMPARE(platform.calls.last().args, QStringList{path});
}

// The prompt gets a flag that asks for only the base name to be selected, so typing replaces
// "report.final" and leaves ".pdf". No answer is queued, and the single recorded call shows that
// the command then ends.
void TestFileCommands::renameSelectsTheBaseName()
{
    tree->write(QStringLiteral("report.final.pdf"));
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("report.final.pdf")) >= 0);
    form->renameitem->trigger();
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("input")});
    QCOMPARE(prompter.last().extra, QStringList{QStringLiteral("basename")});
}

// Each reason is the exact detail shown to the user, so a change in wording has to be made here
// too.
void TestFileCommands::renameFailureNamesTheReason_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("reason");
    QTest::newRow("name taken") << "taken.txt"
                                << "A file named \"taken.txt\" already exists in this folder.";
    QTest::newRow("separator") << "sub/x.txt"
                               << "A file name cannot contain \"/\".";
    QTest::newRow("dot dot") << ".."
                             << "\"..\" is not a file name.";
}

void TestFileCommands::renameFailureNamesTheReason()
{
    QFETCH(QString, newName);
    QFETCH(QString, reason);
    const QString path = tree->write(QStringLiteral("b.txt"), "b");
    tree->write(QStringLiteral("taken.txt"), "t");
    // The folder exists, so "sub/x.txt" would be a possible target for a plain rename. The refusal
    // therefore has to come from the check on the name and not from a missing folder.
    tree->mkdir(QStringLiteral("sub"));
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    prompter.answer(newName);
    form->renameitem->trigger();
    // The question is asked once. After a refusal the command reports and stops instead of asking
    // again.
    QCOMPARE(prompter.texts(),
             (QStringList{QStringLiteral("File name:"), QStringLiteral("Could not rename file")}));
    QCOMPARE(prompter.last().detail, reason);
    QCOMPARE(TempTree::contents(path), QByteArray("b"));
    // The other file keeps its content, which a rename that replaces its target would have lost.
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("taken.txt"))), QByteArray("t"));
}

// Deletes a file together with its note and looks for both in the user's trash folder.
void TestFileCommands::deleteGoesToTheTrash()
{
    const QString path = tree->write(QStringLiteral("b.txt"), "gone");
    const QString note = tree->write(QStringLiteral("___itemdata___/b.txt"), "note");
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    // The home trash of the freedesktop standard keeps the deleted files in Trash/files below the
    // user's data folder.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Trash/files");
    // Emptied beforehand, because the whole content of the folder is compared at the end and
    // earlier tests delete files as well.
    QDir(trash).removeRecursively();
    form->renaming = true;
    // Two answers for two questions: the first confirms deleting the file, the second deleting its
    // associated data.
    prompter.answer(true);
    prompter.answer(true);
    form->deleteitem->trigger();
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(note));
    // The home trash takes files from its own file system only. With the tree on another one this
    // folder is not created, and there is nothing here to compare.
    if (!QFileInfo(trash).isDir())
        QSKIP("The sandbox's temporary folder and its data folder lie on different file systems");
    // The question names the file only: it goes to the trash, not away for good.
    QCOMPARE(prompter.calls.first().detail, path);
    // The trashed files are told apart by content. Both were called b.txt, so one of them gets
    // another name in the trash, and which name is up to the trash.
    QStringList trashed;
    for (const QFileInfo &info : QDir(trash).entryInfoList(QDir::Files))
        trashed << QString::fromLatin1(TempTree::contents(info.filePath()));
    trashed.sort();
    QCOMPARE(trashed, (QStringList{QStringLiteral("gone"), QStringLiteral("note")}));
    form->renaming = false;
}

void TestFileCommands::dragCarriesTheFile()
{
    const QString path = tree->write(QStringLiteral("b.txt"));
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    // dragData() hands over a new object that the caller owns, so it is held in a smart pointer.
    std::unique_ptr<QMimeData> data(form->grid->dragData());
    QVERIFY(data);
    QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    // File managers of the GNOME family read this format: the word "copy", a line break and then
    // the encoded URLs. Without the first line they could not tell copying from moving.
    QCOMPARE(data->data(QStringLiteral("x-special/gnome-copied-files")),
             "copy\n" + QUrl::fromLocalFile(path).toEncoded());
}

// Follows a successful rename through the disk, the row and the associated data files.
void TestFileCommands::renameKeepsRowAndMovesData()
{
    const QString old = tree->write(QStringLiteral("report.pdf"), "report");
    tree->write(QStringLiteral("other.txt"));
    // Data files are found by base name: report.pdf owns report.txt as its note and report.jpg as
    // its picture. A rename to summary.pdf must therefore turn them into summary.txt and
    // summary.jpg.
    tree->write(QStringLiteral("___itemdata___/report.txt"), "note");
    tree->write(QStringLiteral("___itemdata___/report.jpg"), "image");
    makeForm(tree->path());
    const int row = select(QStringLiteral("report.pdf"));
    QVERIFY(row >= 0);
    // The hit index identifies the record behind a row. Comparing it afterwards shows that the
    // same record was updated and not replaced by a new one.
    const int hitIndex = form->grid->hitModel()->hitIndexOfRow(row);
    const QDateTime date = hitOf(QStringLiteral("report.pdf"))->datetime();
    QVERIFY(hitOf(QStringLiteral("report.pdf"))->hasimage);

    prompter.answer(QStringLiteral("summary.pdf"));
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+R")));
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("input")});
    QCOMPARE(prompter.last().caption, QStringLiteral("Rename file"));
    QCOMPARE(prompter.last().text, QStringLiteral("File name:"));
    QCOMPARE(prompter.last().detail, QStringLiteral("report.pdf"));
    // The command sets this flag while it works. Left at true, it would keep the folder from being
    // listed again for good.
    QVERIFY(!form->renaming);
    QVERIFY(!QFileInfo::exists(old));
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("summary.pdf"))), QByteArray("report"));
    // The row stays, names the new file and keeps its date and data cells.
    QCOMPARE(form->grid->hitModel()->hitIndexOfRow(row), hitIndex);
    QCOMPARE(form->grid->hitModel()->GetHitPath(row), tree->file(QStringLiteral("summary.pdf")));
    // The grid shows the name with a capital first letter, while GetHitPath() above gives the name
    // as it is on disk. Nothing on disk is called "Summary.pdf".
    QCOMPARE(form->grid->hitModel()->index(row, THitListModel::FilenameColumn).data().toString(),
             QStringLiteral("Summary.pdf"));
    // Two stars stand for data with a picture; a note alone gives one star.
    QCOMPARE(form->grid->hitModel()->index(row, THitListModel::DataColumn).data().toString(),
             QStringLiteral("**"));
    QCOMPARE(hitOf(QStringLiteral("summary.pdf"))->datetime(), date);
    QCOMPARE(names(), (QStringList{QStringLiteral("other.txt"), QStringLiteral("summary.pdf")}));
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("___itemdata___/summary.txt"))),
             QByteArray("note"));
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("___itemdata___/summary.jpg"))),
             QByteArray("image"));
    // The note was moved and not copied, so nothing is left that a later report.pdf would pick up
    // as its own.
    QVERIFY(!QFileInfo::exists(tree->file(QStringLiteral("___itemdata___/report.txt"))));
}

// The window must tell its own renames from changes made by other programs, or each rename would
// cause a new search and the renamed row could vanish from the list.
void TestFileCommands::ownRenameStartsNoSearch()
{
    tree->write(QStringLiteral("report.pdf"), "report");
    tree->write(QStringLiteral("report notes.txt"));
    makeForm(tree->path());
    form->finded->setText(QStringLiteral("report"));
    QTRY_VERIFY(!form->searching);
    QCOMPARE(form->grid->hitModel()->rowCount(), 2);
    QVERIFY(select(QStringLiteral("report.pdf")) >= 0);
    // Both spies are set up after the search for "report" has ended, so its request is not
    // counted.
    QSignalSpy notices(form->search->notify1(), &TFolderWatcher::OnChanged);
    QSignalSpy searches(form.get(), &TForm1::searchRequested);
    prompter.answer(QStringLiteral("summary.pdf"));
    form->renameitem->trigger();
    // The watcher saw the rename while the command waited, and dropped it.
    QVERIFY(notices.count() >= 1);
    QCOMPARE(searches.count(), 0);
    // So the renamed file stays listed although its name lacks the search text.
    QCOMPARE(names(), (QStringList{QStringLiteral("report notes.txt"), QStringLiteral("summary.pdf")}));
}

// Renames onto an existing file that has a note of its own, so both the files and the notes could
// be lost.
void TestFileCommands::renameNeverReplaces()
{
    const QString first = tree->write(QStringLiteral("first.txt"), "first");
    const QString second = tree->write(QStringLiteral("second.txt"), "second");
    tree->write(QStringLiteral("___itemdata___/first.txt"), "note of first");
    tree->write(QStringLiteral("___itemdata___/second.txt"), "note of second");
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("first.txt")) >= 0);
    prompter.answer(QStringLiteral("second.txt"));
    form->renameitem->trigger();
    QCOMPARE(prompter.kinds(), (QStringList{QStringLiteral("input"), QStringLiteral("info")}));
    QCOMPARE(prompter.last().text, QStringLiteral("Could not rename file"));
    // The system's reason is the detail.
    QCOMPARE(prompter.last().detail,
             QStringLiteral("A file named \"second.txt\" already exists in this folder."));
    QVERIFY(!form->renaming);
    QCOMPARE(TempTree::contents(first), QByteArray("first"));
    QCOMPARE(TempTree::contents(second), QByteArray("second"));
    // The notes are compared as well because they share the base-name rule: moving them before the
    // rename is known to succeed would have put first's note in place of second's.
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("___itemdata___/first.txt"))),
             QByteArray("note of first"));
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("___itemdata___/second.txt"))),
             QByteArray("note of second"));
    // The record still carries the old name, so it was not changed ahead of the failed rename.
    QVERIFY(hitOf(QStringLiteral("first.txt")));
}

void TestFileCommands::renameCancelledOrSameName()
{
    const QString path = tree->write(QStringLiteral("first.txt"), "first");
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("first.txt")) >= 0);
    // An empty answer stands for a cancelled input box.
    prompter.answer(QString());
    form->renameitem->trigger();
    // The name is taken by the file itself, yet no "already exists" message may follow. Confirming
    // the box unchanged counts as nothing to do.
    prompter.answer(QStringLiteral("first.txt"));
    form->renameitem->trigger();
    QCOMPARE(prompter.kinds(), (QStringList{QStringLiteral("input"), QStringLiteral("input")}));
    QCOMPARE(TempTree::contents(path), QByteArray("first"));
    QVERIFY(hitOf(QStringLiteral("first.txt")));
}

void TestFileCommands::renameIntoAnotherFolderRefused()
{
    const QString path = tree->write(QStringLiteral("first.txt"), "first");
    tree->mkdir(QStringLiteral("sub"));
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("first.txt")) >= 0);
    prompter.answer(QStringLiteral("sub/moved.txt"));
    form->renameitem->trigger();
    QCOMPARE(prompter.last().text, QStringLiteral("Could not rename file"));
    QCOMPARE(TempTree::contents(path), QByteArray("first"));
    // The target folder exists, so only the refusal keeps the file from being moved out of the
    // listed folder.
    QVERIFY(!QFileInfo::exists(tree->file(QStringLiteral("sub/moved.txt"))));
}

// The tag goes between the base name and the last extension, with a blank in front. Rows without a
// new name cover the cases where nothing may change.
void TestFileCommands::markInfo_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("renamed"); // empty: the name stays
    QTest::addColumn<QString>("message");
    QTest::newRow("pdf") << ""
                         << "Manual.pdf"
                         << "Manual [Info].pdf"
                         << "";
    // Only the last extension counts: "archive.tar.gz" splits into "archive.tar" and ".gz", which
    // gives "archive.tar [Info].gz".
    QTest::newRow("two extensions") << ""
                                    << "archive.tar.gz"
                                    << "archive.tar [Info].gz"
                                    << "";
    // A file without an extension is left alone, without a message. The full stop in the folder's
    // name is the trap: a search for the last one in the whole path would find "v1.2" and cut the
    // path there.
    QTest::newRow("no extension in a folder with a full stop") << "v1.2"
                                                               << "README"
                                                               << ""
                                                               << "";
    const QString tagged = QStringLiteral("File name already contains the text \"[Info]\".");
    // The tag is recognised in any case, so "[info]" counts as present.
    QTest::newRow("already tagged") << ""
                                    << "manual [info].pdf"
                                    << "" << tagged;
    // For marking, a tag anywhere in the name counts, not just one at the end of the base name.
    // Removing is stricter, as removeInfo_data() shows.
    QTest::newRow("tag inside the name") << ""
                                         << "Manual [Info] v2.pdf"
                                         << "" << tagged;
}

void TestFileCommands::markInfo()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, renamed);
    QFETCH(QString, message);
    // The window is opened on the subfolder itself, so the folder's full stop is part of the path
    // the command works on.
    const QString base = folder.isEmpty() ? tree->path() : tree->mkdir(folder);
    const QString path = tree->write(folder.isEmpty() ? name : folder + QLatin1Char('/') + name, "x");
    makeForm(base);
    QVERIFY(select(name) >= 0);
    form->infopui->trigger();
    QVERIFY(!form->renaming);
    QCOMPARE(prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    const QString now = renamed.isEmpty() ? name : renamed;
    // The complete listing is compared, so a stray copy under the old or another name would be
    // noticed.
    QCOMPARE(QDir(base).entryList(QDir::Files), QStringList{now});
    QCOMPARE(names(), QStringList{now});
    if (!renamed.isEmpty())
        QVERIFY(!QFileInfo::exists(path));
}

// Only a tag at the end of the base name is removed, together with the blank before it: "Manual
// [Info].pdf" becomes "Manual.pdf".
void TestFileCommands::removeInfo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("renamed"); // empty: the name stays
    QTest::newRow("tagged") << "Manual [Info].pdf"
                            << "Manual.pdf";
    QTest::newRow("lower case tag") << "manual [info].pdf"
                                    << "manual.pdf";
    // Nothing changes here, although marking the same file reports the tag as present.
    QTest::newRow("tag inside the name") << "Manual [Info] v2.pdf"
                                         << "";
    QTest::newRow("untagged") << "Manual.pdf"
                              << "";
}

void TestFileCommands::removeInfo()
{
    QFETCH(QString, name);
    QFETCH(QString, renamed);
    tree->write(name, "x");
    // The note belongs to the base name up to the last full stop, so "Manual [Info].pdf" gets
    // "Manual [Info].txt". This matches the rule by which the command looks for it.
    tree->write(QStringLiteral("___itemdata___/") + QFileInfo(name).completeBaseName() +
                    QStringLiteral(".txt"),
                "note");
    makeForm(tree->path());
    QVERIFY(select(name) >= 0);
    form->removeinfopi->trigger();
    // Unlike marking, this command has no message for a name it cannot change; it just does
    // nothing.
    QVERIFY(prompter.calls.isEmpty());
    const QString now = renamed.isEmpty() ? name : renamed;
    QCOMPARE(QDir(tree->path()).entryList(QDir::Files), QStringList{now});
    QCOMPARE(names(), QStringList{now});
    // The note is looked up through the new name, which works only if it was renamed along with
    // the file. Where the name stays, the note has to stay as well.
    QCOMPARE(TempTree::contents(GetItemTextFileName(tree->file(now))), QByteArray("note"));
}

// Removing is offered only for a tag at the end of the base name, and marking in all other cases.
// Editing needs a JPEG or PNG extension in any case, so "photo.PNG" qualifies and "photo.gif" does
// not.
void TestFileCommands::menuState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removeShown");
    QTest::addColumn<bool>("editEnabled");
    QTest::addColumn<bool>("dataEnabled");
    QTest::newRow("tagged") << "Manual [Info].pdf" << true << false << true;
    QTest::newRow("tag inside the name") << "Manual [Info] v2.pdf" << false << false << true;
    QTest::newRow("png") << "photo.PNG" << false << true << true;
    QTest::newRow("jpeg, data off") << "photo.jpeg" << false << true << false;
    QTest::newRow("gif") << "photo.gif" << false << false << true;
}

void TestFileCommands::menuState()
{
    QFETCH(QString, name);
    QFETCH(bool, removeShown);
    QFETCH(bool, editEnabled);
    QFETCH(bool, dataEnabled);
    tree->write(name);
    // A second file that is not selected. Being a PNG, it would enable the edit item if the menus
    // looked at the wrong row.
    tree->write(QStringLiteral("zzz.png"));
    makeForm(tree->path());
    form->enabledata = dataEnabled;
    QVERIFY(select(name) >= 0);
    // Both menus share the same actions, and their state has to be right whichever of them is
    // opened.
    for (QMenu *menu : {form->PopupMenu1, form->ShortcutsMenu}) {
        // popup() returns at once, unlike exec(), so the test can look at the items while the menu
        // is open.
        menu->popup(form->mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(form->removeinfopi->isVisible(), removeShown);
        QCOMPARE(form->infopui->isVisible(), !removeShown);
        QCOMPARE(form->editimageitem->isEnabled(), editEnabled);
        QCOMPARE(form->viewdataitem->isEnabled(), dataEnabled);
        menu->hide();
    }
    // After the menu the keys work again; Ctrl+E reaches the command, which checks the name itself.
    // The empty picture file opens the editor, which reports that it cannot be read.
    int editors = 0;
    form->ExecModal = [&](QDialog &) {
        ++editors;
        return int(QDialog::Rejected);
    };
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+E")));
    // For the gif the command ends with a message before any dialog. That matters because a
    // shortcut may arrive without a menu having updated the item's state.
    QCOMPARE(editors, editEnabled ? 1 : 0);
    QCOMPARE(prompter.texts(),
             editEnabled ? QStringList{QStringLiteral("Failed to load image")}
                         : QStringList{QStringLiteral("This program can only edit .JPG and .PNG files.")});
}

void TestFileCommands::deleteFile_data()
{
    QTest::addColumn<bool>("withData");
    QTest::addColumn<bool>("deleteData");
    QTest::newRow("no data") << false << false;
    QTest::newRow("data kept") << true << false;
    QTest::newRow("data deleted") << true << true;
}

// Deletes one of three files and checks the disk, the questions and the model's rows and records.
void TestFileCommands::deleteFile()
{
    QFETCH(bool, withData);
    QFETCH(bool, deleteData);
    const QString path = tree->write(QStringLiteral("b.txt"), "b");
    tree->write(QStringLiteral("a.txt"));
    tree->write(QStringLiteral("c.txt"));
    const QString note = withData ? tree->write(QStringLiteral("___itemdata___/b.txt"), "note") : QString();
    makeForm(tree->path());
    THitListModel *model = form->grid->hitModel();
    QCOMPARE(model->rowCount(), 3);
    const int row = select(QStringLiteral("b.txt"));
    const int hitIndex = model->hitIndexOfRow(row);
    // Remembers which record each of the other files belongs to, keyed by path because their rows
    // may shift when the deleted row goes.
    QMap<QString, int> others;
    for (int r = 0; r < model->rowCount(); ++r)
        if (r != row)
            others.insert(model->GetHitPath(r), model->hitIndexOfRow(r));

    form->renaming = true; // the folder is not listed again while the result is checked
    prompter.answer(true);
    // Without data the second question is not asked and this answer stays unused.
    prompter.answer(deleteData);
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+D")));
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(prompter.texts().first(), QStringLiteral("Are you sure you want to delete this file?"));
    QCOMPARE(prompter.calls.first().detail, path);
    if (withData) {
        QCOMPARE(prompter.calls.size(), 2);
        QCOMPARE(prompter.last().text, QStringLiteral("File has associated data."));
        QCOMPARE(prompter.last().detail, QStringLiteral("Do you also want to delete associated data files?"));
        QCOMPARE(QFileInfo::exists(note), !deleteData);
    } else {
        QCOMPARE(prompter.calls.size(), 1);
    }
    QCOMPARE(model->rowCount(), 2);
    // The record no longer has a row, which the model reports as -1.
    QCOMPARE(model->rowOfHit(hitIndex), -1);
    // Records are addressed by index. Taking one out would shift the indexes after it, and rows
    // would then point at the wrong files.
    QVERIFY(model->hit(hitIndex)); // the record stays
    // Each remaining row must still lead to its old record. The default of -2 is neither an index
    // nor the -1 for "none", so an unexpected path fails the comparison.
    for (int r = 0; r < model->rowCount(); ++r)
        QCOMPARE(model->hitIndexOfRow(r), others.value(model->GetHitPath(r), -2));
    form->renaming = false;
}

// Covers the two ways a delete can end early: the user says no, or the file is already gone.
void TestFileCommands::deleteDeclinedOrVanished()
{
    const QString path = tree->write(QStringLiteral("b.txt"), "b");
    tree->write(QStringLiteral("___itemdata___/b.txt"), "note");
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    prompter.answer(false);
    form->deleteitem->trigger();
    // After a refusal the question about the associated data is not asked.
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(TempTree::contents(path), QByteArray("b"));
    QCOMPARE(form->grid->hitModel()->rowCount(), 1);

    form->renaming = true;
    QVERIFY(QFile::remove(path));
    prompter.clear();
    form->deleteitem->trigger();
    // The file is checked before the confirmation, so the user is not asked about something that
    // no longer exists. The note stays, although its file is gone.
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("File not found")});
    QVERIFY(prompter.last().detail.isEmpty());
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("___itemdata___/b.txt"))), QByteArray("note"));
    form->renaming = false;
}

void TestFileCommands::copyFileAndName()
{
    const QString path = tree->write(QStringLiteral("b.txt"), "b");
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    // Ctrl+C in the search box copies the file, not text.
    form->finded->setText(QString());
    // A line edit normally handles Ctrl+C itself, so focus in the search box is the hard case for
    // the window's shortcut.
    form->finded->setFocus();
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(platform.clipboardFiles, QStringList{path});
    form->copyfilename->trigger();
    // The copied "name" is the full path, not just b.txt.
    QCOMPARE(platform.clipboardText, path);

    form->renaming = true;
    QVERIFY(QFile::remove(path));
    platform.calls.clear();
    form->copyitem->trigger();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("File not found")});
    QVERIFY(prompter.last().detail.isEmpty());
    form->copyfilename->trigger(); // the name is copied without a check
    // Only the text reached the clipboard; the file copy before it stopped at the missing file and
    // made no desktop call.
    QCOMPARE(platform.kinds(), QStringList{QStringLiteral("copytext")});
    form->renaming = false;
}

void TestFileCommands::formatFilenames_data()
{
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("error");
    QTest::newRow("declined") << false << "";
    QTest::newRow("runs") << true << "";
    QTest::newRow("program fails") << true << "The program could not be started.";
}

void TestFileCommands::formatFilenames()
{
    QFETCH(bool, agree);
    QFETCH(QString, error);
    tree->write(QStringLiteral("b.txt"));
    makeForm(tree->path());
    // The folder box's text as it stands, blanks included.
    form->foldered->setText(tree->path() + QLatin1Char(' '));
    QTRY_VERIFY(!form->searching);
    prompter.clear();
    platform.calls.clear();
    QSignalSpy searches(form.get(), &TForm1::searchRequested);
    prompter.answer(agree);
    // An empty text means the run succeeds, so one statement serves all rows.
    platform.nextError = error;
    // Called directly on the command object and not through a menu item.
    form->commands->myrenamerbtnClick();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Are you sure you want to format the filenames?")});
    // Declining ends the command before the program is started and before a new search is asked
    // for.
    if (!agree) {
        QVERIFY(platform.calls.isEmpty());
        QCOMPARE(searches.count(), 0);
        return;
    }
    QCOMPARE(platform.kinds(), QStringList{QStringLiteral("run")});
    // The program receives the folder box's text unchanged, with the trailing blank, and two empty
    // strings after it.
    QCOMPARE(platform.calls.last().args,
             (QStringList{TFileCommands::RenamerProgramPath(), tree->path() + QLatin1Char(' '), QString(),
                          QString()}));
    // The search is requested whether or not the program could be started. The failing row expects
    // the same calls, and no message beyond the question.
    QCOMPARE(searches.count(), 1);
    // The busy cursor of the run is gone once the new search has ended too.
    QTRY_VERIFY(!form->searching);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestFileCommands::properties()
{
    const QString path = tree->write(QStringLiteral("b.txt"), "b");
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+P")));
    QCOMPARE(platform.kinds(), QStringList{QStringLiteral("properties")});
    QCOMPARE(platform.calls.last().args, QStringList{path});
    form->renaming = true;
    QVERIFY(QFile::remove(path));
    form->propertiesitem->trigger();
    // For a missing file this command does nothing at all: the call count stays at the one from
    // the shortcut, and no message appears, unlike for open, copy and delete.
    QCOMPARE(platform.calls.size(), 1);
    QVERIFY(prompter.calls.isEmpty());
    form->renaming = false;
}

// Uses a file the editor must refuse and a real picture whose extension is in capitals.
void TestFileCommands::editImageChecksTheExtension()
{
    tree->write(QStringLiteral("photo.gif"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(tree->file(QStringLiteral("photo.PNG")), "png"));
    // The bytes as written are kept, since merely saving the same picture again could already
    // change them.
    const QByteArray png = TempTree::contents(tree->file(QStringLiteral("photo.PNG")));
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("photo.gif")) >= 0);
    form->editimageitem->trigger();
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("This program can only edit .JPG and .PNG files.")});
    prompter.clear();
    QVERIFY(select(QStringLiteral("photo.PNG")) >= 0);
    // The editor opens; cancelled, it leaves the file as it was.
    int editors = 0;
    // Only dialogs with the editor's title are counted, so another dialog opening instead would
    // fail the count.
    form->ExecModal = [&](QDialog &dialog) {
        if (dialog.windowTitle().startsWith(QStringLiteral("Edit Image - ")))
            ++editors;
        return int(QDialog::Rejected);
    };
    form->editimageitem->trigger();
    QCOMPARE(editors, 1);
    QVERIFY(prompter.calls.isEmpty());
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("photo.PNG"))), png);
}

void TestFileCommands::associatedDataChecksTheFile()
{
    const QString path = tree->write(QStringLiteral("b.txt"));
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    int shown = 0;
    form->ExecModal = [&](QDialog &dialog) {
        // The cast gives null for any other kind of dialog, so each call adds 1 for the right form
        // and 0 otherwise.
        shown += qobject_cast<Titemdataform *>(&dialog) != nullptr;
        return int(QDialog::Rejected);
    };
    form->viewdataitem->trigger();
    QCOMPARE(shown, 1);
    QVERIFY(prompter.calls.isEmpty());
    form->renaming = true;
    QVERIFY(QFile::remove(path));
    // The dialog is not opened for a missing file, where a note could be saved with no file to
    // belong to.
    form->viewdataitem->trigger();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("File not found")});
    QCOMPARE(prompter.last().detail, path);
    form->renaming = false;
}

void TestFileCommands::associatedDataMarksTheRow_data()
{
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<QString>("mark");
    QTest::newRow("note and location") << false << QStringLiteral("*");
    QTest::newRow("note, location and picture") << true << QStringLiteral("**");
}

// Takes the associated data dialog through a full save, from the menu click to the mark in the
// row, and then through a cancel.
void TestFileCommands::associatedDataMarksTheRow()
{
    QFETCH(bool, withImage);
    QFETCH(QString, mark);
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The picture is built in memory. It serves as the listed file and, in the second row, also as
    // the image loaded into the dialog.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
    const QString path = tree->write(QStringLiteral("photo.png"), png);
    tree->write(QStringLiteral("other.txt"));
    // An existing data folder: opening the dialog then changes nothing the folder watcher sees.
    tree->mkdir(QStringLiteral("___itemdata___"));
    // The user's list, with a byte-order mark and a blank line.
    QDir().mkpath(SettingsFolder());
    QFile list(JoinPath(SettingsFolder(), QStringLiteral("locations.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape takes all hex digits that follow: written in one
    // piece, the "A" of "Attic" would become part of the last escape.
    list.write("\xEF\xBB\xBF"
               "Attic\r\n\r\nGarage\r\n");
    list.close();
    makeForm(tree->path());
    const int row = select(QStringLiteral("photo.png"));
    QVERIFY(row >= 0);
    // The index is read again after the save. It stays usable because the model updates the row in
    // place and no new search replaces the rows.
    const QModelIndex dataCell = form->grid->hitModel()->index(row, THitListModel::DataColumn);
    QCOMPARE(dataCell.data().toString(), QString());
    QSignalSpy searched(form.get(), &TForm1::searchRequested);
    int shown = 0;
    form->ExecModal = [&](QDialog &dialog) {
        auto *item = qobject_cast<Titemdataform *>(&dialog);
        // The negative results differ from both accepted and rejected, so a wrong dialog or
        // location ends the handler early and the checks on the saved note fail.
        if (!item)
            return -1;
        ++shown;
        item->show();
        // The checks need a function of their own: QCOMPARE and QVERIFY leave with a plain return,
        // which the surrounding handler cannot use because it returns an int.
        [&] {
            QCOMPARE(item, form->commands->itemdataform());
            QCOMPARE(item->filename, path);
            QCOMPARE(item->locationsfilename, form->locationsfile);
            QCOMPARE(item->penwidth, form->penwidth);
            QStringList entries;
            for (int i = 0; i < item->locationcb->count(); ++i)
                entries << item->locationcb->itemText(i);
            // "None" comes first, followed by the user's list. The byte-order mark is not part of
            // "Attic" and the blank line gives no entry.
            QCOMPARE(entries, (QStringList{QStringLiteral("None"), QStringLiteral("Attic"),
                                           QStringLiteral("Garage")}));
            QVERIFY(item->locationcb->isVisibleTo(item));
        }();
        QTest::keyClicks(item->memo, QStringLiteral("in the blue box"));
        // The End key moves to the last entry, Garage.
        QTest::keyClick(item->locationcb, Qt::Key_End);
        if (item->locationcb->currentText() != QLatin1String("Garage"))
            return -2;
        if (withImage) {
            // Queued just before the click, because the load button asks the prompter for the
            // picture's path.
            prompter.answer(path);
            QTest::mouseClick(item->loadbtn, Qt::LeftButton);
        }
        // Changed on the dialog only; the check for 12 on the form further down shows that the
        // form takes the value over.
        item->penwidth = 12;
        QTest::mouseClick(item->savebtn, Qt::LeftButton);
        return item->result();
    };
    // The grid's own menu, clicked as a user does.
    form->PopupMenu1->popup(form->grid->viewport()->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(form->PopupMenu1));
    // The dialog runs inside this click, so everything it does is finished when the call returns.
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, Qt::NoModifier,
                      form->PopupMenu1->actionGeometry(form->viewdataitem).center());
    QCOMPARE(shown, 1);
    // The note is stored as the memo's text and then a "Loc:" line, each ended by a carriage
    // return and line feed.
    QCOMPARE(TempTree::contents(GetItemTextFileName(path)), QByteArray("in the blue box\r\nLoc:Garage\r\n"));
    QCOMPARE(QFileInfo::exists(GetItemImageFileName(path)), withImage);
    // The row shows the mark at once, without a new search.
    const tfileinfotype *hit = hitOf(QStringLiteral("photo.png"));
    QVERIFY(hit && hit->hasdata);
    QCOMPARE(hit->hasimage, withImage);
    QCOMPARE(dataCell.data().toString(), mark);
    // The cell has a text colour of its own only when a picture belongs to the file.
    QCOMPARE(dataCell.data(Qt::ForegroundRole).isValid(), withImage);
    QCOMPARE(searched.count(), 0);
    QCOMPARE(form->penwidth, 12);

    // Cancel after clearing everything leaves the mark as it was.
    form->ExecModal = [&](QDialog &dialog) {
        auto *item = qobject_cast<Titemdataform *>(&dialog);
        item->show();
        // Two questions are answered in turn: true confirms clearing everything, and No on
        // cancelling declines to save the cleared form.
        prompter.answer(true);
        QTest::mouseClick(item->clearallbtn, Qt::LeftButton);
        prompter.answer(DialogResult::No);
        QTest::mouseClick(item->cancelbtn, Qt::LeftButton);
        return item->result();
    };
    form->viewdataitem->trigger();
    QCOMPARE(dataCell.data().toString(), mark);
    QVERIFY(QFileInfo::exists(GetItemTextFileName(path)));
}

// Sets a new time through the real dialog and reads it back from the file system.
void TestFileCommands::setModifiedTimeThroughTheDialog()
{
    const QDateTime old(QDate(2011, 2, 3), QTime(4, 5, 6));
    // A known old time lets the test check that the pickers start at the file's own time and not
    // at the current one.
    const QString path = tree->write(QStringLiteral("b.txt"), "b", old);
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    int shown = 0;
    form->ExecModal = [&](QDialog &dialog) {
        ++shown;
        auto *setTime = qobject_cast<TSetFileTimeForm *>(&dialog);
        if (!setTime)
            return int(QDialog::Rejected);
        setTime->show();
        [&] {
            QCOMPARE(setTime->parentWidget(), form.get());
            QCOMPARE(setTime->windowTitle(), QStringLiteral("Set File Last Modified Time"));
            QCOMPARE(setTime->Edit1->text(), path);
            QVERIFY(!setTime->Edit1->isEnabled());
            QCOMPARE(setTime->datepicker->date(), old.date());
            QCOMPARE(setTime->timepicker->time(), old.time());
        }();
        setTime->datepicker->setDate(QDate(2020, 3, 2));
        // The time has no seconds, so the file must end at 14:30:00 and not keep the 6 seconds of
        // its old time.
        setTime->timepicker->setTime(QTime(14, 30));
        setTime->okbtn->click();
        return setTime->result();
    };
    form->setmodifieditem->trigger();
    QCOMPARE(shown, 1);
    QVERIFY(prompter.calls.isEmpty());
    QCOMPARE(QFileInfo(path).lastModified(), QDateTime(QDate(2020, 3, 2), QTime(14, 30)));
    QVERIFY(!form->findChild<TSetFileTimeForm *>()); // destroyed after use
}

// Linux offers no call that sets a file's creation time, so the command has to report the failure
// here.
void TestFileCommands::setCreationTimeFails()
{
    const QDateTime old(QDate(2011, 2, 3), QTime(4, 5, 6));
    const QString path = tree->write(QStringLiteral("b.txt"), "b", old);
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    form->ExecModal = [&](QDialog &dialog) {
        auto *setTime = qobject_cast<TSetFileTimeForm *>(&dialog);
        if (!setTime)
            return int(QDialog::Rejected);
        setTime->show();
        setTime->datepicker->setDate(QDate(2020, 3, 2));
        setTime->okbtn->click();
        // With any other title the result is -1, as the same dialog class also serves the modified
        // time.
        return setTime->windowTitle() == QStringLiteral("Set File Creation Time") ? setTime->result() : -1;
    };
    form->setcreatedtimeitem->trigger();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Failed to set file time.")});
    // The date chosen in the dialog must not end up in the modified time instead.
    QCOMPARE(QFileInfo(path).lastModified(), old);

    // A file that vanished before the command opens no dialog.
    form->renaming = true;
    QVERIFY(QFile::remove(path));
    prompter.clear();
    // Replaces the handler above, which would have accepted a dialog; now any dialog counts as a
    // failure.
    form->ExecModal = [](QDialog &) -> int {
        QTest::qFail("unexpected dialog", __FILE__, __LINE__);
        return 0;
    };
    form->setcreatedtimeitem->trigger();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("File not found")});
    QCOMPARE(prompter.last().detail, path);
    form->renaming = false;
}

namespace
{

// Creates a file whose name is given as bytes and returns its full path as bytes.
QByteArray createRaw(const QString &folder, const QByteArray &name, const QByteArray &contents)
{
    // The name is joined on as bytes and never goes through a QString built from text, which could
    // not hold a byte such as 0xFF unchanged.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return QByteArray();
    // A short write counts as a failure too. The result is kept in a variable so that the
    // descriptor is closed in either case.
    const bool written = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    ::close(fd);
    // An empty path signals the failure, and the tests check for it before they build the window.
    return written ? path : QByteArray();
}

// Asks the system with the exact bytes, so the answer does not depend on how Qt turns names into
// text.
bool rawExists(const QByteArray &path)
{
    return ::access(path.constData(), F_OK) == 0;
}

// Clicks the row that shows the name (as displayed, bytes that are not text as "\xNN").
int clickRowShowing(TForm1 &form, const QString &shown)
{
    TResultsGrid *grid = form.grid;
    const THitListModel *model = grid->hitModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, THitListModel::FilenameColumn);
        // Compared with the text as displayed, so callers pass the capital first letter:
        // "First\\xFF.txt" for a file whose name begins with "first".
        if (index.data(THitListModel::PlainTextRole).toString() != shown)
            continue;
        // A row outside the visible part has no place where it could be clicked, so it is scrolled
        // into view first.
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        // Counts as success only if the click really selected this row.
        return grid->selectedRow() == row ? row : -1;
    }
    return -1;
}

} // namespace

// Works through the grid with clicks and keys on two files whose names each hold one byte that is
// not valid UTF-8.
void TestFileCommands::nonUtf8NameRenamedAndDeleted()
{
    const QByteArray first = createRaw(tree->path(), "first\xff.txt", "one");
    const QByteArray second = createRaw(tree->path(), "second\xfe.txt", "two");
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    tree->write(QStringLiteral("other.txt"));
    makeForm(tree->path());
    form->singleclick = false; // a click only selects
    form->grid->setFocus();

    // The grid shows each byte that is not text as "\xNN".
    QVERIFY(clickRowShowing(*form, QStringLiteral("First\\xFF.txt")) >= 0);
    prompter.answer(QStringLiteral("renamed.txt"));
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+R")));
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("input")});
    // The box offers the name as it is on disk, with a small first letter and the odd byte written
    // as an escape.
    QCOMPARE(prompter.last().detail, QStringLiteral("first\\xFF.txt"));
    QVERIFY(!rawExists(first));
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("renamed.txt"))), QByteArray("one"));
    QStringList shown;
    for (const QString &name : names())
        shown << FsDisplay(name);
    QCOMPARE(shown, (QStringList{QStringLiteral("other.txt"), QStringLiteral("renamed.txt"),
                                 QStringLiteral("second\\xFE.txt")}));

    // Confirming the name as shown changes nothing: it reads back as the file's own name.
    prompter.clear();
    QVERIFY(clickRowShowing(*form, QStringLiteral("Second\\xFE.txt")) >= 0);
    // Taken literally, this text would give a new file with a backslash and the letters xFE in its
    // name.
    prompter.answer(QStringLiteral("second\\xFE.txt"));
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+R")));
    QVERIFY(rawExists(second));

    form->renaming = true; // the folder is not listed again while the result is checked
    prompter.clear();
    // One answer is enough, since this file has no associated data to ask about.
    prompter.answer(true);
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+D")));
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Are you sure you want to delete this file?")});
    // The trash takes the name as its bytes.
    QCOMPARE(prompter.last().detail, tree->path() + QStringLiteral("/second\\xFE.txt"));
    QVERIFY(!rawExists(second));
    QCOMPARE(names(), (QStringList{QStringLiteral("other.txt"), QStringLiteral("renamed.txt")}));
    form->renaming = false;
}

// Checks that the desktop and the clipboard receive the name's exact bytes, through four shortcuts
// in a row.
void TestFileCommands::nonUtf8NameOpenedCopiedAndShown()
{
    const QByteArray path = createRaw(tree->path(), "caf\xe9 menu.txt", "menu");
    QVERIFY(!path.isEmpty());
    makeForm(tree->path());
    form->singleclick = false;
    form->grid->setFocus();
    QVERIFY(clickRowShowing(*form, QStringLiteral("Caf\\xE9 menu.txt")) >= 0);
    // An application is set although it must not be used: neither "find" nor "start" may appear
    // among the calls below.
    platform.associatedProgram = QStringLiteral("/usr/bin/editor");
    // The expected URL is built from the raw bytes: 0xE9 becomes %E9 and the blank %20, while the
    // slashes stay.
    const QString url = QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));

    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+O")));
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+Alt+C")));
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+C")));
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+P")));
    QVERIFY2(prompter.calls.isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('|'))));
    // Opened through the desktop, not handed to a program as a text argument that would lose its bytes.
    QCOMPARE(platform.kinds(), (QStringList{QStringLiteral("open"), QStringLiteral("copytext"),
                                            QStringLiteral("copyfiles"), QStringLiteral("properties")}));
    QCOMPARE(FsEncode(platform.calls[0].args.first()), path);
    QCOMPARE(platform.calls[0].args.at(1), QString());
    // For such a name the copied text is the URL, because the path could not be written as text
    // without losing a byte. For ordinary names it is the plain path.
    QCOMPARE(platform.clipboardText, url);
    QCOMPARE(platform.clipboardFiles.size(), 1);
    QCOMPARE(FsEncode(platform.clipboardFiles.first()), path);
    QCOMPARE(LocalFileUrl(platform.clipboardFiles.first()).toEncoded(), url.toLatin1());
    QCOMPARE(FsEncode(platform.calls[3].args.first()), path);
}

// The new name must be built from the file's own bytes: going through its displayed form would put
// the escape's four characters on disk.
void TestFileCommands::nonUtf8NameTaggedKeepsItsBytes()
{
    const QByteArray path = createRaw(tree->path(), "caf\xe9.pdf", "pdf");
    QVERIFY(!path.isEmpty());
    makeForm(tree->path());
    form->singleclick = false;
    const int row = clickRowShowing(*form, QStringLiteral("Caf\\xE9.pdf"));
    QVERIFY(row >= 0);
    form->infopui->trigger();
    QVERIFY(prompter.calls.isEmpty());
    const QByteArray tagged = QFile::encodeName(tree->path()) + "/caf\xe9 [Info].pdf";
    QVERIFY(!rawExists(path));
    QVERIFY(rawExists(tagged));
    const THitListModel *model = form->grid->hitModel();
    // The row holds the same bytes as the disk, so the next command on it finds the renamed file.
    QCOMPARE(FsEncode(model->GetHitPath(row)), tagged);
    QCOMPARE(model->index(row, THitListModel::FilenameColumn).data(THitListModel::PlainTextRole).toString(),
             QStringLiteral("Caf\\xE9 [Info].pdf"));
    QCOMPARE(model->index(row, THitListModel::TypeColumn).data().toString(), QStringLiteral("-Info-"));
}

void TestFileCommands::nonUtf8NameEveryCommand_data()
{
    // Each command on the file 'caf\xe9 menu.txt' reaches that file and its data, never its
    // neighbour 'caf\xe8 menu.txt', whose name reads the same as text.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("name");    // the selected file
    QTest::addColumn<QByteArray>("renamed"); // its name afterwards; empty: gone
    QTest::newRow("rename") << "rename" << QByteArray("caf\xe9 menu.txt") << QByteArray("caf\xe9 menu 2.txt");
    QTest::newRow("mark [Info]") << "mark" << QByteArray("caf\xe9 menu.txt")
                                 << QByteArray("caf\xe9 menu [Info].txt");
    // Starts from the tagged name, so the note written for this row carries the tag too and has to
    // lose it along with the file.
    QTest::newRow("remove [Info]") << "unmark" << QByteArray("caf\xe9 menu [Info].txt")
                                   << QByteArray("caf\xe9 menu.txt");
    QTest::newRow("set time") << "settime" << QByteArray("caf\xe9 menu.txt")
                              << QByteArray("caf\xe9 menu.txt");
    QTest::newRow("delete") << "delete" << QByteArray("caf\xe9 menu.txt") << QByteArray();
    QTest::newRow("copy") << "copy" << QByteArray("caf\xe9 menu.txt") << QByteArray("caf\xe9 menu.txt");
    QTest::newRow("properties") << "properties" << QByteArray("caf\xe9 menu.txt")
                                << QByteArray("caf\xe9 menu.txt");
    QTest::newRow("associated data") << "data" << QByteArray("caf\xe9 menu.txt")
                                     << QByteArray("caf\xe9 menu.txt");
}

// One body serves all commands: it sets up a file, a look-alike neighbour and a note for each,
// runs the named command and compares both pairs.
void TestFileCommands::nonUtf8NameEveryCommand()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, renamed);
    const QDateTime old(QDate(2011, 2, 3), QTime(4, 5, 6));
    const QString path = tree->write(FsDecode(name), "mine", old);
    const QString neighbour = tree->write(FsDecode("caf\xe8 menu.txt"), "other", old);
    // Cut on the bytes, before decoding: "caf\xe9 menu.txt" gives "caf\xe9 menu", the base name
    // under which the note is found.
    const QString base = FsDecode(name.left(name.lastIndexOf('.')));
    const QString note =
        tree->write(QStringLiteral("___itemdata___/") + base + QStringLiteral(".txt"), "my note\r\n");
    // The neighbour has a note as well, so a command that confuses the two names would also be
    // caught on the data files.
    const QString otherNote = tree->write(FsDecode("___itemdata___/caf\xe8 menu.txt"), "other note\r\n");
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    // Emptied by its bytes: names that are not text would stay behind QDir.
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), trash}), 0);
    makeForm(tree->path());
    form->singleclick = false;
    const QString shownName = DisplayNameOf(FsDisplay(FsDecode(name)));
    const int row = clickRowShowing(*form, shownName);
    QVERIFY2(row >= 0, qPrintable(shownName));
    // The two rows look different.
    QVERIFY(clickRowShowing(*form, QStringLiteral("Caf\\xE8 menu.txt")) >= 0);
    // Going to the neighbour and back shows that each text leads to its own row, and leaves the
    // wanted file selected for the command.
    QCOMPARE(clickRowShowing(*form, shownName), row);
    const QString newPath = renamed.isEmpty() ? QString() : tree->file(FsDecode(renamed));
    const QString newNote = renamed.isEmpty() ? QString()
                                              : tree->file(QStringLiteral("___itemdata___/") +
                                                           FsDecode(renamed.left(renamed.lastIndexOf('.'))) +
                                                           QStringLiteral(".txt"));
    // The three renaming commands handle this flag themselves, so it starts at false for them. For
    // the others the test holds it at true.
    form->renaming = command != QLatin1String("rename") && command != QLatin1String("mark") &&
                     command != QLatin1String("unmark"); // no new search while the result is checked
    QString shownInDialog;
    form->ExecModal = [&](QDialog &dialog) {
        dialog.show();
        if (auto *setTime = qobject_cast<TSetFileTimeForm *>(&dialog)) {
            shownInDialog = setTime->Edit1->text();
            setTime->datepicker->setDate(QDate(2020, 3, 2));
            setTime->timepicker->setTime(QTime(14, 30));
            setTime->okbtn->click();
            return setTime->result();
        }
        if (auto *item = qobject_cast<Titemdataform *>(&dialog)) {
            shownInDialog = item->memo->toPlainText();
            item->memo->setFocus();
            // Moves to the end of the memo first, so the typed text follows "my note" and the
            // saved note reads "my note changed".
            QTest::keyClick(item->memo, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(item->memo, QStringLiteral(" changed"));
            QTest::mouseClick(item->savebtn, Qt::LeftButton);
            return item->result();
        }
        return int(QDialog::Rejected);
    };
    if (command == QLatin1String("rename")) {
        // The escape typed here has to become the single byte 0xE9 again, as the expected new path
        // is built from the raw bytes.
        prompter.answer(QStringLiteral("caf\\xE9 menu 2.txt"));
        form->renameitem->trigger();
        QCOMPARE(prompter.calls.first().detail, QStringLiteral("caf\\xE9 menu.txt"));
    } else if (command == QLatin1String("mark")) {
        form->infopui->trigger();
    } else if (command == QLatin1String("unmark")) {
        form->removeinfopi->trigger();
    } else if (command == QLatin1String("settime")) {
        form->setmodifieditem->trigger();
        QCOMPARE(shownInDialog, tree->path() + QStringLiteral("/caf\\xE9 menu.txt"));
    } else if (command == QLatin1String("delete")) {
        prompter.answer(true);
        prompter.answer(true);
        form->deleteitem->trigger();
        QCOMPARE(prompter.calls.first().detail, tree->path() + QStringLiteral("/caf\\xE9 menu.txt"));
        // Exactly two questions were asked, one for the file and one for its data, so the note was
        // found under the undecodable name.
        QCOMPARE(prompter.calls.size(), 2);
    } else if (command == QLatin1String("copy")) {
        form->copyitem->trigger();
        QCOMPARE(platform.clipboardFiles, QStringList{path});
    } else if (command == QLatin1String("properties")) {
        form->propertiesitem->trigger();
        QCOMPARE(platform.calls.last().args, QStringList{path});
    } else if (command == QLatin1String("data")) {
        form->viewdataitem->trigger();
        QCOMPARE(shownInDialog, QStringLiteral("my note"));
    }
    // Only rename asks something here, a single input; for the remaining commands a second prompt
    // would mean an unexpected message.
    QVERIFY2(command == QLatin1String("delete") || prompter.calls.size() <= 1,
             qPrintable(prompter.texts().join(QLatin1Char('|'))));

    // The file and its note went together, byte for byte.
    if (renamed.isEmpty()) {
        QVERIFY(!FsExists(path));
        QVERIFY(!FsExists(note));
        // Both to the trash, where the note's name clashes with the file's and gets a name of its own.
        QCOMPARE(TempTree::contents(trash + QStringLiteral("/files/") + FsDecode(name)), QByteArray("mine"));
        QList<QByteArray> trashed;
        for (const QString &file : FsFileNames(trash + QStringLiteral("/files")))
            trashed << TempTree::contents(trash + QStringLiteral("/files/") + file);
        // Sorted because the name given to the note is not known, and with it the order of the
        // listing. "mine" comes before "my note".
        std::sort(trashed.begin(), trashed.end());
        QCOMPARE(trashed, (QList<QByteArray>{"mine", "my note\r\n"}));
    } else {
        QCOMPARE(TempTree::contents(newPath), QByteArray("mine"));
        QCOMPARE(TempTree::contents(newNote),
                 QByteArray(command == QLatin1String("data") ? "my note changed\r\n" : "my note\r\n"));
        // Applies to rename, mark and unmark only; for the other commands the old and new paths
        // are the same file.
        if (newPath != path) {
            QVERIFY(!FsExists(path));
            QVERIFY(!FsExists(note));
        }
    }
    // Only the set-time command may change the modified time. Renaming, tagging and saving data
    // all have to leave the file at its old time.
    const QDateTime expectedTime =
        command == QLatin1String("settime") ? QDateTime(QDate(2020, 3, 2), QTime(14, 30)) : old;
    if (!newPath.isEmpty())
        QCOMPARE(ReadFileTimeOf(newPath, mdmodifiedtime), expectedTime);
    // The neighbour is untouched.
    QCOMPARE(TempTree::contents(neighbour), QByteArray("other"));
    QCOMPARE(TempTree::contents(otherNote), QByteArray("other note\r\n"));
    QCOMPARE(ReadFileTimeOf(neighbour, mdmodifiedtime), old);
    form->renaming = false;
}

void TestFileCommands::showInFolderFailureIsReported()
{
    const QString path = tree->write(QStringLiteral("b.txt"));
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    // A separate field from the general error, so only the show-in-folder call fails.
    platform.showInFolderError = QStringLiteral("No application is associated with this file.");
    form->showinfolderitem->trigger();
    QCOMPARE(platform.kinds(), QStringList{QStringLiteral("showinfolder")});
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("No application could show the folder of this file")});
    // The path and the system's reason are separated by a blank line.
    QCOMPARE(prompter.last().detail,
             path + QStringLiteral("\r\n\r\nNo application is associated with this file."));
    // The platform is shared by all tests and init() does not clear this field.
    platform.showInFolderError.clear();
}

// Creates the application object and runs the test slots. The include after it brings in the
// meta-object code, which is needed here because the class with Q_OBJECT is declared in a source
// file and not in a header.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
