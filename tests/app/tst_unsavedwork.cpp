// Unsaved work and a termination signal: the real window flow in this process, ended by a
// SIGTERM it sends itself while the editor or the item data window holds changes, and the
// next start that offers what was kept.
#include "GridRows.h"
#include "RecordingPlatform.h"
#include "EditorGestures.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"
#include "TypeText.h"

#include "app/KeptWorkOffer.h"
#include "app/ProgramEnd.h"
#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "base/EndingPrompter.h"
#include "base/FileSystemName.h"
#include "base/KeptWork.h"
#include "base/QtPrompter.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "base/TerminationSignals.h"
#include "base/UnsavedWork.h"
#include "imaging/editor/TEditImageForm.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"
#include "itemdata/ItemDataStore.h"
#include "itemdata/Titemdataform.h"
#include "search/TFolderWatcher.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

namespace
{
// Goes through the top-level windows instead of asking for the active modal one, so a box left
// visible behind another window is found too.
bool messageBoxShown()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(top) && top->isVisible())
            return true;
    return false;
}

// Calls back for every window shown in the program.
class ShowWatch : public QObject
{
public:
    // The callback is also called for child widgets and dialogs, because each of them gets a Show
    // event of its own. It has to pick out the types it cares about.
    explicit ShowWatch(std::function<void(QObject *)> shown) : m_shown(std::move(shown))
    {
        // A filter on the application object sees events before their receivers do, so windows
        // created later need no registration. The QObject destructor takes the filter out again,
        // so a watch can be a local of the test.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_shown(watched);
        // False lets the event go on to the widget; true would swallow it.
        return false;
    }

private:
    std::function<void(QObject *)> m_shown;
};

// Runs the program's event loop as its start does, with step called every 20 ms from inside
// whatever loop runs, until the loops end. A stuck loop fails after a minute instead of hanging.
int runProgramLoop(const std::function<void()> &step, bool *stuck)
{
    QTimer steps;
    // Qt does not fire a timer again while its own slot is still running. A step that opened a
    // dialog and waited in it would therefore stop the later steps, so such actions are posted
    // with a single shot instead.
    QObject::connect(&steps, &QTimer::timeout, step);
    steps.start(20);
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [stuck] {
        *stuck = true;
        // Rejecting the dialog lets the code waiting on its result return. The timer repeats, so a
        // further dialog that opens afterwards is rejected a minute later.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
        // Ends the running loops with 1, so a stuck run cannot be taken for the normal end, which
        // the tests expect to return 0.
        QCoreApplication::exit(1);
    });
    watchdog.start(60000);
    return QCoreApplication::exec();
}
} // namespace

// Runs the window flow against a photo that init() makes afresh for each data row. The tests
// either edit, raise SIGTERM and read the kept entry back, or write an entry first and let
// OfferKeptWork() present it. Each test creates its own prompter and hands it to makeForm(),
// because some need real message boxes to interrupt and others need a script that records the
// calls.
class TestUnsavedWork : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void signalKeepsTheEditorsPicture_data();
    void signalKeepsTheEditorsPicture();
    void signalKeepsTheItemsWork_data();
    void signalKeepsTheItemsWork();
    void nextStartOffersWhatWasKept_data();
    void nextStartOffersWhatWasKept();
    void signalDuringTheQuestionKeepsTheEntry();

private:
    void makeForm(Prompter &prompter);
    // Worked out at each call and not stored, so a folder that follows the environment set by
    // init() is the one of the running row.
    QString folder() const { return KeptWorkFolder(); }

    // The platform and the settings are passed to the form and declared before it, so they are
    // destroyed after it even if cleanup() did not run.
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TempTree> tree;
    QString photo;
    // The photo's bytes as first saved, compared later to show that the file was not rewritten.
    QByteArray photoBytes;
};

void TestUnsavedWork::init()
{
    QDir(SettingsFolder()).removeRecursively();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
    tree = std::make_unique<TempTree>();
    // Gives the row a state folder inside its own tree. The tests expect exactly one kept entry, a
    // count that leftovers from an earlier row would upset.
    qputenv("XDG_STATE_HOME", FsEncode(tree->mkdir(QStringLiteral("state"))));
    // The size leaves room for the stroke drawn later from (100,150) to (300,150). The light grey
    // differs from the white and black pictures that other tests keep, so an edited picture cannot
    // equal the file by chance.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(230, 230, 230));
    // What the file carries besides its pixels must come back with a restored picture.
    picture.setText(QStringLiteral("Comment"), QStringLiteral("Harbour at dawn"));
    photo = tree->file(QStringLiteral("pictures/photo.png"));
    QDir().mkpath(QFileInfo(photo).absolutePath());
    QVERIFY(picture.save(photo, "png"));
    photoBytes = TempTree::contents(photo);
}

void TestUnsavedWork::cleanup()
{
    // The window goes before the tree that holds the folder it lists.
    form.reset();
    tree.reset();
}

// A QVERIFY that fails here returns from this helper only: the failure is recorded, but the
// calling test goes on.
void TestUnsavedWork::makeForm(Prompter &prompter)
{
    form =
        std::make_unique<TForm1>(prompter, platform, *settings, QStringList{QFileInfo(photo).absolutePath()});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Waits until the folder is watched and no search is running, since a search that finished
    // later could change the rows under the selection made next.
    QTRY_VERIFY(form->search->notify1()->isStarted() && !form->searching);
    // The edit and view actions triggered by the tests work on this selected row.
    QVERIFY(SelectRowNamed(*form->grid, QStringLiteral("photo.png")) >= 0);
}

void TestUnsavedWork::signalKeepsTheEditorsPicture_data()
{
    QTest::addColumn<QString>("during");
    QTest::newRow("drawing") << "drawing";
    // Escape asks whether to close; the signal comes while that box waits for an answer.
    QTest::newRow("close question open") << "question";
    // Accept, and the save fails: the signal comes while its message is shown. The editor
    // must not come back, nor the save be tried again.
    QTest::newRow("save failure shown") << "failure";
}

// The steps move stage from 0 to 1 once the stroke is drawn, and to 3 when the signal is raised.
// The "drawing" row does both in one step; the other two rows stay at 1 until a message box is the
// active modal window.
void TestUnsavedWork::signalKeepsTheEditorsPicture()
{
    QFETCH(QString, during);
    UnsavedWork work;
    TerminationSignals termination;
    // Without the handler in place, SIGTERM would end the test process itself.
    QVERIFY(termination.isActive());
    QtPrompter desktop;
    // The prompter and EndOnTermination() share the same work object, so the prompter can tell
    // that the program is ending.
    EndingPrompter prompter(desktop, work);
    makeForm(prompter);
    EndOnTermination(termination, work, *form, folder());

    QImage drawn;
    int stage = 0;
    // Closing, the program shows nothing new: no message, not the editor again.
    bool shownAfterSignal = false;
    ShowWatch watch([&](QObject *shown) {
        // Only what is shown once the end has begun counts; the editor and the box of the normal
        // flow come up earlier and are let through.
        if (work.ending() && (qobject_cast<QMessageBox *>(shown) || qobject_cast<TEditImageForm *>(shown)))
            shownAfterSignal = true;
    });
    // Posted, because the action opens the editor modally and would not return: called directly,
    // it would block before the timers of runProgramLoop() exist.
    QTimer::singleShot(0, form.get(), [this] { form->editimageitem->trigger(); });
    bool stuck = false;
    const int code = runProgramLoop(
        [&] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *editor = qobject_cast<TEditImageForm *>(modal);
            // A width above 0 means the editor already holds the picture, so the stroke is not
            // drawn on nothing.
            if (stage == 0 && editor && editor->isVisible() && editor->image->image->width() > 0) {
                stage = 1;
                editor->image->DoPaint(nullptr);
                DrawStroke(*editor, QPoint(100, 150), QPoint(300, 150), 10);
                // Taken before the signal, while the editor still exists, as the picture the kept
                // payload must equal.
                drawn = editor->Picture();
                if (during == "drawing") {
                    // Set before the signal is raised, so that no later step raises a second one.
                    stage = 3;
                    ::raise(SIGTERM);
                    return;
                }
                if (during == "failure") {
                    // A folder where the picture was: nothing can be written there.
                    QVERIFY(QFile::rename(photo, photo + ".away"));
                    QVERIFY(QDir().mkdir(photo));
                }
                // From a step of its own: the box runs its own loop until it is answered.
                QTimer::singleShot(0, editor, [editor, during] {
                    // The row name is captured by value because this runs after the step has
                    // returned. With the editor as context, the call is dropped if the editor is
                    // destroyed first.
                    if (during == "failure")
                        QTest::mouseClick(editor->okbtn, Qt::LeftButton);
                    else
                        QTest::keyClick(editor, Qt::Key_Escape);
                });
            } else if (stage == 1 && qobject_cast<QMessageBox *>(modal)) {
                // Raised from inside the box's own loop, so the end has to unwind the box, then
                // the editor, then the main loop.
                stage = 3;
                ::raise(SIGTERM);
            }
        },
        &stuck);

    QVERIFY2(!stuck, "the program's loops did not end");
    QCOMPARE(code, 0);
    // Proves that the signal was really sent. A program that quit earlier for some other reason
    // would also return 0.
    QCOMPARE(stage, 3);
    QVERIFY(!shownAfterSignal);
    QVERIFY(!messageBoxShown());
    QVERIFY(!form->isVisible());
    QVERIFY(work.ending());
    // The file itself is not saved unasked; the picture waits in the recovery folder.
    if (during == "failure") {
        // Puts the photo back so the byte comparison below has a file to read. rmdir removes only
        // an empty folder, so its success also shows that the failed save left nothing inside.
        QVERIFY(QDir().rmdir(photo));
        QVERIFY(QFile::rename(photo + ".away", photo));
    }
    QCOMPARE(TempTree::contents(photo), photoBytes);
    const std::vector<KeptEntry> kept = ReadKeptWork(folder());
    QCOMPARE(kept.size(), size_t(1));
    QVERIFY2(kept[0].problem.isEmpty(), qPrintable(kept[0].problem));
    QCOMPARE(kept[0].piece.kind, UnsavedPiece::kPictureKind);
    QCOMPARE(kept[0].piece.file, photo);
    // Makes sure the stroke changed the picture; otherwise the next comparison would hold for an
    // unedited one. Both sides are brought to one format because the decoded file may use another
    // pixel layout.
    QVERIFY(drawn != QImage(photo).convertToFormat(drawn.format()));
    QCOMPARE(QImage::fromData(kept[0].piece.payload).convertToFormat(drawn.format()), drawn);
    // Full access for the owner and none for group or others. Qt reports the owner's bits a second
    // time as the User bits when the caller owns the folder, so both sets are expected.
    QCOMPARE(QFileInfo(folder()).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                    QFileDevice::WriteUser | QFileDevice::ExeUser);
}

void TestUnsavedWork::signalKeepsTheItemsWork_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("typed note") << UnsavedPiece::kNoteKind;
    // The item's picture, drawn on in the editor the window opened on it.
    QTest::newRow("picture in its editor") << UnsavedPiece::kItemPictureKind;
}

// The same steps through the item data window. A note is typed and interrupted in one step at
// stage 0; a picture needs a second step, because the editor first has to open on top of the data
// window.
void TestUnsavedWork::signalKeepsTheItemsWork()
{
    QFETCH(QString, kind);
    const bool note = kind == UnsavedPiece::kNoteKind;
    const QString itemPicture = GetItemImageFileName(photo);
    QVERIFY(QDir().mkpath(QFileInfo(itemPicture).absolutePath()));
    QImage start(200, 150, QImage::Format_RGB32);
    start.fill(Qt::white);
    // The item has a picture on disk beforehand, so the editor has something to open and a save
    // nobody asked for would show up in the bytes.
    QVERIFY(start.save(itemPicture, "jpg"));
    const QByteArray itemPictureBytes = TempTree::contents(itemPicture);
    UnsavedWork work;
    TerminationSignals termination;
    QVERIFY(termination.isActive());
    // A recording prompter replaces the desktop's, so an empty list of calls later proves that
    // nothing was asked.
    ScriptedPrompter desktop;
    EndingPrompter prompter(desktop, work);
    makeForm(prompter);
    EndOnTermination(termination, work, *form, folder());
    // Drops the calls recorded while the window came up.
    desktop.clear();

    QString location;
    QImage drawn;
    int stage = 0;
    QTimer::singleShot(0, form.get(), [this] { form->viewdataitem->trigger(); });
    bool stuck = false;
    const int code = runProgramLoop(
        [&] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *data = qobject_cast<Titemdataform *>(modal);
            auto *editor = qobject_cast<TEditImageForm *>(modal);
            if (stage == 0 && data && data->isVisible()) {
                stage = 1;
                if (note) {
                    QTest::keyClick(data->locationcb, Qt::Key_Down);
                    // Read back from the box instead of assumed, because the key picks whichever
                    // location comes next; a check below makes sure it is not empty.
                    location = data->locationcb->currentText();
                    TypeText(data->memo, QStringLiteral("Blue box\ntop shelf"));
                    stage = 3;
                    ::raise(SIGTERM);
                } else {
                    // The click does not return until the editor closes, so it is posted. Later
                    // steps then find the editor as the active modal window and take the stage 1
                    // branch.
                    QTimer::singleShot(0, data, [data] { QTest::mouseClick(data->editbtn, Qt::LeftButton); });
                }
            } else if (stage == 1 && editor && editor->isVisible() && editor->image->image->width() > 0) {
                editor->image->DoPaint(nullptr);
                DrawStroke(*editor, QPoint(20, 75), QPoint(180, 75), 8);
                drawn = editor->Picture();
                stage = 3;
                ::raise(SIGTERM);
            }
        },
        &stuck);

    QVERIFY2(!stuck, "the program's loops did not end");
    QCOMPARE(code, 0);
    QCOMPARE(stage, 3);
    // Nothing was asked or shown, and nothing saved unasked.
    QCOMPARE(desktop.kinds(), QStringList());
    // The item never had a note, so a text file here could only come from a save during the end.
    QVERIFY(!QFileInfo::exists(GetItemTextFileName(photo)));
    QCOMPARE(TempTree::contents(itemPicture), itemPictureBytes);
    const std::vector<KeptEntry> kept = ReadKeptWork(folder());
    QCOMPARE(kept.size(), size_t(1));
    QVERIFY2(kept[0].problem.isEmpty(), qPrintable(kept[0].problem));
    QCOMPARE(kept[0].piece.kind, kind);
    QCOMPARE(kept[0].piece.file, photo);
    if (note) {
        QVERIFY(!location.isEmpty());
        QCOMPARE(QString::fromUtf8(kept[0].piece.payload), QStringLiteral("Blue box\ntop shelf"));
        // The location is kept beside the text and not inside the payload, so it is compared on
        // its own.
        QCOMPARE(kept[0].piece.location, location);
    } else {
        QVERIFY(drawn != QImage(itemPicture).convertToFormat(drawn.format()));
        QCOMPARE(QImage::fromData(kept[0].piece.payload).convertToFormat(drawn.format()), drawn);
    }
}

void TestUnsavedWork::nextStartOffersWhatWasKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("fileGone");
    QTest::newRow("picture, yes") << UnsavedPiece::kPictureKind << true << false;
    QTest::newRow("picture, no") << UnsavedPiece::kPictureKind << false << false;
    QTest::newRow("note, yes") << UnsavedPiece::kNoteKind << true << false;
    QTest::newRow("note, no") << UnsavedPiece::kNoteKind << false << false;
    QTest::newRow("item's picture, yes") << UnsavedPiece::kItemPictureKind << true << false;
    // The script would answer yes, but the question must not come: with the file missing, only a
    // message is expected.
    QTest::newRow("picture's file gone") << UnsavedPiece::kPictureKind << true << true;
}

// Needs no signal: the entry is written directly, as an earlier run would have left it, and
// offered to a new window.
void TestUnsavedWork::nextStartOffersWhatWasKept()
{
    QFETCH(QString, kind);
    QFETCH(bool, restore);
    QFETCH(bool, fileGone);
    const bool picture = kind == UnsavedPiece::kPictureKind;
    const bool itemPicture = kind == UnsavedPiece::kItemPictureKind;
    QImage edited(photo);
    // Later comparisons convert to this format too, so pictures decoded into another layout still
    // compare pixel by pixel.
    edited = edited.convertToFormat(QImage::Format_BGR888);
    edited.fill(Qt::white);
    for (int x = 50; x < 120; ++x)
        edited.setPixelColor(x, 40, Qt::red);
    const UnsavedPiece piece = picture ? PictureKept(photo, edited)
                               : itemPicture
                                   ? ItemPictureKept(photo, edited)
                                   : NoteKept(photo, QStringLiteral("Kept note"), QStringLiteral("Shed"));
    QVERIFY(KeepUnsavedWork(folder(), {piece}, nullptr));
    ScriptedPrompter prompter;
    makeForm(prompter);
    prompter.clear();
    // Removed only now, because makeForm() has to find the photo's row in order to select it.
    if (fileGone)
        QVERIFY(QFile::remove(photo));

    int opened = 0;
    // Takes the place of the modal loop: the dialog is inspected as it was prepared and then
    // rejected, so nothing restored is saved to the file.
    form->ExecModal = [&](QDialog &dialog) -> int {
        ++opened;
        if (auto *editor = qobject_cast<TEditImageForm *>(&dialog)) {
            // QCOMPARE and QVERIFY leave with a plain return, which a function returning int
            // cannot contain. Inside this inner lambda a failed check skips the remaining checks,
            // and Rejected is still returned.
            [&] {
                QCOMPARE(editor->FileName(), photo);
                // A restored picture must count as unsaved, or closing the editor would lose it
                // without a question.
                QVERIFY(editor->Modified());
                QCOMPARE(editor->Picture().convertToFormat(QImage::Format_BGR888), edited);
                // Undo goes back to the file as it is.
                QVERIFY(editor->image->CanUndo());
                QCOMPARE(editor->image->Metadata().pngText,
                         (QList<QPair<QString, QString>>{{QStringLiteral("Comment"), QStringLiteral("Harbour at dawn")}}));
            }();
        } else if (auto *data = qobject_cast<Titemdataform *>(&dialog)) {
            // Shown by hand, as no modal loop runs here to do it.
            data->show();
            [&] {
                QVERIFY(data->Modified());
                if (itemPicture) {
                    // Only the kind that was kept may be filled in: a picture leaves the note
                    // empty here, and a note leaves the picture empty below.
                    QVERIFY(data->image->Modified());
                    QCOMPARE(data->image->Bitmap().convertToFormat(QImage::Format_BGR888), edited);
                    QVERIFY(data->memo->toPlainText().isEmpty());
                    return;
                }
                QCOMPARE(data->memo->toPlainText(), QStringLiteral("Kept note"));
                QCOMPARE(data->locationcb->currentText(), QStringLiteral("Shed"));
                QVERIFY(data->image->Empty());
            }();
            data->hide();
        }
        return QDialog::Rejected;
    };
    prompter.answer(restore);
    OfferKeptWork(folder(), prompter, *form->commands);

    // Whether the outcome is a message, a yes or a no, the entry is used up, as the last check
    // shows.
    if (fileGone) {
        QCOMPARE(prompter.kinds(), QStringList{"info"});
        QVERIFY(prompter.last().detail.contains(photo));
        QCOMPARE(opened, 0);
    } else {
        QCOMPARE(prompter.kinds(), QStringList{"yesno"});
        const QString what = picture ? "a picture" : itemPicture ? "an item's picture" : "a note";
        QCOMPARE(prompter.last().text,
                 "Nembrel was closed while " + what + " had unsaved changes: restore it?");
        QCOMPARE(prompter.last().detail, photo);
        // Answering no opens no dialog at all.
        QCOMPARE(opened, restore ? 1 : 0);
        QCOMPARE(TempTree::contents(photo), photoBytes);
    }
    // Answered once, then gone.
    QVERIFY(ReadKeptWork(folder()).empty());
}

// Interrupts the question about kept work itself. Ending the program closes the box without an
// answer, which must not be taken for a no, since a no removes the entry.
void TestUnsavedWork::signalDuringTheQuestionKeepsTheEntry()
{
    QImage edited(photo);
    edited.fill(Qt::black);
    QVERIFY(KeepUnsavedWork(folder(), {PictureKept(photo, edited)}, nullptr));
    UnsavedWork work;
    TerminationSignals termination;
    QVERIFY(termination.isActive());
    QtPrompter desktop;
    EndingPrompter prompter(desktop, work);
    makeForm(prompter);
    EndOnTermination(termination, work, *form, folder());

    bool asked = false;
    // Posted because the question waits in a loop of its own. The captured locals outlive that
    // loop, since the test function stays in runProgramLoop() until the end.
    QTimer::singleShot(0, form.get(), [&] { OfferKeptWork(folder(), prompter, *form->commands); });
    bool stuck = false;
    const int code = runProgramLoop(
        [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (asked || !box)
                return;
            // Looks at the text so that another box does not count. In that case asked stays
            // false, no signal is sent and the watchdog ends the run.
            asked = box->text().startsWith("Nembrel was closed while a picture had unsaved changes");
            if (asked)
                ::raise(SIGTERM);
        },
        &stuck);

    QVERIFY2(!stuck, "the program's loops did not end");
    QCOMPARE(code, 0);
    QVERIFY(asked);
    // Nobody answered: the picture is offered again at the next start.
    const std::vector<KeptEntry> kept = ReadKeptWork(folder());
    QCOMPARE(kept.size(), size_t(1));
    QVERIFY(kept[0].problem.isEmpty());
    QCOMPARE(QImage::fromData(kept[0].piece.payload).convertToFormat(QImage::Format_RGB32),
             edited.convertToFormat(QImage::Format_RGB32));
}

// The tests use widgets, so this main creates a full QApplication. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestUnsavedWork)
#include "tst_unsavedwork.moc"
