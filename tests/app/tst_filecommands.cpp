#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include "app/TFileCommands.h"
#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "itemdata/ItemDataStore.h"
#include "itemdata/Titemdataform.h"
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
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>

#include <memory>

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
    void openMissingFile();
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

private:
    void makeForm(const QString &folder);
    // Selects the row of the named file and returns its row.
    int select(const QString &name);
    QStringList names() const;
    const tfileinfotype *hitOf(const QString &name) const;

    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TempTree> tree;
};

void TestFileCommands::init()
{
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
    form.reset();
    tree.reset();
}

void TestFileCommands::makeForm(const QString &folder)
{
    form = std::make_unique<TForm1>(prompter, platform, *settings, QStringList{folder});
    form->ExecModal = [](QDialog &) -> int {
        QTest::qFail("unexpected dialog", __FILE__, __LINE__);
        return 0;
    };
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(form->search->notify1()->isStarted() && !form->searching);
    prompter.clear();
    platform.calls.clear();
}

int TestFileCommands::select(const QString &name)
{
    const THitListModel *model = form->grid->hitModel();
    for (int row = 0; row < model->rowCount(); ++row)
        if (QFileInfo(model->GetHitPath(row)).fileName() == name) {
            form->grid->selectRowOf(row);
            return row;
        }
    return -1;
}

QStringList TestFileCommands::names() const
{
    QStringList result;
    const THitListModel *model = form->grid->hitModel();
    for (int row = 0; row < model->rowCount(); ++row)
        result << QFileInfo(model->GetHitPath(row)).fileName();
    result.sort();
    return result;
}

const tfileinfotype *TestFileCommands::hitOf(const QString &name) const
{
    for (const tfileinfotype &hit : form->grid->hitModel()->hits())
        if (hit.filename == name)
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
    const QList<QAction *> items{
        form->openitem,     form->viewdataitem, form->renameitem,         form->infopui,
        form->removeinfopi, form->deleteitem,   form->setcreatedtimeitem, form->setmodifieditem,
        form->copyitem,     form->copyfilename, form->editimageitem,      form->propertiesitem};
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
    QCOMPARE(QDir(tree->path()).entryList(QDir::Files), QStringList{QStringLiteral("apple.txt")});
}

void TestFileCommands::open_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("looksUp");
    QTest::addColumn<bool>("withProgram");
    QTest::newRow("associated program") << "notes.txt"
                                        << "/usr/bin/editor" << true << true;
    QTest::newRow("no associated program") << "data.xyz"
                                           << "" << true << false;
    QTest::newRow("exe runs directly") << "setup.exe"
                                       << "/usr/bin/wine" << false << false;
    QTest::newRow("BAT runs directly") << "go.BAT"
                                       << "/usr/bin/editor" << false << false;
    QTest::newRow("com runs directly") << "tool.Com"
                                       << "/usr/bin/editor" << false << false;
}

void TestFileCommands::open()
{
    QFETCH(QString, name);
    QFETCH(QString, program);
    QFETCH(bool, looksUp);
    QFETCH(bool, withProgram);
    const QString path = tree->write(name);
    tree->write(QStringLiteral("other.txt"));
    platform.associatedProgram = program;
    makeForm(tree->path());
    QVERIFY(select(name) >= 0);
    // The Open button and the menu item run the same command.
    form->openbtn->click();
    form->openitem->trigger();
    QStringList expected;
    for (int i = 0; i < 2; ++i)
        expected << (looksUp ? QStringList{QStringLiteral("find"), QStringLiteral("open")}
                             : QStringList{QStringLiteral("open")});
    QCOMPARE(platform.kinds(), expected);
    const RecordingPlatform::Call &open = platform.calls.last();
    if (withProgram)
        QCOMPARE(open.args.mid(0, 2), (QStringList{program, QLatin1Char('"') + path + QLatin1Char('"')}));
    else
        QCOMPARE(open.args.mid(0, 2), (QStringList{path, QString()}));
    QCOMPARE(open.args.mid(2), (QStringList{QString(), QString()})); // no folder, not elevated
    // A failure to open is not shown.
    platform.nextError = QStringLiteral("No application");
    form->openitem->trigger();
    QVERIFY(prompter.calls.isEmpty());
}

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
    QCOMPARE(prompter.last().detail, path);
    form->renaming = false;
}

void TestFileCommands::renameKeepsRowAndMovesData()
{
    const QString old = tree->write(QStringLiteral("report.pdf"), "report");
    tree->write(QStringLiteral("other.txt"));
    tree->write(QStringLiteral("___itemdata___/report.txt"), "note");
    tree->write(QStringLiteral("___itemdata___/report.jpg"), "image");
    makeForm(tree->path());
    const int row = select(QStringLiteral("report.pdf"));
    QVERIFY(row >= 0);
    const int hitIndex = form->grid->hitModel()->hitIndexOfRow(row);
    const QDateTime date = hitOf(QStringLiteral("report.pdf"))->datetime;
    QVERIFY(hitOf(QStringLiteral("report.pdf"))->hasimage);

    prompter.answer(QStringLiteral("summary.pdf"));
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+R")));
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("input")});
    QCOMPARE(prompter.last().caption, QStringLiteral("Rename file"));
    QCOMPARE(prompter.last().text, QStringLiteral("File name:"));
    QCOMPARE(prompter.last().detail, QStringLiteral("report.pdf"));
    QVERIFY(!form->renaming);
    QVERIFY(!QFileInfo::exists(old));
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("summary.pdf"))), QByteArray("report"));
    // The row stays, names the new file and keeps its date and data cells.
    QCOMPARE(form->grid->hitModel()->hitIndexOfRow(row), hitIndex);
    QCOMPARE(form->grid->hitModel()->GetHitPath(row), tree->file(QStringLiteral("summary.pdf")));
    QCOMPARE(form->grid->hitModel()->index(row, THitListModel::FilenameColumn).data().toString(),
             QStringLiteral("Summary.pdf"));
    QCOMPARE(form->grid->hitModel()->index(row, THitListModel::DataColumn).data().toString(),
             QStringLiteral("**"));
    QCOMPARE(hitOf(QStringLiteral("summary.pdf"))->datetime, date);
    QCOMPARE(names(), (QStringList{QStringLiteral("other.txt"), QStringLiteral("summary.pdf")}));
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("___itemdata___/summary.txt"))),
             QByteArray("note"));
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("___itemdata___/summary.jpg"))),
             QByteArray("image"));
    QVERIFY(!QFileInfo::exists(tree->file(QStringLiteral("___itemdata___/report.txt"))));
}

void TestFileCommands::ownRenameStartsNoSearch()
{
    tree->write(QStringLiteral("report.pdf"), "report");
    tree->write(QStringLiteral("report notes.txt"));
    makeForm(tree->path());
    form->finded->setText(QStringLiteral("report"));
    QTRY_VERIFY(!form->searching);
    QCOMPARE(form->grid->hitModel()->rowCount(), 2);
    QVERIFY(select(QStringLiteral("report.pdf")) >= 0);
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
    QCOMPARE(prompter.last().detail, QStringLiteral("Is the file currently in use?"));
    QVERIFY(!form->renaming);
    QCOMPARE(TempTree::contents(first), QByteArray("first"));
    QCOMPARE(TempTree::contents(second), QByteArray("second"));
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("___itemdata___/first.txt"))),
             QByteArray("note of first"));
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("___itemdata___/second.txt"))),
             QByteArray("note of second"));
    QVERIFY(hitOf(QStringLiteral("first.txt")));
}

void TestFileCommands::renameCancelledOrSameName()
{
    const QString path = tree->write(QStringLiteral("first.txt"), "first");
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("first.txt")) >= 0);
    prompter.answer(QString());
    form->renameitem->trigger();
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
    QVERIFY(!QFileInfo::exists(tree->file(QStringLiteral("sub/moved.txt"))));
}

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
    QTest::newRow("two extensions") << ""
                                    << "archive.tar.gz"
                                    << "archive.tar [Info].gz"
                                    << "";
    QTest::newRow("no extension in a folder with a full stop") << "v1.2"
                                                               << "README"
                                                               << ""
                                                               << "";
    const QString tagged = QStringLiteral("File name already contains the text \"[Info]\".");
    QTest::newRow("already tagged") << ""
                                    << "manual [info].pdf"
                                    << "" << tagged;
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
    const QString base = folder.isEmpty() ? tree->path() : tree->mkdir(folder);
    const QString path = tree->write(folder.isEmpty() ? name : folder + QLatin1Char('/') + name, "x");
    makeForm(base);
    QVERIFY(select(name) >= 0);
    form->infopui->trigger();
    QVERIFY(!form->renaming);
    QCOMPARE(prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    const QString now = renamed.isEmpty() ? name : renamed;
    QCOMPARE(QDir(base).entryList(QDir::Files), QStringList{now});
    QCOMPARE(names(), QStringList{now});
    if (!renamed.isEmpty())
        QVERIFY(!QFileInfo::exists(path));
}

void TestFileCommands::removeInfo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("renamed"); // empty: the name stays
    QTest::newRow("tagged") << "Manual [Info].pdf"
                            << "Manual.pdf";
    QTest::newRow("lower case tag") << "manual [info].pdf"
                                    << "manual.pdf";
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
    tree->write(QStringLiteral("___itemdata___/") + QFileInfo(name).completeBaseName() +
                    QStringLiteral(".txt"),
                "note");
    makeForm(tree->path());
    QVERIFY(select(name) >= 0);
    form->removeinfopi->trigger();
    QVERIFY(prompter.calls.isEmpty());
    const QString now = renamed.isEmpty() ? name : renamed;
    QCOMPARE(QDir(tree->path()).entryList(QDir::Files), QStringList{now});
    QCOMPARE(names(), QStringList{now});
    QCOMPARE(TempTree::contents(GetItemTextFileName(tree->file(now))), QByteArray("note"));
}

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
    tree->write(QStringLiteral("zzz.png"));
    makeForm(tree->path());
    form->enabledata = dataEnabled;
    QVERIFY(select(name) >= 0);
    for (QMenu *menu : {form->PopupMenu1, form->ShortcutsMenu}) {
        menu->popup(form->mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(form->removeinfopi->isVisible(), removeShown);
        QCOMPARE(form->infopui->isVisible(), !removeShown);
        QCOMPARE(form->editimageitem->isEnabled(), editEnabled);
        QCOMPARE(form->viewdataitem->isEnabled(), dataEnabled);
        menu->hide();
    }
    // After the menu the keys work again; Ctrl+E reaches the command, which checks the name itself.
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+E")));
    QCOMPARE(prompter.texts(),
             editEnabled ? QStringList()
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
    QMap<QString, int> others;
    for (int r = 0; r < model->rowCount(); ++r)
        if (r != row)
            others.insert(model->GetHitPath(r), model->hitIndexOfRow(r));

    form->renaming = true; // the folder is not listed again while the result is checked
    prompter.answer(true);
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
    QCOMPARE(model->rowOfHit(hitIndex), -1);
    QVERIFY(model->hit(hitIndex)); // the record stays
    for (int r = 0; r < model->rowCount(); ++r)
        QCOMPARE(model->hitIndexOfRow(r), others.value(model->GetHitPath(r), -2));
    form->renaming = false;
}

void TestFileCommands::deleteDeclinedOrVanished()
{
    const QString path = tree->write(QStringLiteral("b.txt"), "b");
    tree->write(QStringLiteral("___itemdata___/b.txt"), "note");
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    prompter.answer(false);
    form->deleteitem->trigger();
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(TempTree::contents(path), QByteArray("b"));
    QCOMPARE(form->grid->hitModel()->rowCount(), 1);

    form->renaming = true;
    QVERIFY(QFile::remove(path));
    prompter.clear();
    form->deleteitem->trigger();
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
    form->finded->setFocus();
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(platform.clipboardFiles, QStringList{path});
    form->copyfilename->trigger();
    QCOMPARE(platform.clipboardText, path);

    form->renaming = true;
    QVERIFY(QFile::remove(path));
    platform.calls.clear();
    form->copyitem->trigger();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("File not found")});
    QVERIFY(prompter.last().detail.isEmpty());
    form->copyfilename->trigger(); // the name is copied without a check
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
    platform.nextError = error;
    form->commands->myrenamerbtnClick();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Are you sure you want to format the filenames?")});
    if (!agree) {
        QVERIFY(platform.calls.isEmpty());
        QCOMPARE(searches.count(), 0);
        return;
    }
    QCOMPARE(platform.kinds(), QStringList{QStringLiteral("run")});
    QCOMPARE(platform.calls.last().args,
             (QStringList{TFileCommands::RenamerProgramPath(), tree->path() + QLatin1Char(' '), QString(),
                          QString()}));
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
    QCOMPARE(platform.calls.size(), 1);
    QVERIFY(prompter.calls.isEmpty());
    form->renaming = false;
}

void TestFileCommands::editImageChecksTheExtension()
{
    tree->write(QStringLiteral("photo.gif"));
    tree->write(QStringLiteral("photo.PNG"), "png");
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("photo.gif")) >= 0);
    form->editimageitem->trigger();
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("This program can only edit .JPG and .PNG files.")});
    prompter.clear();
    QVERIFY(select(QStringLiteral("photo.PNG")) >= 0);
    form->editimageitem->trigger();
    QVERIFY(prompter.calls.isEmpty());
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("photo.PNG"))), QByteArray("png"));
}

void TestFileCommands::associatedDataChecksTheFile()
{
    const QString path = tree->write(QStringLiteral("b.txt"));
    makeForm(tree->path());
    QVERIFY(select(QStringLiteral("b.txt")) >= 0);
    int shown = 0;
    form->ExecModal = [&](QDialog &dialog) {
        shown += qobject_cast<Titemdataform *>(&dialog) != nullptr;
        return int(QDialog::Rejected);
    };
    form->viewdataitem->trigger();
    QCOMPARE(shown, 1);
    QVERIFY(prompter.calls.isEmpty());
    form->renaming = true;
    QVERIFY(QFile::remove(path));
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

void TestFileCommands::associatedDataMarksTheRow()
{
    QFETCH(bool, withImage);
    QFETCH(QString, mark);
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::red);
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
    list.write("\xEF\xBB\xBF"
               "Attic\r\n\r\nGarage\r\n");
    list.close();
    makeForm(tree->path());
    const int row = select(QStringLiteral("photo.png"));
    QVERIFY(row >= 0);
    const QModelIndex dataCell = form->grid->hitModel()->index(row, THitListModel::DataColumn);
    QCOMPARE(dataCell.data().toString(), QString());
    QSignalSpy searched(form.get(), &TForm1::searchRequested);
    int shown = 0;
    form->ExecModal = [&](QDialog &dialog) {
        auto *item = qobject_cast<Titemdataform *>(&dialog);
        if (!item)
            return -1;
        ++shown;
        item->show();
        [&] {
            QCOMPARE(item, form->commands->itemdataform());
            QCOMPARE(item->filename, path);
            QCOMPARE(item->locationsfilename, form->locationsfile);
            QCOMPARE(item->penwidth, form->penwidth);
            QStringList entries;
            for (int i = 0; i < item->locationcb->count(); ++i)
                entries << item->locationcb->itemText(i);
            QCOMPARE(entries, (QStringList{QStringLiteral("None"), QStringLiteral("Attic"),
                                           QStringLiteral("Garage")}));
            QVERIFY(item->locationcb->isVisibleTo(item));
        }();
        QTest::keyClicks(item->memo, QStringLiteral("in the blue box"));
        QTest::keyClick(item->locationcb, Qt::Key_End);
        if (item->locationcb->currentText() != QLatin1String("Garage"))
            return -2;
        if (withImage) {
            prompter.answer(path);
            QTest::mouseClick(item->loadbtn, Qt::LeftButton);
        }
        item->penwidth = 12;
        QTest::mouseClick(item->savebtn, Qt::LeftButton);
        return item->result();
    };
    // The grid's own menu, clicked as a user does.
    form->PopupMenu1->popup(form->grid->viewport()->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(form->PopupMenu1));
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, Qt::NoModifier,
                      form->PopupMenu1->actionGeometry(form->viewdataitem).center());
    QCOMPARE(shown, 1);
    QCOMPARE(TempTree::contents(GetItemTextFileName(path)), QByteArray("in the blue box\r\nLoc:Garage\r\n"));
    QCOMPARE(QFileInfo::exists(GetItemImageFileName(path)), withImage);
    // The row shows the mark at once, without a new search.
    const tfileinfotype *hit = hitOf(QStringLiteral("photo.png"));
    QVERIFY(hit && hit->hasdata);
    QCOMPARE(hit->hasimage, withImage);
    QCOMPARE(dataCell.data().toString(), mark);
    QCOMPARE(dataCell.data(Qt::ForegroundRole).isValid(), withImage);
    QCOMPARE(searched.count(), 0);
    QCOMPARE(form->penwidth, 12);

    // Cancel after clearing everything leaves the mark as it was.
    form->ExecModal = [&](QDialog &dialog) {
        auto *item = qobject_cast<Titemdataform *>(&dialog);
        item->show();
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

void TestFileCommands::setModifiedTimeThroughTheDialog()
{
    const QDateTime old(QDate(2011, 2, 3), QTime(4, 5, 6));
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
        return setTime->windowTitle() == QStringLiteral("Set File Creation Time") ? setTime->result() : -1;
    };
    form->setcreatedtimeitem->trigger();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Failed to set file time.")});
    QCOMPARE(QFileInfo(path).lastModified(), old);

    // A file that vanished before the command opens no dialog.
    form->renaming = true;
    QVERIFY(QFile::remove(path));
    prompter.clear();
    form->ExecModal = [](QDialog &) -> int {
        QTest::qFail("unexpected dialog", __FILE__, __LINE__);
        return 0;
    };
    form->setcreatedtimeitem->trigger();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("File not found")});
    QCOMPARE(prompter.last().detail, path);
    form->renaming = false;
}

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
