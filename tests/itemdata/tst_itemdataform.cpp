/*
 * Drives the item data dialog with key, mouse and drag events over files in a temporary tree, then
 * checks its widgets, the prompts it raised and the bytes left on disk. A typical test writes the
 * item and its data files, opens the dialog, queues the answers, clicks, and compares. The order
 * matters: data files must exist before the dialog is shown, because showing it loads them, and an
 * answer must be queued before the click that asks for it. The form, the tree, the prompter and
 * the recorded desktop calls are shared by the test functions and reset between them.
 */
#include "FolderRights.h"
#include "OtherUser.h"
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"
#include "TypeText.h"

#include "base/AtomicFile.h"
#include "base/FileSystemName.h"
#include "help/TbwMemoDialog.h"
#include "help/Tnotesform.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"
#include "itemdata/LocationList.h"
#include "itemdata/Titemdataform.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <memory>

// The item data dialog over a real folder, driven with keys and clicks, with
// the prompter answering and the desktop calls recorded.
class TestItemDataForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by name. It runs init before and cleanup after every test
    // function, once per data row, and a function called X_data fills the table of rows for X. A
    // renamed slot must keep its _data partner's name in step.
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void layoutKeepsOrderAndAnchors();
    void openingCreatesDataFolderCancelWritesNothing();
    void baseFolderMissing();
    void saveNoteAndLocation_data();
    void saveNoteAndLocation();
    void closeQuery_data();
    void closeQuery();
    void noteSavedMeanwhileIsNotOverwrittenUnasked_data();
    void noteSavedMeanwhileIsNotOverwrittenUnasked();
    void pictureSavedMeanwhileIsKept();
    void failedWriteOfAnEmptiedNoteKeepsTheLocation();
    void clearImageThenSaveDeletesIt();
    void loadedPngSavedAsJpeg();
    void loadChecksNameAndFile_data();
    void loadChecksNameAndFile();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void unlistedLocation_data();
    void unlistedLocation();
    void unlistedLocationSurvivesEditingTheList();
    void unlistedLocationDoesNotJoinANewListFile();
    void editLocationsDownToNothing();
    void editLocationsKeepsTheChoice();
    void unwritableDataFolder();
    void oddNoteFiles_data();
    void oddNoteFiles();
    void noteLinkOfAnotherUserIsNotWrittenThrough_data();
    void noteLinkOfAnotherUserIsNotWrittenThrough();
    void unreadablePictureIsKept();
    void drop_data();
    void drop();
    void editSeam();
    void clearAll();
    void cleanUpOrphans();
    void copyPasteAndZoom();
    void itemsApartByTheirBytes();
    void noteInOtherCaseIsTheNote_data();
    void noteInOtherCaseIsTheNote();

private:
    // Loads the item the way the program does, by setting the file name and the list and then
    // showing the dialog. The default list suits tests that have no list file of their own.
    void open(const QString &item, const QStringList &locations = DefaultLocations());
    void choose(const QString &location);
    void clearNote();
    // Edit locations in the notes window, typed at the end of the list, then OK.
    void appendToLocationList(const QString &typed);
    // Takes in an unlisted location too, which the dialog shows as a last entry of its own.
    QStringList locationEntries() const;
    static QByteArray pictureBytes(const QImage &image, const char *format);

    // The form works on these two objects themselves: tests queue answers and change the clipboard
    // picture after it is built. They stand before the form so that they are destroyed after it.
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TempTree> tree;
    std::unique_ptr<Titemdataform> form;
};

// Every data row gets a new tree and a new form, so neither files nor widget state pass from one
// row to the next. The prompter and the platform live as long as the test object and have to be
// emptied by hand.
void TestItemDataForm::init()
{
    prompter.clear();
    platform.calls.clear();
    // A null image stands for an empty clipboard, which copyPasteAndZoom relies on for its first
    // paste.
    platform.clipboardImage = QImage();
    tree = std::make_unique<TempTree>();
    form = std::make_unique<Titemdataform>(prompter, platform);
    // Points the list file into the temporary tree, so that editing locations touches no real
    // settings. The file does not exist yet; a test that needs its contents writes it before
    // opening the dialog.
    form->locationsfilename = tree->file(QStringLiteral("settings/locations.txt"));
}

void TestItemDataForm::cleanup()
{
    // The form goes first, as it holds paths into the tree and may still be open after a check has
    // failed.
    form.reset();
    tree.reset();
}

void TestItemDataForm::open(const QString &item, const QStringList &locations)
{
    // The name and the list must be in place before show(): the dialog reads the item's files
    // while it is being shown, and a stored location is matched against the list at that time.
    form->filename = item;
    form->SetLocationList(locations);
    form->show();
    // Waits until the window is on screen, so that the keys and clicks that follow meet a laid out
    // window. A failing QVERIFY returns from this helper only; the calling test carries on.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

// Picks a location with the keyboard, as a user does in a closed drop-down list.
void TestItemDataForm::choose(const QString &location)
{
    QComboBox *cb = form->locationcb;
    // Home gives a known starting point whatever is selected. With the list None, Garage, Shed,
    // reaching Shed then takes two Down keys.
    QTest::keyClick(cb, Qt::Key_Home);
    // The count limits the loop when the location is not in the list; the comparison below then
    // reports it. It is read again on each pass because picking an entry can remove the unlisted
    // one at the end.
    for (int i = 0; i < cb->count() && cb->currentText() != location; ++i)
        QTest::keyClick(cb, Qt::Key_Down);
    QCOMPARE(cb->currentText(), location);
}

void TestItemDataForm::appendToLocationList(const QString &typed)
{
    // ExecModal stands in for the modal run of the notes window, which would otherwise wait for a
    // user. It plays the user and returns the dialog's result. The text is captured by value
    // because the hook stays installed after this helper has returned.
    form->bwMemoDialog->ExecModal = [typed](QDialog &dialog) {
        auto *notes = qobject_cast<Tnotesform *>(&dialog);
        notes->show();
        // Ctrl+End puts the cursor behind the last entry. The typed text therefore has to bring
        // its own line break, as in "\nShed"; without it the new name would be joined to the last
        // location.
        QTest::keyClick(notes->notesed, Qt::Key_End, Qt::ControlModifier);
        TypeText(notes->notesed, typed);
        QTest::mouseClick(notes->okbutton, Qt::LeftButton);
        return notes->result();
    };
    // The hook runs inside this click, so the list has been edited and read back when the helper
    // returns.
    QTest::mouseClick(form->locationsbtn, Qt::LeftButton);
}

QStringList TestItemDataForm::locationEntries() const
{
    QStringList entries;
    for (int i = 0; i < form->locationcb->count(); ++i)
        entries << form->locationcb->itemText(i);
    return entries;
}

void TestItemDataForm::clearNote()
{
    // Empties the note with keys, as a user would, so that the dialog takes it as an edit and not
    // as text set by the program.
    QTest::keyClick(form->memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->memo, Qt::Key_Delete);
    QVERIFY(form->memo->toPlainText().isEmpty());
}

QByteArray TestItemDataForm::pictureBytes(const QImage &image, const char *format)
{
    // Encodes in memory, so that a test can write the bytes to disk and later compare the file
    // with the same bytes. An equal result shows that the picture was left alone, since encoding a
    // JPEG again need not give identical bytes.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

static QImage filled(int w, int h, Qt::GlobalColor c)
{
    // A new QImage has undefined pixels until it is filled. RGB32 carries no transparency, so
    // nothing but colour precision can change when the picture is saved as JPEG.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

void TestItemDataForm::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    // The first value is used twice: as the label of the row and as the object name by which the
    // widget is looked up.
    auto row = [](const char *name, const char *text, const char *hint) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text)
                            << QString::fromUtf8(hint);
    };
    // The texts are compared exactly, including the & that marks the shortcut letter and the
    // trailing spaces. An empty hint demands that the widget has no tooltip.
    row("locationlabel", "Location: ", "");
    row("locationsbtn", "&Edit locations", "Edit locations, one location per line");
    row("Label1", "Notes:", "");
    row("imagelabel", "Image: [No Image]", "");
    row("loadbtn", "&Load", "Load an image associated with this item");
    row("clearimagebtn", "Clear", "Clear image");
    row("copybtn", "Copy", "Copy image to clipboard");
    row("pastebtn", "&Paste", "Paste image from clipboard");
    row("editbtn", "&Edit", "Edit image");
    row("zoominbtn", "+", "Zoom in");
    row("zoomoutbtn", "-", "Zoom out");
    row("clearallbtn", "&Clear All", "Clear all associated data (Notes/Location/Image) for current item");
    row("cleanupbtn", "&Clean up",
        "Delete un-associated (orphan) data files for the folder of the current file");
    row("savebtn", "&Save", "Save any changes");
    row("cancelbtn", "&Cancel", "Exit this dialog");
    row("imagegb", "Image ", "");
}

// Checks the form as init built it, without showing it or giving it an item, so the image label
// still has its text for no picture.
void TestItemDataForm::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    auto *w = form->findChild<QWidget *>(name);
    QVERIFY(w);
    // Labels, buttons and group boxes keep their text under different getters. A widget of another
    // class would leave this empty and fail the comparison with its row.
    QString shown;
    if (auto *label = qobject_cast<QLabel *>(w))
        shown = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        shown = button->text();
    else if (auto *group = qobject_cast<QGroupBox *>(w))
        shown = group->title();
    QCOMPARE(shown, text);
    QCOMPARE(w->toolTip(), hint);
    QVERIFY(!w->accessibleName().isEmpty());
}

void TestItemDataForm::layoutKeepsOrderAndAnchors()
{
    const QString item = tree->write(QStringLiteral("a.txt"), "a");
    open(item);
    QCOMPARE(form->windowTitle(), QStringLiteral("Associated Data \u2014 a.txt"));
    QCOMPARE(form->minimumSize(), QSize(500, 600));
    // The default button is the one that Enter presses in a dialog.
    QVERIFY(form->savebtn->isDefault());
    QCOMPARE(form->locationcb->maxVisibleItems(), 24);
    for (QWidget *w : {static_cast<QWidget *>(form->memo), static_cast<QWidget *>(form->image),
                       static_cast<QWidget *>(form->locationcb), static_cast<QWidget *>(form->sb)})
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));

    // Positions are mapped to the form because the widgets do not all share a parent: the zoom
    // button, for one, sits inside the image group box. Plain y() values would be relative to
    // different origins.
    auto top = [&](QWidget *w) { return w->mapTo(form.get(), QPoint(0, 0)).y(); };
    // Maps the point one width to the right of the widget's origin, which gives its right edge in
    // form coordinates.
    auto right = [&](QWidget *w) { return w->mapTo(form.get(), QPoint(w->width(), 0)).x(); };
    QVERIFY(top(form->locationcb) < top(form->Label1));
    QVERIFY(top(form->Label1) < top(form->memo));
    QVERIFY(top(form->memo) < top(form->imagelabel));
    QVERIFY(top(form->imagelabel) < top(form->image));
    QVERIFY(top(form->image) < top(form->imagegb));
    QVERIFY(top(form->imagegb) < top(form->sb));
    QVERIFY(form->imagegb->isAncestorOf(form->zoomoutbtn));

    // Bigger window: the note keeps its height, the picture takes the room, the
    // buttons stay at the right and bottom edges, Edit locations at the right.
    const int memoHeight = form->memo->height();
    const int imageHeight = form->image->height();
    // Distances from the right and bottom edges are kept instead of positions: an anchored button
    // moves with the edge, so its distance stays equal while its position changes.
    const int fromRight = form->width() - right(form->cancelbtn);
    const int fromBottom = form->height() - top(form->cancelbtn);
    const int locationsFromRight = form->width() - right(form->locationsbtn);
    form->resize(form->width() + 120, form->height() + 90);
    // All 90 added pixels must go to the picture. The check is repeated for a while because the
    // layout may settle only after further events.
    QTRY_COMPARE(form->image->height(), imageHeight + 90);
    QCOMPARE(form->memo->height(), memoHeight);
    QCOMPARE(form->width() - right(form->cancelbtn), fromRight);
    QCOMPARE(form->height() - top(form->cancelbtn), fromBottom);
    QCOMPARE(form->width() - right(form->locationsbtn), locationsFromRight);
    QCOMPARE(form->memo->width(), form->image->width());
    // A size below the minimum is raised to 500 x 600, and even there the picture must keep some
    // height.
    form->resize(100, 100);
    QTRY_COMPARE(form->size(), QSize(500, 600));
    QVERIFY(form->image->height() > 0);
}

void TestItemDataForm::openingCreatesDataFolderCancelWritesNothing()
{
    const QString item = tree->write(QStringLiteral("photo.jpg"), "x");
    const QString data = tree->file(QStringLiteral("___itemdata___"));
    // Makes sure the data folder comes from opening the dialog and not from the set-up above.
    QVERIFY(!QFileInfo::exists(data));
    open(item);
    QVERIFY(QFileInfo(data).isDir());
    QCOMPARE(form->locationcb->currentText(), QStringLiteral("None"));
    QVERIFY(form->locationcb->hasFocus());
    QCOMPARE(form->imagelabel->text(), QStringLiteral("Image: [No Image]"));
    // Loading fills the widgets, and that must not count as a change. Otherwise the Cancel below
    // would raise the question about saving.
    QVERIFY(!form->Modified());
    QTest::mouseClick(form->cancelbtn, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QVERIFY(prompter.calls.isEmpty());
    // Hidden entries are listed as well, so a leftover temporary file would also be noticed.
    QVERIFY(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void TestItemDataForm::baseFolderMissing()
{
    // Shows the form directly instead of through open(), which waits for a visible window; this
    // dialog closes itself when the item's folder does not exist.
    form->filename = tree->file(QStringLiteral("gone/photo.jpg"));
    form->SetLocationList(DefaultLocations());
    form->show();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Base folder not found")});
    QCOMPARE(prompter.last().detail, tree->file(QStringLiteral("gone")));
    // The message is there when show() returns, but the dialog may close later from the event
    // loop, hence the repeated check.
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QCOMPARE(prompter.calls.size(), 1); // no close query
    // The dialog creates the data folder inside an existing folder; it must not create the item's
    // folder along the way.
    QVERIFY(!QFileInfo::exists(tree->file(QStringLiteral("gone"))));
}

void TestItemDataForm::saveNoteAndLocation_data()
{
    // An empty value means that no note file is written beforehand. In the last column "<missing>"
    // is what the tree's reader gives for a file that does not exist, which keeps it apart from an
    // empty file.
    QTest::addColumn<QByteArray>("before"); // note file, or nothing
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // location shown after loading
    QTest::addColumn<QString>("chosen"); // location picked, or none
    QTest::addColumn<QByteArray>("after");
    // With neither text nor location there is nothing to store, so the file is deleted instead of
    // being left empty.
    QTest::newRow("empty note and None delete the note")
        << QByteArray("old\r\nLoc:Garage\r\n") << true << QString() << QStringLiteral("Garage")
        << QStringLiteral("None") << QByteArray("<missing>");
    QTest::newRow("empty note and Garage") << QByteArray() << false << QString() << QStringLiteral("None")
                                           << QStringLiteral("Garage") << QByteArray("Loc:Garage\r\n");
    // The editor holds plain line feeds, while the file gets CRLF after every line, the location
    // line included.
    QTest::newRow("note and Shed") << QByteArray() << false << QStringLiteral("first\nsecond")
                                   << QStringLiteral("None") << QStringLiteral("Shed")
                                   << QByteArray("first\r\nsecond\r\nLoc:Shed\r\n");
    // Case is ignored when the stored location is matched, and the list's spelling is written
    // back: garage in the file becomes Garage although nothing was edited.
    QTest::newRow("stored location in another case")
        << QByteArray("Loc:garage\r\n") << false << QString() << QStringLiteral("Garage") << QString()
        << QByteArray("Loc:Garage\r\n");
    // A location that matches no entry is shown and saved again all the same, so a shortened list
    // does not erase what a note says.
    QTest::newRow("location not in the list is kept")
        << QByteArray("note\r\nLoc:Attic\r\n") << false << QString() << QStringLiteral("Attic") << QString()
        << QByteArray("note\r\nLoc:Attic\r\n");
    // Spaces and line breaks alone count as an empty note, so no file appears even though the user
    // typed something.
    QTest::newRow("blank note without location writes nothing")
        << QByteArray() << false << QStringLiteral("  \n ") << QStringLiteral("None") << QString()
        << QByteArray("<missing>");
}

void TestItemDataForm::saveNoteAndLocation()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, clear);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, after);
    const QString item = tree->write(QStringLiteral("box.png"), "x");
    const QString note = tree->file(QStringLiteral("___itemdata___/box.txt"));
    if (!before.isEmpty())
        tree->write(QStringLiteral("___itemdata___/box.txt"), before);
    open(item);
    QCOMPARE(form->locationcb->currentText(), shown);
    // Clearing comes before typing, so that a row can replace the old text and not just add to it.
    if (clear)
        clearNote();
    TypeText(form->memo, typed);
    // An empty value leaves the drop-down list alone, so the saved location is the one that was
    // loaded.
    if (!chosen.isEmpty())
        choose(chosen);
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QVERIFY(prompter.calls.isEmpty()); // and no close query after Save
    QVERIFY(!form->isVisible());
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(TempTree::contents(note), after);
    // The flags must describe the disk after the save, whether the note was written, deleted or
    // not created at all.
    QCOMPARE(form->DataTextFileExists, after != "<missing>");
    QCOMPARE(form->DataExists, after != "<missing>");
    QVERIFY(!form->DataImageExists);
}

void TestItemDataForm::noteSavedMeanwhileIsNotOverwrittenUnasked_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("keep the other window's note") << false << QByteArray("FROM A\r\nLoc:Garage\r\n");
    QTest::newRow("replace it") << true << QByteArray("FROM B\r\nLoc:Shed\r\n");
}

void TestItemDataForm::noteSavedMeanwhileIsNotOverwrittenUnasked()
{
    QFETCH(bool, replace);
    QFETCH(QByteArray, after);
    const QString item = tree->write(QStringLiteral("box.png"), "x");
    const QString note = tree->file(QStringLiteral("___itemdata___/box.txt"));
    // Window B opens the item first, then window A saves a note for it.
    open(item);
    // The second window has a prompter of its own, so its questions do not mix with those checked
    // below. Both are locals and are gone before cleanup removes the form and the tree.
    ScriptedPrompter otherPrompter;
    Titemdataform other(otherPrompter, platform);
    other.locationsfilename = form->locationsfilename;
    other.filename = item;
    other.SetLocationList(DefaultLocations());
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    TypeText(other.memo, QStringLiteral("FROM A"));
    // Repeats the steps of choose() by hand, since that helper works on the fixture's own form.
    QTest::keyClick(other.locationcb, Qt::Key_Home);
    while (other.locationcb->currentText() != QLatin1String("Garage"))
        QTest::keyClick(other.locationcb, Qt::Key_Down);
    QTest::mouseClick(other.savebtn, Qt::LeftButton);
    // The other window found no note when it opened and none when it saved, so its save goes
    // through. From here on the first window's idea of the disk is out of date.
    QCOMPARE(TempTree::contents(note), QByteArray("FROM A\r\nLoc:Garage\r\n"));

    // Gives activation back to the first window, since showing the second one may have taken it.
    QApplication::setActiveWindow(form.get());
    TypeText(form->memo, QStringLiteral("FROM B"));
    choose(QStringLiteral("Shed"));
    prompter.answer(replace);
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("yesno")});
    QCOMPARE(prompter.last().text,
             QStringLiteral("The note of this item was changed on the disk after it was opened here. Replace it?"));
    // The question quotes the text now on disk, so the user can see what a Yes would replace.
    QVERIFY2(prompter.last().detail.contains(QStringLiteral("FROM A")), qPrintable(prompter.last().detail));
    // No is the default, so pressing Enter without reading keeps the other window's note.
    QCOMPARE(prompter.last().defaultAnswer, DialogResult::No);
    QCOMPARE(TempTree::contents(note), after);
    // Kept: the dialog stays open with its text, so nothing typed is lost.
    QCOMPARE(form->isVisible(), !replace);
    QCOMPARE(form->memo->toPlainText(), QStringLiteral("FROM B"));
}

void TestItemDataForm::pictureSavedMeanwhileIsKept()
{
    const QString item = tree->write(QStringLiteral("box.png"), "x");
    const QString picture = tree->file(QStringLiteral("___itemdata___/box.jpg"));
    open(item);
    // The picture box is empty and unmodified. That differs from a picture cleared by the user,
    // which Save does delete, as clearImageThenSaveDeletesIt shows.
    QVERIFY(form->image->Empty());
    // Another window gives the item a picture; this one changes the note only.
    QImage red(16, 12, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QByteArray jpeg = pictureBytes(red, "jpeg");
    tree->write(QStringLiteral("___itemdata___/box.jpg"), jpeg);
    TypeText(form->memo, QStringLiteral("note only"));
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QVERIFY(prompter.calls.isEmpty());
    QVERIFY(!form->isVisible());
    // Compares bytes, so decoding the picture and saving it again would be noticed too.
    QCOMPARE(TempTree::contents(picture), jpeg);
    // The flag follows the file on disk although this window never showed a picture.
    QVERIFY(form->DataImageExists);
}

void TestItemDataForm::failedWriteOfAnEmptiedNoteKeepsTheLocation()
{
    const QString item = tree->write(QStringLiteral("box.png"), "x");
    const QByteArray before("hello\r\nLoc:Kitchen\r\n");
    const QString note = tree->write(QStringLiteral("___itemdata___/box.txt"), before);
    open(item);
    clearNote();
    // Makes the write fail as it would on a full disk. With the text emptied, the new contents are
    // just the location line, and the old file must survive until they are written.
    InjectAtomicWriteFailure(ENOSPC);
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    // Switched off right after the click and before any check: a failing check returns from the
    // function, and the failure would then stay on for the tests that follow.
    InjectAtomicWriteFailure(0);
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(prompter.last().text, QStringLiteral("Could not save file"));
    QVERIFY(form->isVisible());
    // The location (and the text, until a save succeeds) is still on the disk.
    QCOMPARE(TempTree::contents(note), before);
    // Drops the recorded message so that the emptiness check below speaks for the second save
    // alone.
    prompter.clear();
    // The same save again, now without the failure. It still has the change to write, so a failed
    // attempt must not mark the note as saved.
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QVERIFY(prompter.calls.isEmpty());
    QCOMPARE(TempTree::contents(note), QByteArray("Loc:Kitchen\r\n"));
}

void TestItemDataForm::closeQuery_data()
{
    QTest::addColumn<int>("answer");
    // Chooses between Escape and the Cancel button, since both ways out must ask the same
    // question.
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("yes saves") << int(DialogResult::Yes) << false << false << int(QDialog::Accepted)
                               << QByteArray("hello\r\nLoc:Kitchen\r\n");
    QTest::newRow("no discards") << int(DialogResult::No) << true << false << int(QDialog::Rejected)
                                 << QByteArray("<missing>");
    // The dialog stays open here, so the result column is not compared for this row.
    QTest::newRow("cancel stays") << int(DialogResult::Cancel) << true << true << int(QDialog::Rejected)
                                  << QByteArray("<missing>");
}

void TestItemDataForm::closeQuery()
{
    QFETCH(int, answer);
    QFETCH(bool, byEscape);
    QFETCH(bool, open);
    QFETCH(int, result);
    QFETCH(QByteArray, after);
    const QString item = tree->write(QStringLiteral("box.png"), "x");
    // The fetched value named open hides the member function, hence the explicit this.
    this->open(item);
    TypeText(form->memo, QStringLiteral("hello"));
    choose(QStringLiteral("Kitchen"));
    prompter.answer(DialogResult(answer));
    // The key goes to the closed drop-down list, which does not use Escape itself, so it travels
    // up to the dialog.
    if (byEscape)
        QTest::keyClick(form->locationcb, Qt::Key_Escape);
    else
        QTest::mouseClick(form->cancelbtn, Qt::LeftButton);
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Data has been modified.")});
    QCOMPARE(prompter.last().detail, QStringLiteral("Do you want to save changes?"));
    QCOMPARE(prompter.last().kind, QStringLiteral("yesnocancel"));
    QCOMPARE(form->isVisible(), open);
    if (!open)
        QCOMPARE(form->result(), result);
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("___itemdata___/box.txt"))), after);
    // The dialog still holds unsaved changes, and closing it asks again. The No lets it close
    // before cleanup.
    if (open) {
        prompter.answer(DialogResult::No);
        form->close();
        QVERIFY(!form->isVisible());
    }
}

void TestItemDataForm::clearImageThenSaveDeletesIt()
{
    const QString item = tree->write(QStringLiteral("box.png"), "x");
    const QString jpg =
        tree->write(QStringLiteral("___itemdata___/box.jpg"), pictureBytes(filled(40, 30, Qt::red), "jpeg"));
    open(item);
    QCOMPARE(form->imagelabel->text(), QStringLiteral("Image:"));
    QCOMPARE(form->image->Bitmap().size(), QSize(40, 30));
    QVERIFY(!form->sb->currentMessage().isEmpty());
    // A screen reader reads the picture's size from the status bar.
    const auto heard = [&] {
        return QAccessible::queryAccessibleInterface(form->sb)->text(QAccessible::Name);
    };
    QCOMPARE(heard(), form->sb->currentMessage());
    QVERIFY(heard().contains(QStringLiteral("40 x 30")));
    QTest::mouseClick(form->clearimagebtn, Qt::LeftButton);
    QCOMPARE(form->imagelabel->text(), QStringLiteral("Image: [No Image]"));
    QVERIFY(form->sb->currentMessage().isEmpty());
    // With no message the status bar falls back to a fixed name, so a screen reader is not left
    // with an empty one.
    QCOMPARE(heard(), QStringLiteral("Status"));
    // The picture box is empty but modified, and it is this pair that tells Save to delete the
    // file.
    QVERIFY(form->image->Modified());
    QVERIFY(QFileInfo::exists(jpg)); // nothing is deleted before Save
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QVERIFY(prompter.calls.isEmpty());
    QVERIFY(!QFileInfo::exists(jpg));
    QVERIFY(!form->DataImageExists);
    QVERIFY(!form->DataExists);
}

void TestItemDataForm::loadedPngSavedAsJpeg()
{
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    const QByteArray png = pictureBytes(filled(64, 48, Qt::blue), "png");
    // The capital extension shows that the check on the file name ignores case.
    const QString picture = tree->write(QStringLiteral("pics/Blue.PNG"), png);
    open(item);
    prompter.answer(picture);
    QTest::mouseClick(form->loadbtn, Qt::LeftButton);
    QCOMPARE(prompter.last().kind, QStringLiteral("open"));
    QCOMPARE(form->imagelabel->text(), QStringLiteral("Image:"));
    QVERIFY(form->image->Modified());
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QCOMPARE(prompter.calls.size(), 1); // only the file chooser
    const QString jpg = tree->file(QStringLiteral("___itemdata___/box.jpg"));
    const QByteArray written = TempTree::contents(jpg);
    // The first three bytes mark a JPEG stream, so the PNG was really converted and not just
    // copied under a new name.
    QVERIFY(written.startsWith("\xFF\xD8\xFF"));
    QImage read;
    QVERIFY(read.loadFromData(written, "JPEG"));
    QCOMPARE(read.size(), QSize(64, 48));
    // JPEG is lossy, so the colour may be a few levels off: a blue of 248 to 255 passes, and so
    // does a red of 0 to 7.
    QVERIFY(qAbs(qBlue(read.pixel(10, 10)) - 255) < 8 && qRed(read.pixel(10, 10)) < 8);
    QVERIFY(!QFileInfo::exists(tree->file(QStringLiteral("___itemdata___/box.png"))));
    // Loading reads the chosen file and must leave it where and as it was.
    QCOMPARE(TempTree::contents(picture), png);
    QVERIFY(form->DataImageExists && form->DataExists && !form->DataTextFileExists);
}

void TestItemDataForm::loadChecksNameAndFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("message");
    // The bytes are those of a valid PNG, so this row is refused for its name alone.
    QTest::newRow("gif") << QStringLiteral("a.gif") << true
                         << QStringLiteral("Image must be of type JPG/JPEG or PNG");
    // The whole name is jpg, without a dot, which must not be taken for an extension.
    QTest::newRow("no extension") << QStringLiteral("jpg") << true
                                  << QStringLiteral("Image must be of type JPG/JPEG or PNG");
    QTest::newRow("missing") << QStringLiteral("gone.jpeg") << false << QStringLiteral("File not found");
}

void TestItemDataForm::loadChecksNameAndFile()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(QString, message);
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    // The row for a file that does not exist gets a path in the tree with nothing written to it.
    const QString path =
        create ? tree->write(name, pictureBytes(filled(4, 4, Qt::red), "png")) : tree->file(name);
    open(item);
    prompter.answer(path);
    QTest::mouseClick(form->loadbtn, Qt::LeftButton);
    // One call for the file chooser and one for the message.
    QCOMPARE(prompter.calls.size(), 2);
    QCOMPARE(prompter.last().text, message);
    // Each pattern once: the file chooser shows the filter as it is given.
    const QStringList filters = prompter.calls.first().extra.first().split(QStringLiteral(";;"));
    QCOMPARE(filters, (QStringList{QStringLiteral("All Supported Formats (*.JPG *.JPEG *.PNG *.jpg *.jpeg *.png)"),
                                   QStringLiteral("JPEG files (*.JPG *.JPEG *.jpg *.jpeg)"),
                                   QStringLiteral("PNG files (*.PNG *.png)")}));
    // A refused file must leave no trace: no picture, and no change that would make the dialog ask
    // on closing.
    QVERIFY(form->image->Empty());
    QVERIFY(!form->Modified());
}

void TestItemDataForm::overwriteQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no keeps the old file") << false;
    QTest::newRow("yes replaces it") << true;
}

void TestItemDataForm::overwriteQuestion()
{
    QFETCH(bool, yes);
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    // The old and the new picture differ in size, 20 x 20 against 30 x 10, so the size alone tells
    // which of them is on disk at the end.
    const QByteArray old = pictureBytes(filled(20, 20, Qt::red), "jpeg");
    const QString jpg = tree->write(QStringLiteral("___itemdata___/box.jpg"), old);
    const QString picture =
        tree->write(QStringLiteral("new.png"), pictureBytes(filled(30, 10, Qt::green), "png"));
    open(item);
    prompter.answer(picture);
    QTest::mouseClick(form->loadbtn, Qt::LeftButton);
    // The file chooser has used up the first answer by now; this one is for the question that Save
    // asks.
    prompter.answer(yes);
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QCOMPARE(prompter.texts().last(),
             QStringLiteral("Image already exists. Are you sure you want to overwrite it?"));
    QCOMPARE(prompter.last().detail, jpg);
    QCOMPARE(prompter.calls.size(), 2); // no close query: the picture no longer counts as changed
    QVERIFY(!form->isVisible());
    // Declining to overwrite is not a failed save: the dialog still closes as accepted, with the
    // old picture kept.
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QImage read(jpg);
    QCOMPARE(read.size(), yes ? QSize(30, 10) : QSize(20, 20));
    if (!yes)
        QCOMPARE(TempTree::contents(jpg), old);
    QVERIFY(form->DataImageExists);
}

void TestItemDataForm::unlistedLocation_data()
{
    // An empty value leaves the note's text as it was loaded.
    QTest::addColumn<QString>("typed");       // replaces the note, when given
    QTest::addColumn<QString>("chosen");      // location picked, or none
    QTest::addColumn<QStringList>("entries"); // the list after the pick
    QTest::addColumn<QByteArray>("after");
    const QStringList withAttic = DefaultLocations() << QStringLiteral("Attic");
    // The line keeps its spaces and its small letter because the location was not touched, though
    // the list shows it trimmed.
    QTest::newRow("saved untouched") << QString() << QString() << withAttic
                                     << QByteArray("note\r\nLoc: attic \r\n");
    // Editing the text rewrites the file, yet the location line is carried over exactly as it was
    // stored.
    QTest::newRow("only the text edited")
        << QStringLiteral("new text") << QString() << withAttic << QByteArray("new text\r\nLoc: attic \r\n");
    QTest::newRow("another picked") << QString() << QStringLiteral("Shed") << DefaultLocations()
                                    << QByteArray("note\r\nLoc:Shed\r\n");
    // None stands for no location, so the line is dropped, while the note's text keeps the file in
    // being.
    QTest::newRow("None picked") << QString() << QStringLiteral("None") << DefaultLocations()
                                 << QByteArray("note\r\n");
}

void TestItemDataForm::unlistedLocation()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, after);
    const QString item = tree->write(QStringLiteral("box.png"), "x");
    const QString note = tree->write(QStringLiteral("___itemdata___/box.txt"), "note\r\nLoc: attic \r\n");
    open(item);
    // Shown as it is stored, as an entry of its own at the end of the list.
    QCOMPARE(form->locationcb->currentText(), QStringLiteral("attic"));
    QCOMPARE(form->locationcb->currentIndex(), form->locationcb->count() - 1);
    QCOMPARE(form->locationcb->count(), DefaultLocations().size() + 1);
    // Adding the extra entry while loading must not count as a change by the user.
    QVERIFY(!form->Modified());
    if (!typed.isEmpty()) {
        clearNote();
        TypeText(form->memo, typed);
    }
    if (!chosen.isEmpty()) {
        choose(chosen);
        // A user's pick is the end of the unlisted entry.
        QStringList shown;
        for (int i = 0; i < form->locationcb->count(); ++i)
            shown << form->locationcb->itemText(i);
        QCOMPARE(shown, entries);
    }
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QVERIFY(prompter.calls.isEmpty());
    QVERIFY(!form->isVisible());
    QCOMPARE(TempTree::contents(note), after);
}

void TestItemDataForm::unlistedLocationSurvivesEditingTheList()
{
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    const QString note = tree->write(QStringLiteral("___itemdata___/box.txt"), "Loc:Attic\r\n");
    // The list file is written after init has set its path and before it is read for open().
    tree->write(QStringLiteral("settings/locations.txt"), "None\r\nGarage\r\n");
    open(item, LoadLocationList(form->locationsfilename));
    QCOMPARE(form->locationcb->currentText(), QStringLiteral("Attic"));
    // Answers the question whether the existing list file may be overwritten.
    prompter.answer(true);
    appendToLocationList(QStringLiteral("\nShed"));
    // The drop-down list is rebuilt from the edited file, and the unlisted location goes behind
    // the new entry instead of staying where it was.
    QCOMPARE(locationEntries(), (QStringList{QStringLiteral("None"), QStringLiteral("Garage"),
                                             QStringLiteral("Shed"), QStringLiteral("Attic")}));
    QCOMPARE(form->locationcb->currentText(), QStringLiteral("Attic"));
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QCOMPARE(TempTree::contents(note), QByteArray("Loc:Attic\r\n"));
}

void TestItemDataForm::unlistedLocationDoesNotJoinANewListFile()
{
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    tree->write(QStringLiteral("___itemdata___/box.txt"), "Loc:Attic\r\n");
    open(item);
    QString shownList;
    // Takes the locals by reference, which holds because the hook runs during the click below. It
    // cancels the window, so what remains in the list file is what the dialog put there before the
    // edit.
    form->bwMemoDialog->ExecModal = [&](QDialog &dialog) {
        auto *notes = qobject_cast<Tnotesform *>(&dialog);
        notes->show();
        shownList = notes->notesed->toPlainText();
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(form->locationsbtn, Qt::LeftButton);
    // The list file is made from the list, not from this note.
    QCOMPARE(shownList, DefaultLocations().join(QLatin1Char('\n')));
    // The location is still selected in the form, but it belongs to this note alone and must not
    // be offered for other items.
    QVERIFY(!TempTree::contents(form->locationsfilename).contains("Attic"));
    QCOMPARE(form->locationcb->currentText(), QStringLiteral("Attic"));
}

void TestItemDataForm::editLocationsDownToNothing()
{
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    open(item);
    QString shownList;
    int shown = 0;
    prompter.answer(true); // overwrite the list file
    form->bwMemoDialog->ExecModal = [&](QDialog &dialog) {
        // Counts the calls, since the checks inside the hook would go unnoticed if it did not run.
        ++shown;
        auto *notes = qobject_cast<Tnotesform *>(&dialog);
        if (!notes)
            return -1;
        notes->show();
        shownList = notes->notesed->toPlainText();
        // QCOMPARE leaves its function with a plain return, which does not fit a lambda that
        // returns an int. The inner lambda returns nothing, and after a failed check the outer one
        // goes on and still closes the window.
        [&] {
            QCOMPARE(notes->windowTitle(), QStringLiteral("Edit locations"));
            QCOMPARE(notes->pos(), form->pos() + QPoint(100, 100));
            QCOMPARE(notes->notesed->font().pointSize(), 10);
        }();
        QTest::keyClick(notes->notesed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(notes->notesed, Qt::Key_Delete);
        QTest::mouseClick(notes->okbutton, Qt::LeftButton);
        return notes->result();
    };
    QTest::mouseClick(form->locationsbtn, Qt::LeftButton);
    QCOMPARE(shown, 1);
    // The list file is made from the shown list before it is edited.
    QCOMPARE(shownList, DefaultLocations().join(QLatin1Char('\n')));
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("File exists. Are you sure you want to overwrite it?")});
    // With no entries left there is nothing to choose, so the label and the list are both hidden.
    // isHidden() asks for this directly and does not depend on whether the window is shown.
    QVERIFY(form->locationlabel->isHidden());
    QVERIFY(form->locationcb->isHidden());
    // The file exists and is empty; a deleted file would read as "<missing>".
    QCOMPARE(TempTree::contents(form->locationsfilename), QByteArray());

    TypeText(form->memo, QStringLiteral("kept"));
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    // Without a location list the note is saved as text alone, with no location line.
    QCOMPARE(TempTree::contents(tree->file(QStringLiteral("___itemdata___/box.txt"))),
             QByteArray("kept\r\n"));
}

void TestItemDataForm::editLocationsKeepsTheChoice()
{
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    // The list starts with a UTF-8 byte-order mark. It must not become part of the first entry,
    // which is compared as plain None below.
    tree->write(QStringLiteral("settings/locations.txt"), "\xEF\xBB\xBFNone\r\nGarage\r\nShed\r\n");
    open(item, LoadLocationList(form->locationsfilename));
    choose(QStringLiteral("Shed"));
    prompter.answer(true);
    // A blank line and a new entry at the end.
    appendToLocationList(QStringLiteral("\n\nAttic"));
    // The blank line stays in the file but gives no entry: five lines, four locations.
    QCOMPARE(locationEntries(), (QStringList{QStringLiteral("None"), QStringLiteral("Garage"),
                                             QStringLiteral("Shed"), QStringLiteral("Attic")}));
    // The choice is kept by its name although the list has been filled again.
    QCOMPARE(form->locationcb->currentText(), QStringLiteral("Shed"));
    QVERIFY(form->locationcb->isVisibleTo(form.get()));
    // The edited file keeps its byte-order mark and line breaks.
    QCOMPARE(TempTree::contents(form->locationsfilename),
             QByteArray("\xEF\xBB\xBFNone\r\nGarage\r\nShed\r\n\r\nAttic\r\n"));
}

void TestItemDataForm::unwritableDataFolder()
{
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    const QString note = tree->write(QStringLiteral("___itemdata___/box.txt"), "old\r\n");
    const QByteArray oldJpg = pictureBytes(filled(20, 20, Qt::red), "jpeg");
    const QString jpg = tree->write(QStringLiteral("___itemdata___/box.jpg"), oldJpg);
    const QString picture =
        tree->write(QStringLiteral("new.png"), pictureBytes(filled(30, 10, Qt::green), "png"));
    open(item);
    prompter.answer(picture);
    QTest::mouseClick(form->loadbtn, Qt::LeftButton);
    TypeText(form->memo, QStringLiteral(" and new"));
    {
        // The block limits the lock to the save. The folder is writable again at its end, before
        // the checks and the closing of the dialog.
        ReadOnlyFolder locked(tree->file(QStringLiteral("___itemdata___")));
        // Where the process can still write despite the lock, no error can be provoked, so the
        // test is skipped instead of failing.
        if (!locked.isEnforced())
            QSKIP("File permissions are not enforced here.");
        prompter.answer(true); // overwrite the picture
        QTest::mouseClick(form->savebtn, Qt::LeftButton);
    }
    // The four calls in order: the file chooser, which has no text, the failed note, the question
    // about the picture, the failed picture. A note that cannot be written does not stop Save from
    // trying the picture.
    QCOMPARE(prompter.texts(),
             (QStringList{QString(), QStringLiteral("Could not save file"),
                          QStringLiteral("Image already exists. Are you sure you want to overwrite it?"),
                          QStringLiteral("Could not save file")}));
    // Each message names its own file, so the user can tell which part was not saved.
    QVERIFY(prompter.calls.at(1).detail.startsWith(note));
    QVERIFY(prompter.calls.at(3).detail.startsWith(jpg));
    QVERIFY(form->isVisible()); // nothing typed or loaded is lost
    QVERIFY(form->Modified());
    QCOMPARE(TempTree::contents(note), QByteArray("old\r\n"));
    QCOMPARE(TempTree::contents(jpg), oldJpg);
    // The note and the picture and nothing else; a temporary file left by a failed write would be
    // counted, even a hidden one.
    QCOMPARE(QDir(tree->file(QStringLiteral("___itemdata___"))).entryList(QDir::Files | QDir::Hidden).size(),
             2);
    // The changes are still pending, so Cancel asks about them, and No discards them.
    prompter.answer(DialogResult::No);
    QTest::mouseClick(form->cancelbtn, Qt::LeftButton);
    QVERIFY(!form->isVisible());
}

void TestItemDataForm::oddNoteFiles_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QByteArray>("after"); // after typing "!" at the end and saving
    // Builds UTF-16 bytes with or without a byte-order mark, because the mark decides whether the
    // dialog takes such a file for text.
    auto utf16 = [](const char *s, QStringConverter::Encoding e, bool bom) {
        QStringEncoder encoder(e, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder(QString::fromUtf8(s)));
    };
    // Encoding and mark must both survive the save: the expected bytes are the same text with the
    // added character, encoded in the same way.
    QTest::newRow("UTF-16 with mark")
        << utf16("caf\xC3\xA9\r\nLoc:Shed\r\n", QStringConverter::Utf16LE, true) << QStringLiteral("café")
        << QStringLiteral("Shed") << false
        << utf16("caf\xC3\xA9!\r\nLoc:Shed\r\n", QStringConverter::Utf16LE, true);
    // The byte E9 followed by a line break is not valid UTF-8, so the file is read as 8-bit text
    // and written back with that same single byte.
    QTest::newRow("8-bit") << QByteArray("caf\xE9\r\n") << QStringLiteral("café") << QStringLiteral("None")
                           << false << QByteArray("caf\xE9!\r\n");
    // Curly quotes, the dash and the euro sign each keep their one byte when saved. The literals
    // are split after \x93 because the letters c, a and f are hexadecimal digits and would be read
    // as part of the escape.
    QTest::newRow("8-bit from Windows")
        << QByteArray("\x93"
                      "caf\xE9\x94 \x96 3 \x80\r\n")
        << QStringLiteral("\u201Ccafé\u201D \u2013 3 \u20AC") << QStringLiteral("None") << false
        << QByteArray("\x93"
                      "caf\xE9\x94 \x96 3 \x80!\r\n");
    // The mark is kept, but the line breaks are not: LF becomes CRLF on saving.
    QTest::newRow("UTF-8 with mark, LF")
        << QByteArray("\xEF\xBB\xBFnote\nLoc:Garage\n") << QStringLiteral("note") << QStringLiteral("Garage")
        << false << QByteArray("\xEF\xBB\xBFnote!\r\nLoc:Garage\r\n");
    // The length is given because the data contains zero bytes, at the first of which a plain C
    // string would end: 8 bytes of header and 4 letters make 12.
    const QByteArray binary("PK\x03\x04\x00\x00\x08\x00note", 12);
    QTest::newRow("binary") << binary << QString() << QStringLiteral("None") << true << binary;
    // Every second byte of these letters is zero and no mark explains it, so the file counts as
    // not being text and is locked.
    const QByteArray bare = utf16("note\r\n", QStringConverter::Utf16LE, false);
    QTest::newRow("UTF-16 without mark") << bare << QString() << QStringLiteral("None") << true << bare;
}

void TestItemDataForm::oddNoteFiles()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, shown);
    QFETCH(QString, location);
    QFETCH(bool, locked);
    QFETCH(QByteArray, after);
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    const QString note = tree->write(QStringLiteral("___itemdata___/box.txt"), before);
    open(item);
    QCOMPARE(form->locationcb->currentText(), location);
    QCOMPARE(form->memo->isReadOnly(), locked);
    QCOMPARE(prompter.calls.size(), locked ? 1 : 0);
    // The text shown for a locked note is not compared; what matters is the message and that the
    // bytes stay as they were.
    if (locked) {
        QCOMPARE(prompter.last().text, QStringLiteral("The notes file is not a text file"));
        QVERIFY(prompter.last().detail.startsWith(note));
    } else {
        QCOMPARE(form->memo->toPlainText(), shown);
    }
    // Typed in every row. A read-only note ignores the key, so nothing is modified and Save closes
    // the dialog without writing.
    QTest::keyClick(form->memo, Qt::Key_End, Qt::ControlModifier);
    TypeText(form->memo, QStringLiteral("!"));
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QCOMPARE(TempTree::contents(note), after);
}

void TestItemDataForm::noteLinkOfAnotherUserIsNotWrittenThrough_data()
{
    QTest::addColumn<bool>("othersLink");
    QTest::newRow("the user's own link") << false;
    QTest::newRow("another user's link") << true;
}

void TestItemDataForm::noteLinkOfAnotherUserIsNotWrittenThrough()
{
    QFETCH(bool, othersLink);
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    const QString target = tree->write(QStringLiteral("documents/letter.txt"), "Dear Ann\r\n");
    tree->mkdir(QStringLiteral("___itemdata___"));
    const QString note = tree->file(QStringLiteral("___itemdata___/box.txt"));
    // The link is created at the note's place and points to the letter, so reading the note reads
    // the letter.
    QVERIFY(QFile::link(target, note));
    // Changing the owner needs root rights, so without them this row is skipped and the one with
    // the user's own link still runs.
    if (othersLink && !GiveToAnotherUser(note))
        QSKIP("Only root can make a link another user's");
    open(item);
    // Read either way; only the user's own link is saved through.
    QCOMPARE(form->memo->toPlainText(), QStringLiteral("Dear Ann"));
    QCOMPARE(form->memo->isReadOnly(), othersLink);
    // The location is stored in the same file as the text, so it is locked together with the note.
    QCOMPARE(form->locationcb->isEnabled(), !othersLink);
    QCOMPARE(prompter.calls.size(), othersLink ? 1 : 0);
    if (othersLink) {
        QCOMPARE(prompter.last().text, QStringLiteral("The notes file is a link made by another user"));
        QVERIFY(prompter.last().detail.startsWith(note));
        QVERIFY(prompter.last().detail.contains(QStringLiteral("not saved")));
    }
    QTest::keyClick(form->memo, Qt::Key_End, Qt::ControlModifier);
    TypeText(form->memo, QStringLiteral("!"));
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    // Saving through the link writes to its target and must not replace the link by a regular
    // file, which would cut the note off from the letter.
    QVERIFY(QFileInfo(note).isSymLink());
    QCOMPARE(TempTree::contents(target),
             othersLink ? QByteArray("Dear Ann\r\n") : QByteArray("Dear Ann!\r\n"));
}

void TestItemDataForm::unreadablePictureIsKept()
{
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    const QString jpg = tree->write(QStringLiteral("___itemdata___/box.jpg"), "not a picture");
    open(item);
    // The message comes while the dialog is opening; the note remains usable afterwards.
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Failed to load image")});
    QCOMPARE(form->imagelabel->text(), QStringLiteral("Image: [No Image]"));
    TypeText(form->memo, QStringLiteral("n"));
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    // The picture box is empty because loading failed, not because the user cleared it, so Save
    // must not delete the file.
    QCOMPARE(TempTree::contents(jpg), QByteArray("not a picture"));
    // The flag says that a file is there, whether or not it can be shown.
    QVERIFY(form->DataImageExists);
}

void TestItemDataForm::drop_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents"); // empty: a folder
    QTest::addColumn<bool>("onNote");
    QTest::addColumn<QString>("message");
    QTest::newRow("picture") << QStringLiteral("pic.webp.png") << pictureBytes(filled(12, 8, Qt::red), "png")
                             << false << QString();
    // A dropped picture is judged by its contents: BMP is taken here, although the Load button
    // accepts only JPG, JPEG and PNG names.
    QTest::newRow("picture on the note")
        << QStringLiteral("pic.bmp") << pictureBytes(filled(12, 8, Qt::red), "bmp") << true << QString();
    QTest::newRow("folder") << QStringLiteral("sub") << QByteArray() << false
                            << QStringLiteral("A folder cannot be shown as an image");
    QTest::newRow("not a picture") << QStringLiteral("readme.txt") << QByteArray("hello") << false
                                   << QStringLiteral("Failed to load image");
}

void TestItemDataForm::drop()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(bool, onNote);
    QFETCH(QString, message);
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    const QString path = contents.isEmpty() ? tree->mkdir(name) : tree->write(name, contents);
    open(item);
    QMimeData mime;
    // Two files are dropped, and the first one counts. The second is the item itself, whose
    // contents are no picture, so using it would fail the first two rows.
    mime.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(item)});
    // The note is a scrolling editor, and Qt delivers drag events for such a widget to its
    // viewport rather than to the widget itself.
    QWidget *target = onNote ? form->memo->viewport() : static_cast<QWidget *>(form->imagelabel);
    const QPoint at = target->rect().center();
    // A drop is preceded by an enter event, and the receiver has to accept that one first; both
    // are sent directly because no real drag is running.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onNote ? target : form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onNote ? target : form.get(), &dropped);
    if (message.isEmpty()) {
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(form->image->Bitmap().size(), QSize(12, 8));
        QCOMPARE(form->imagelabel->text(), QStringLiteral("Image:"));
        QVERIFY(form->image->Modified());
        QVERIFY(form->memo->toPlainText().isEmpty()); // the note took no text from the drop
    } else {
        QCOMPARE(prompter.texts(), QStringList{message});
        QVERIFY(form->image->Empty());
        // A refused drop leaves the form unmodified, so closing it would not ask about saving.
        QVERIFY(!form->Modified());
    }
}

void TestItemDataForm::editSeam()
{
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    open(item);
    // The Edit button and a double click on the picture lead to the same action, so the message is
    // expected twice.
    QTest::mouseClick(form->editbtn, Qt::LeftButton);
    QTest::mouseDClick(form->image->image, Qt::LeftButton);
    QCOMPARE(prompter.texts(), QStringList(2, QStringLiteral("No image to edit")));

    platform.clipboardImage = filled(10, 10, Qt::red);
    QTest::mouseClick(form->pastebtn, Qt::LeftButton);
    prompter.clear();
    // Pasting has set the mark; it is cleared so that any change made by the next click would
    // show.
    form->image->SetModified(false);
    QTest::mouseClick(form->editbtn, Qt::LeftButton); // no editor yet: nothing else happens
    QVERIFY(prompter.calls.isEmpty());
    QVERIFY(!form->image->Modified());

    form->penwidth = 5;
    form->pencolor = 0x00ff00;
    int runs = 0;
    // Plays the picture editor for three runs. The first returns true with a change, the second
    // returns true and reports none, and the third returns false, as if cancelled, since 3 < 3
    // fails.
    form->EditImage = [&](TItemImageEdit &edit) {
        ++runs;
        // The checks sit in a lambda of their own because QCOMPARE returns no value, while the
        // hook has to return a bool.
        [&] {
            QCOMPARE(edit.owner, form.get());
            // The second and third run are handed the 6 x 4 picture, which proves that the result
            // of the first was taken over.
            QCOMPARE(edit.picture.size(), runs == 1 ? QSize(10, 10) : QSize(6, 4));
            QCOMPARE(edit.penwidth, 5);
            QCOMPARE(edit.pencolor, 0x00ff00);
        }();
        edit.picture = filled(6, 4, Qt::blue);
        edit.modified = runs == 1;
        // The hook changes the pen in every run, the cancelled one included, so the form has to
        // decide whether to take it over.
        edit.penwidth = 9;
        edit.pencolor = 0x0000ff;
        return runs < 3;
    };
    QTest::mouseDClick(form->image->image, Qt::LeftButton, Qt::NoModifier,
                       form->image->image->rect().center());
    QCOMPARE(runs, 1);
    QCOMPARE(form->image->Bitmap().size(), QSize(6, 4));
    QCOMPARE(form->penwidth, 9);
    QVERIFY(form->image->Modified());

    // Accepted without a change still counts as changed; a cancelled edit changes nothing.
    form->image->SetModified(false);
    // An accepted edit has changed the pen, so it is set back to the values that the hook checks
    // on entry.
    form->penwidth = 5;
    form->pencolor = 0x00ff00;
    QTest::mouseClick(form->editbtn, Qt::LeftButton);
    QCOMPARE(form->image->Bitmap().size(), QSize(6, 4));
    QVERIFY(form->image->Modified());
    form->image->SetModified(false);
    form->penwidth = 5;
    form->pencolor = 0x00ff00;
    QTest::mouseClick(form->editbtn, Qt::LeftButton);
    QCOMPARE(runs, 3);
    // The cancelled run set the width to 9; still finding 5 shows that its values were dropped.
    QCOMPARE(form->penwidth, 5);
    QVERIFY(!form->image->Modified());
    QVERIFY(prompter.calls.isEmpty());
}

void TestItemDataForm::clearAll()
{
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    const QString note = tree->write(QStringLiteral("___itemdata___/box.txt"), "old\r\nLoc:Shed\r\n");
    const QString jpg =
        tree->write(QStringLiteral("___itemdata___/box.jpg"), pictureBytes(filled(20, 20, Qt::red), "jpeg"));
    open(item);
    // The first click is refused, and text and state must then be as they were loaded.
    prompter.answer(false);
    QTest::mouseClick(form->clearallbtn, Qt::LeftButton);
    QCOMPARE(form->memo->toPlainText(), QStringLiteral("old"));
    QVERIFY(!form->Modified());
    prompter.answer(true);
    QTest::mouseClick(form->clearallbtn, Qt::LeftButton);
    QCOMPARE(
        prompter.texts(),
        QStringList(2, QStringLiteral("Are you sure you want to clear all of the associated data for the "
                                      "currently selected item?")));
    QCOMPARE(prompter.last().detail, QStringLiteral("Will clear location, notes, and any associated image."));
    QCOMPARE(prompter.last().defaultAnswer, DialogResult::No);
    QVERIFY(form->memo->toPlainText().isEmpty());
    // The first entry of the default list is None, so this means no location.
    QCOMPARE(form->locationcb->currentIndex(), 0);
    QVERIFY(form->image->Empty());
    QVERIFY(QFileInfo::exists(note) && QFileInfo::exists(jpg)); // files change only at Save
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QVERIFY(!form->isVisible());
    // The cleared form is saved like any other: a note with neither text nor location is deleted,
    // and so is a picture that was cleared.
    QVERIFY(!QFileInfo::exists(note) && !QFileInfo::exists(jpg));
    QVERIFY(!form->DataExists);
}

void TestItemDataForm::cleanUpOrphans()
{
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    // No item called gone exists beside the data folder, which makes this note an orphan, while
    // box.txt belongs to box.doc. Both have the same contents, so the name alone decides.
    const QString orphan = tree->write(QStringLiteral("___itemdata___/gone.txt"), "n\r\n");
    const QString kept = tree->write(QStringLiteral("___itemdata___/box.txt"), "n\r\n");
    open(item);
    prompter.answer(true);
    QTest::mouseClick(form->cleanupbtn, Qt::LeftButton);
    // The last prompt is the report, shown after the confirmation that was answered above.
    QCOMPARE(prompter.texts().last(), QStringLiteral("1 orphan data file have been deleted"));
    QVERIFY(!QFileInfo::exists(orphan));
    QVERIFY(QFileInfo::exists(kept));
}

void TestItemDataForm::copyPasteAndZoom()
{
    const QString item = tree->write(QStringLiteral("box.doc"), "x");
    open(item);
    QTest::mouseClick(form->pastebtn, Qt::LeftButton); // an empty clipboard pastes nothing
    QVERIFY(form->image->Empty());
    platform.clipboardImage = filled(300, 200, Qt::yellow);
    QTest::mouseClick(form->pastebtn, Qt::LeftButton);
    QCOMPARE(form->image->Bitmap().size(), QSize(300, 200));
    QCOMPARE(form->imagelabel->text(), QStringLiteral("Image:"));
    QVERIFY(form->image->Modified());
    // Copying goes through the recording platform, so the system clipboard is left alone.
    QTest::mouseClick(form->copybtn, Qt::LeftButton);
    QCOMPARE(platform.kinds(), QStringList{QStringLiteral("copyimage")});
    // The zoom is compared by direction and not by amount, so the test does not depend on the size
    // of a zoom step or on the starting zoom.
    const double zoom = form->image->ZoomPercent();
    QTest::mouseClick(form->zoominbtn, Qt::LeftButton);
    const double zoomedIn = form->image->ZoomPercent();
    QVERIFY(zoomedIn > zoom);
    QTest::mouseClick(form->zoomoutbtn, Qt::LeftButton);
    QVERIFY(form->image->ZoomPercent() < zoomedIn);
}

void TestItemDataForm::itemsApartByTheirBytes()
{
    // 'caf\xe9.pdf' and 'caf\xe8.pdf' read the same as text; each keeps its own note and picture.
    const QString e9 = tree->write(FsDecode("caf\xe9.pdf"));
    const QString e8 = tree->write(FsDecode("caf\xe8.pdf"));
    tree->write(FsDecode("___itemdata___/caf\xe9.txt"), "e9 note\r\nLoc:Garage\r\n");
    tree->write(FsDecode("___itemdata___/caf\xe9.jpg"), pictureBytes(filled(8, 6, Qt::red), "jpg"));
    // The item without data is opened first; the files of the other item, which would look alike
    // as text, must not be picked up.
    open(e8);
    QVERIFY(form->memo->toPlainText().isEmpty());
    QCOMPARE(form->locationcb->currentText(), QStringLiteral("None"));
    QVERIFY(form->image->Empty());
    form->memo->setFocus();
    QTest::keyClicks(form->memo, QStringLiteral("e8 note"));
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(form->DataExists && !form->DataImageExists);
    QCOMPARE(TempTree::contents(tree->file(FsDecode("___itemdata___/caf\xe8.txt"))),
             QByteArray("e8 note\r\n"));
    // Saving one item must leave the other's note byte for byte as it was.
    QCOMPARE(TempTree::contents(tree->file(FsDecode("___itemdata___/caf\xe9.txt"))),
             QByteArray("e9 note\r\nLoc:Garage\r\n"));

    // The same form is used for a second item, so it has to load everything again and keep nothing
    // of the first one.
    open(e9);
    QCOMPARE(form->memo->toPlainText(), QStringLiteral("e9 note"));
    QCOMPARE(form->locationcb->currentText(), QStringLiteral("Garage"));
    QVERIFY(!form->image->Empty());
    QCOMPARE(form->image->Bitmap().size(), QSize(8, 6));
    QVERIFY(prompter.calls.isEmpty());
    // Nothing was changed for this item, so it is closed without a queued answer.
    form->reject();
}

void TestItemDataForm::noteInOtherCaseIsTheNote_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("note");
    // The two rows swap which side is in capitals. A match on exact names would find no note in
    // either of them on a file system that tells case apart.
    QTest::newRow("item in capitals") << "Photo.jpg"
                                      << "photo.txt";
    QTest::newRow("note in capitals") << "photo.jpg"
                                      << "PHOTO.TXT";
}

void TestItemDataForm::noteInOtherCaseIsTheNote()
{
    QFETCH(QString, item);
    QFETCH(QString, note);
    // The mark counts a note whose name differs in case only: the dialog shows it and saves into it.
    const QString path = tree->write(item);
    const QString notePath = tree->write(QStringLiteral("___itemdata___/") + note, "old\r\nLoc:Shed\r\n");
    open(path);
    QCOMPARE(form->memo->toPlainText(), QStringLiteral("old"));
    QCOMPARE(form->locationcb->currentText(), QStringLiteral("Shed"));
    form->memo->setFocus();
    QTest::keyClick(form->memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form->memo, QStringLiteral(" new"));
    QTest::mouseClick(form->savebtn, Qt::LeftButton);
    QVERIFY(form->DataTextFileExists);
    // The existing file is updated under its own spelling, and the location line comes through
    // unchanged.
    QCOMPARE(TempTree::contents(notePath), QByteArray("old new\r\nLoc:Shed\r\n"));
    // No second note that differs from the first in case only.
    QCOMPARE(QDir(tree->file(QStringLiteral("___itemdata___"))).entryList(QDir::Files), QStringList{note});
}

// The tests use real widgets, so this main function creates a QApplication first. The moc output
// is included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestItemDataForm)
#include "tst_itemdataform.moc"
