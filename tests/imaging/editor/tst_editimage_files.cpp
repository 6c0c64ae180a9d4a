// Opening, new picture, saving and closing the editor, with the questions they ask.
#include "EditorFixture.h"

#include "FolderRights.h"
#include "PictureBombs.h"
#include "TempTree.h"
#include "base/FileSystemName.h"
#include "base/SpecialFolders.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace
{
// The tests compare this with the prompter's text letter for letter, so it has to be spelled
// exactly as the editor spells it.
const QString kCloseQuestion =
    QStringLiteral("Image has been modifed. Are you sure you want to close the dialog?");
// Text of the three-way "savechanges" question, which New image and Open ask; plain Cancel asks
// kCloseQuestion instead.
const QString kModified = QStringLiteral("Image has been modified, but not saved");

// Draws one short pen stroke, which marks the picture modified; answers a point on it.
QPoint Scribble(EditorFixture &f)
{
    // Some tests scribble several times on one editor, so the pen is clicked only when it is not
    // already the checked tool.
    if (!f.editor->drawbtn->isChecked())
        f.clickTool(f.editor->drawbtn);
    // The stroke is placed relative to the picture, so the same helper works at any size the tests
    // use. On 400 x 300 it runs from (80, 60) to (240, 60), on 64 x 48 from (12, 9) to (38, 9).
    const QSize s = f.editor->Picture().size();
    const QPoint from(s.width() / 5, s.height() / 5), to(s.width() * 3 / 5, s.height() / 5);
    f.drag(from, to, 3);
    // QVERIFY2 expands to a bare return, which does not compile in a function that answers a
    // QPoint. Inside this lambda it only leaves the lambda: the failure is recorded and Scribble
    // still answers its point.
    [&] {
        QVERIFY2(f.editor->Modified(),
                 qPrintable(QStringLiteral("stroke on a picture of %1 x %2").arg(s.width()).arg(s.height())));
    }();
    // Both ends share the same y, so the midpoint lies on the stroke: (160, 60) on a 400 x 300
    // picture. Callers read the pixel there to see whether the ink arrived.
    return (from + to) / 2;
}

// Writes a 64 x 48 picture in one colour and answers its full path. The size differs from the
// fixture's pictures, so a test can tell by size alone that the file was loaded. The format comes
// from the argument, not from the name's extension.
QString WritePicture(TempTree &tree, const QString &name, const QColor &colour, const char *format)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = tree.file(name);
    img.save(path, format, 95);
    return path;
}
// Opens a good picture first (which lifts the decoder's allocation limit), then the bad one;
// the picture shown before the bad one goes to before. Answers the bad one's path.
QString OpenGoodThenBad(EditorFixture &f, TempTree &tree, const QString &fileName, const QByteArray &contents,
                        QImage &before)
{
    const QString bad = tree.write(fileName, contents);
    const QString good = WritePicture(tree, QStringLiteral("good.png"), Qt::gray, "png");
    f.editor->LoadFile(good);
    // Taken between the two loads, so it holds the good picture as the editor decoded it, which is
    // what must still be shown after the bad file. Whatever the bad load reported stays in the
    // prompter for the caller to check.
    before = f.editor->Picture();
    f.editor->LoadFile(bad);
    return bad;
}

} // namespace

// Drives a real editor window through mouse, key and drop events and checks both the editor's
// state and the record of questions kept by the prompter. Qt Test runs each private slot as a
// test, feeding it the rows of the slot with the same name plus _data. The class has no fields:
// each test builds its own EditorFixture, so nothing carries over. Answers are queued before the
// action that asks for them, and an empty or exact list of question kinds proves that nothing more
// was asked.
class TestEditImageFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newImageIsWhiteAndUntitled();
    void newImageAsksFirstWhenModified();
    void acceptThenCloseAsksNothing();
    void cancelOnModifiedAsks_data();
    void cancelOnModifiedAsks();
    void promptOffNeverAsks();
    void blankFileNameSavesThroughTheSaveDialog();
    void saveToKnownFileAndSavedPanel();
    void failedSaveKeepsModifiedAndAsksAgain();
    void saveWritesToTheNamesOwnBytes();
    void openAsksAboutUnsavedChanges_data();
    void openAsksAboutUnsavedChanges();
    void openingABrokenFileReportsAndKeepsThePicture();
    void saveAndQuitButtons();
    void loadedPictureComesBack();
    void dropOpensTheFirstFile_data();
    void dropOpensTheFirstFile();
    void ctrlVPastesOnceWhateverHasTheFocus();
    void insertRefusesWhatOpenRefuses_data();
    void pasteRefusesWhatOpenRefuses_data();
    void pasteRefusesWhatOpenRefuses();
    void pasteDecodesTheClipboardsEncodedPicture_data();
    void pasteDecodesTheClipboardsEncodedPicture();
    void insertRefusesWhatOpenRefuses();
    void insertStartsInThePicturesFolder();
};

void TestEditImageFiles::newImageIsWhiteAndUntitled()
{
    // Starts from a size other than 1280 x 720, so the size checked below can only come from the
    // button.
    EditorFixture f(WhitePicture(50, 40));
    f.editor->setShowNewImageButton(true);
    QTest::mouseClick(f.editor->newimagebtn, Qt::LeftButton);
    const QImage img = f.editor->Picture();
    QCOMPARE(img.size(), QSize(1280, 720));
    QCOMPARE(img.depth(), 24);
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white));
    // Coordinates start at zero, so this is the bottom right pixel of 1280 x 720; with the top
    // left one it shows the fill reaches both corners.
    QCOMPARE(img.pixelColor(1279, 719), QColor(Qt::white));
    QVERIFY(!f.editor->Modified());
    QVERIFY(f.editor->FileName().isEmpty());
    QCOMPARE(f.editor->windowTitle(), QStringLiteral("Edit Image - Untitled -"));
    // The leading space belongs to the panel's text and counts in the comparison.
    QCOMPARE(f.editor->PanelText(0), QStringLiteral(" 1280 x 720 px"));
    QVERIFY(f.prompter.calls.isEmpty());
}

void TestEditImageFiles::newImageAsksFirstWhenModified()
{
    EditorFixture f(WhitePicture(50, 40));
    Scribble(f);
    // The answer is queued before NewImage, because the question is asked and answered inside that
    // call.
    f.prompter.answer(DialogResult::Cancel);
    f.editor->NewImage();
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("savechanges")});
    QCOMPARE(f.prompter.last().caption, QStringLiteral("Edit Image"));
    QCOMPARE(f.prompter.last().text, kModified);
    // After Cancel the old picture is still there, with its unsaved stroke, which is why the next
    // call needs an answer too.
    QCOMPARE(f.editor->Picture().size(), QSize(50, 40));
    // No means going on without saving, so this time the scribbled picture is replaced.
    f.prompter.answer(DialogResult::No);
    f.editor->NewImage();
    QCOMPARE(f.editor->Picture().size(), QSize(1280, 720));
}

void TestEditImageFiles::acceptThenCloseAsksNothing()
{
    EditorFixture f;
    Scribble(f);
    QTest::mouseClick(f.editor->okbtn, Qt::LeftButton);
    QVERIFY(!f.editor->isVisible());
    QCOMPARE(f.editor->result(), int(QDialog::Accepted));
    // No answer was queued and none was needed: OK closes a modified picture without a question,
    // unlike Cancel in the next test.
    QVERIFY(f.prompter.calls.isEmpty());
    QVERIFY(f.editor->Modified()); // the opener decides what to do with the change
}

void TestEditImageFiles::cancelOnModifiedAsks_data()
{
    // The answer travels as an int, a type the test table already knows, and is cast back to
    // DialogResult in the test.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("close dialog") << int(DialogResult::Yes) << true;
    QTest::newRow("don't close") << int(DialogResult::No) << false;
}

void TestEditImageFiles::cancelOnModifiedAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    EditorFixture f;
    Scribble(f);
    f.prompter.answer(DialogResult(answer));
    QTest::mouseClick(f.editor->cancelbtn, Qt::LeftButton);
    // With the ordinary OK and Cancel buttons the question has two choices; after
    // setSaveAndQuitButtons the same button asks "savechanges" instead, as
    // failedSaveKeepsModifiedAndAsksAgain shows.
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("twochoices")});
    QCOMPARE(f.prompter.last().caption, QStringLiteral("Edit Image"));
    QCOMPARE(f.prompter.last().text, kCloseQuestion);
    QCOMPARE(f.prompter.last().extra,
             (QStringList{QStringLiteral("Close dialog"), QStringLiteral("Don't close")}));
    // Enter keeps the picture open: closing takes a deliberate choice.
    QCOMPARE(f.prompter.last().defaultAnswer, DialogResult::No);
    QCOMPARE(f.editor->isVisible(), !closed);
    // The result code is only meaningful once the dialog has closed, so it is left alone in the
    // "don't close" row.
    if (closed)
        QCOMPARE(f.editor->result(), int(QDialog::Rejected));
}

// Takes one editor through open, new, paste and cancel with an unsaved change before each step, so
// every one of them would have a reason to ask. The question kinds add up over the whole test and
// are compared once at the end.
void TestEditImageFiles::promptOffNeverAsks()
{
    TempTree tree;
    const QString other = WritePicture(tree, QStringLiteral("other.png"), Qt::blue, "png");
    EditorFixture f;
    f.editor->PromptToSaveChanges = false;
    f.editor->setShowOpenButton(true);
    f.editor->setShowNewImageButton(true);

    Scribble(f);
    // This is the answer to the file dialog, not to a question about changes: picking a file is
    // still needed with the prompts off.
    f.prompter.answer(other);
    QTest::mouseClick(f.editor->Openbtn, Qt::LeftButton);
    QCOMPARE(f.editor->FileName(), other);
    QCOMPARE(f.editor->windowTitle(), QStringLiteral("Edit Image - ") + other);

    Scribble(f);
    QTest::mouseClick(f.editor->newimagebtn, Qt::LeftButton);
    QCOMPARE(f.editor->Picture().size(), QSize(1280, 720));

    Scribble(f);
    // A size of its own, so the check after Ctrl+V shows that the paste replaced the whole 1280 x
    // 720 picture.
    f.platform.clipboardImage = WhitePicture(33, 22);
    QTest::keyClick(f.editor.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.editor->Picture().size(), QSize(33, 22));
    // A pasted picture counts as an unsaved change, so the Cancel below also closes over a
    // modified picture.
    QVERIFY(f.editor->Modified());

    QTest::mouseClick(f.editor->cancelbtn, Qt::LeftButton);
    QVERIFY(!f.editor->isVisible());
    // The file dialog is the single call on record: none of the four steps asked about the
    // changes.
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("open")});
}

void TestEditImageFiles::blankFileNameSavesThroughTheSaveDialog()
{
    TempTree tree;
    EditorFixture f;
    // A name made only of spaces has to count as no name, so saving goes through the dialog
    // instead of to a file called "   ". It is set after the fixture has loaded its picture.
    f.editor->image->SetFileNameOnly(QStringLiteral("   "));
    f.editor->CtrlSToPressOkbtn = true;
    f.editor->setSaveAndQuitButtons(true);
    const QPoint drawn = Scribble(f);
    const QString target = tree.file(QStringLiteral("drawn.png"));
    f.prompter.answer(target);
    QTest::keyClick(f.editor.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("save")});
    // With no name to go by, the dialog is offered noname.png in the documents folder, and the
    // detail recorded with the call is that same folder.
    QCOMPARE(f.prompter.last().text, QDir(GetDocumentsFolder()).filePath(QStringLiteral("noname.png")));
    QCOMPARE(f.prompter.last().detail, QFileInfo(f.prompter.last().text).absolutePath());
    QVERIFY(f.editor->isVisible()); // Ctrl+S runs the button's handler; the window stays
    QVERIFY(!f.editor->Modified());
    // The chosen path becomes the picture's own name, so a later save has a known file to go to.
    QCOMPARE(f.editor->FileName(), target);
    // Read back from disk, so the checks below are about the file and not about the picture in
    // memory.
    const QImage saved(target);
    QCOMPARE(saved.size(), QSize(400, 300));
    QVERIFY(saved.pixelColor(drawn) != QColor(Qt::white));
    QCOMPARE(f.editor->PanelText(2), QStringLiteral(" - Saved  -       "));
    QVERIFY(f.editor->savedtimer->isActive());
    // In milliseconds, so four seconds.
    QCOMPARE(f.editor->savedtimer->interval(), 4000);
}

void TestEditImageFiles::saveToKnownFileAndSavedPanel()
{
    TempTree tree;
    const QString path = WritePicture(tree, QStringLiteral("photo.jpg"), Qt::white, "jpg");
    EditorFixture f;
    f.editor->LoadFile(path);
    QCOMPARE(f.editor->windowTitle(), QStringLiteral("Edit Image - ") + path);
    f.editor->setSaveAndQuitButtons(true);
    QCOMPARE(f.editor->okbtn->text(), QStringLiteral("&Save"));
    QCOMPARE(f.editor->cancelbtn->text(), QStringLiteral("&Quit"));
    QVERIFY(f.editor->SaveAndQuitButtons());
    const QPoint drawn = Scribble(f);
    QTest::mouseClick(f.editor->okbtn, Qt::LeftButton);
    // The picture came from a file, so Save writes there without opening the save dialog.
    QVERIFY(f.prompter.calls.isEmpty());
    QVERIFY(!f.editor->isVisible()); // saved, so Save closes the window
    // JPEG does not keep colours exactly, so these are ranges. Untouched white would pass the red
    // test with 255 but fail the green one, so the two together show that reddish ink reached the
    // file.
    QVERIFY(QImage(path).pixelColor(drawn).red() > 200);
    QVERIFY(QImage(path).pixelColor(drawn).green() < 150);
}

namespace
{
// Reads a file whose name is given as raw bytes; a file that cannot be opened gives an empty
// array.
QByteArray ReadRaw(const QByteArray &path)
{
    QByteArray bytes;
    QFile file;
    if (FsOpenRead(file, FsDecode(path)))
        bytes = file.readAll();
    return bytes;
}

// Creates the file through fopen, which takes the name's bytes as they are, so the setup does not
// depend on the name conversion the test is about. It returns void because QVERIFY and QCOMPARE
// leave the function with a bare return.
void WriteRaw(const QByteArray &path, const QByteArray &bytes)
{
    std::FILE *file = std::fopen(path.constData(), "wb");
    QVERIFY(file);
    QCOMPARE(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file), size_t(bytes.size()));
    std::fclose(file);
}

// Identifies the file behind a name; 0 stands for a failed stat, so the caller checks for it
// before relying on the number.
ino_t InodeOf(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

// A name that is not UTF-8 is its bytes: the save rewrites that very file, in place, and not
// its neighbour that differs in one byte.
void TestEditImageFiles::saveWritesToTheNamesOwnBytes()
{
    TempTree tree;
    const QByteArray folder = FsEncode(tree.path()) + '/';
    // The byte e9 opens a three-byte sequence in UTF-8, and the dot after it cannot continue one,
    // so the name is not valid UTF-8. The dot also ends the hex escape, which would otherwise
    // swallow further hex digits.
    const QByteArray mine = folder + "caf\xe9.png";
    // A lossy conversion would turn e8 and e9 into the same replacement character and make the two
    // names equal, so this neighbour shows up any step that loses the byte.
    const QByteArray neighbour = folder + "caf\xe8.png";
    QImage grey(64, 48, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    WriteRaw(mine, Encoded(WhitePicture(64, 48), "png"));
    WriteRaw(neighbour, Encoded(grey, "png"));
    const QByteArray neighbourBefore = ReadRaw(neighbour);
    // Taken before the editor touches the file, to be compared after the save.
    const ino_t inode = InodeOf(mine);
    QVERIFY(inode != 0);

    EditorFixture f;
    f.editor->LoadFile(FsDecode(mine));
    QVERIFY2(f.prompter.calls.isEmpty(), qPrintable(f.prompter.texts().join('|')));
    f.editor->setSaveAndQuitButtons(true);
    const QPoint drawn = Scribble(f);
    QTest::mouseClick(f.editor->okbtn, Qt::LeftButton);
    QVERIFY2(f.prompter.calls.isEmpty(), qPrintable(f.prompter.texts().join('|')));
    QVERIFY(!f.editor->isVisible());

    const QImage saved = QImage::fromData(ReadRaw(mine), "png");
    QVERIFY(!saved.isNull());
    QVERIFY(saved.pixelColor(drawn).red() > 200);
    QVERIFY(saved.pixelColor(drawn).green() < 150);
    // Writing a new file and renaming it over the old one would leave the right contents under a
    // new inode, so the number tells the two ways of saving apart.
    QCOMPARE(InodeOf(mine), inode); // the same file, rewritten in place
    QCOMPARE(ReadRaw(neighbour), neighbourBefore);
    // A save under a converted name, or a temporary file left behind, would make this three.
    QCOMPARE(FsFileNames(tree.path()).size(), 2); // nothing written beside them
}

void TestEditImageFiles::failedSaveKeepsModifiedAndAsksAgain()
{
    TempTree tree;
    tree.mkdir(QStringLiteral("locked"));
    const QString path = WritePicture(tree, QStringLiteral("locked/photo.png"), Qt::white, "png");
    EditorFixture f;
    f.editor->LoadFile(path);
    Scribble(f);
    // The bytes as they are on disk before the save; a save that emptied the file and then failed
    // would differ from them.
    const QByteArray original = TempTree::contents(path);
    // Both the file and its folder are made read-only, so neither rewriting the file nor putting a
    // new one in its place can succeed.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    ReadOnlyFolder readOnly(tree.file(QStringLiteral("locked")));
    // Root, for one, writes regardless of permission bits; the save would then succeed and the
    // test would have nothing to show.
    if (!readOnly.isEnforced())
        QSKIP("running with rights that ignore file permissions");
    f.editor->setSaveAndQuitButtons(true);
    QTest::mouseClick(f.editor->okbtn, Qt::LeftButton);
    // Exactly one message, and the texts are printed on failure to show what was said instead.
    QVERIFY2(f.prompter.kinds() == QStringList{QStringLiteral("plain")},
             qPrintable(f.prompter.texts().join('|')));
    QVERIFY(f.editor->isVisible());
    QVERIFY(f.editor->Modified());
    QCOMPARE(TempTree::contents(path), original);
    // Quit asks again; "Cancel" keeps the window.
    f.prompter.clear();
    // Queued after the clear, so the record checked below holds only what Quit asks.
    f.prompter.answer(DialogResult::Cancel);
    QTest::mouseClick(f.editor->cancelbtn, Qt::LeftButton);
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("savechanges")});
    QVERIFY(f.editor->isVisible());
}

void TestEditImageFiles::openAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    // Cancel keeps the old picture and its change; "don't save" gives both up for the opened file.
    QTest::newRow("cancel") << int(DialogResult::Cancel) << false;
    QTest::newRow("don't save") << int(DialogResult::No) << true;
}

void TestEditImageFiles::openAsksAboutUnsavedChanges()
{
    QFETCH(int, answer);
    QFETCH(bool, opened);
    TempTree tree;
    const QString other = WritePicture(tree, QStringLiteral("other.png"), Qt::blue, "png");
    EditorFixture f;
    f.editor->setShowOpenButton(true);
    Scribble(f);
    // Answers are queued in the order the editor asks: first the file dialog, then the question
    // about changes. The question comes only once a file has been picked.
    f.prompter.answer(other);
    f.prompter.answer(DialogResult(answer));
    QTest::mouseClick(f.editor->Openbtn, Qt::LeftButton);
    QCOMPARE(f.prompter.kinds(), (QStringList{QStringLiteral("open"), QStringLiteral("savechanges")}));
    QCOMPARE(f.prompter.calls.first().caption, QStringLiteral("Open image"));
    QCOMPARE(f.prompter.last().text, kModified);
    QCOMPARE(f.editor->Picture().size(), opened ? QSize(64, 48) : QSize(400, 300));
    // A freshly opened picture is unmodified, while a cancelled open leaves the stroke still
    // unsaved.
    QCOMPARE(f.editor->Modified(), !opened);
}

void TestEditImageFiles::openingABrokenFileReportsAndKeepsThePicture()
{
    TempTree tree;
    // The name promises a JPEG but the contents are plain text, so the failure comes from reading
    // the file, not from a missing one.
    const QString broken = tree.write(QStringLiteral("broken.jpg"), "not a picture");
    EditorFixture f;
    f.editor->setShowOpenButton(true);
    f.prompter.answer(broken);
    QTest::mouseClick(f.editor->Openbtn, Qt::LeftButton);
    QCOMPARE(f.prompter.texts().last(), QStringLiteral("Failed to load image"));
    QVERIFY(f.prompter.last().detail.startsWith(QStringLiteral("Reason: ")));
    QCOMPARE(f.editor->Picture().size(), QSize(400, 300));
    // Still usable: a stroke draws.
    Scribble(f);
}

void TestEditImageFiles::saveAndQuitButtons()
{
    EditorFixture f;
    // The spy counts only signals sent after it is connected, so it is made before the click.
    QSignalSpy quit(f.editor.get(), &TEditImageForm::QuitRequested);
    f.editor->setSaveAndQuitButtons(true);
    QVERIFY(f.editor->okbtn->toolTip() == QStringLiteral("Save image"));
    QVERIFY(f.editor->cancelbtn->toolTip().isEmpty());
    // Nothing has been drawn, so Quit closes at once and the signal is sent exactly once.
    QTest::mouseClick(f.editor->cancelbtn, Qt::LeftButton);
    QCOMPARE(quit.count(), 1);
    QVERIFY(!f.editor->isVisible());
    // Switching back has to restore the ordinary tooltips, also while the window is hidden.
    f.editor->setSaveAndQuitButtons(false);
    QCOMPARE(f.editor->okbtn->toolTip(), QStringLiteral("Accept the image with any changes"));
    QCOMPARE(f.editor->cancelbtn->toolTip(),
             QStringLiteral("Close the dialog without accepting any changes"));
    // OK is not the default button, so Enter in the dialog does not press it.
    QVERIFY(!f.editor->okbtn->isDefault());
}

void TestEditImageFiles::loadedPictureComesBack()
{
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::green);
    EditorFixture f(picture);
    QVERIFY(!f.editor->Modified());
    QCOMPARE(f.editor->windowTitle(), QStringLiteral("Edit Image - Untitled -"));
    // Lets the modified picture be closed without a question, so the test can look at what is left
    // afterwards.
    f.editor->PromptToSaveChanges = false;
    const QPoint drawn = Scribble(f);
    QTest::mouseClick(f.editor->cancelbtn, Qt::LeftButton);
    QVERIFY(f.prompter.calls.isEmpty());
    // Cancel does not take the drawing back: the form still answers the changed picture, and the
    // opener decides by the result whether to use it.
    QCOMPARE(f.editor->Picture().size(), QSize(120, 80));
    QVERIFY(f.editor->Picture().pixelColor(drawn) != QColor(Qt::green));
    // QImage shares its pixels between copies until one is written to, so this shows that the pen
    // drew on pixels of the editor's own.
    QCOMPARE(picture.pixelColor(drawn), QColor(Qt::green)); // the opener's copy is untouched
}

void TestEditImageFiles::dropOpensTheFirstFile_data()
{
    // Names ending in "/" are folders; .png names are green pictures; anything else is text.
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("loads"); // empty: the picture stays
    // The one message expected; empty means the prompter must not be called at all.
    QTest::addColumn<QString>("message");
    QTest::newRow("a picture") << QStringList{"photo.png"} << true << "photo.png" << QString();
    QTest::newRow("several files, the first a picture")
        << QStringList{"photo.png", "notes.txt", "other.png"} << true << "photo.png" << QString();
    // Only the first file counts: a good picture further down the list is not tried when the first
    // one fails.
    QTest::newRow("several files, the first a text file")
        << QStringList{"notes.txt", "photo.png"} << true << QString() << "Failed to load image";
    QTest::newRow("a text file") << QStringList{"notes.txt"} << true << QString() << "Failed to load image";
    QTest::newRow("a folder") << QStringList{"pictures/"} << true << QString() << "Failed to load image";
    QTest::newRow("drops not allowed") << QStringList{"photo.png"} << false << QString() << QString();
}

void TestEditImageFiles::dropOpensTheFirstFile()
{
    QFETCH(QStringList, dropped);
    QFETCH(bool, allowed);
    QFETCH(QString, loads);
    QFETCH(QString, message);
    TempTree tree;
    QList<QUrl> urls;
    for (const QString &name : dropped) {
        QString path;
        // Drops the trailing slash that marks a folder in the table, so "pictures/" creates
        // "pictures".
        if (name.endsWith(QLatin1Char('/')))
            path = tree.mkdir(name.chopped(1));
        else if (name.endsWith(QLatin1String(".png")))
            path = WritePicture(tree, name, Qt::green, "PNG");
        else
            path = tree.write(name, "not a picture\n");
        // The order of the table row is kept, since the test is about which file comes first.
        urls << QUrl::fromLocalFile(path);
    }
    const QImage original = WhitePicture(400, 300);
    EditorFixture f(original);
    f.editor->setAllowFileDrop(allowed);

    // The drop arrives on the picture, as a file manager delivers it.
    QMimeData mime;
    mime.setUrls(urls);
    QWidget *target = f.surface();
    const QPointF at = QPointF(target->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // The setting already shows on entering: when drops are not allowed the drag is refused here.
    QCOMPARE(enter.isAccepted(), allowed);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // Sent even when the drag was refused above, so the "drops not allowed" row also shows that a
    // drop arriving anyway changes nothing.
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    if (loads.isEmpty()) {
        QVERIFY(SamePixels(f.editor->Picture(), original));
        QVERIFY(f.editor->FileName().isEmpty());
    } else {
        QCOMPARE(f.editor->FileName(), tree.file(loads));
        QCOMPARE(f.editor->Picture().size(), QSize(64, 48));
        QCOMPARE(f.editor->Picture().pixelColor(10, 10), QColor(Qt::green));
        QVERIFY(f.editor->windowTitle().endsWith(tree.file(loads)));
        QCOMPARE(f.editor->PanelText(0), QStringLiteral(" 64 x 48 px"));
    }
    if (message.isEmpty()) {
        QVERIFY(f.prompter.calls.isEmpty());
    } else {
        // The whole list is compared, so several dropped files still give one message and not one
        // each.
        QCOMPARE(f.prompter.texts(), QStringList{message});
        QVERIFY(!f.prompter.last().detail.isEmpty()); // with the reason
    }
}

void TestEditImageFiles::ctrlVPastesOnceWhateverHasTheFocus()
{
    EditorFixture f(WhitePicture(300, 200));
    QImage pasted(60, 40, QImage::Format_RGB32);
    pasted.fill(Qt::green);
    f.platform.clipboardImage = pasted;
    // Shown so that the help button is among the controls that take the focus below.
    f.editor->setShowHelpButton(true);
    f.editor->activateWindow();
    // A widget gets the keyboard focus only in the active window, so the loop below depends on
    // this.
    QVERIFY(QTest::qWaitForWindowActive(f.editor.get()));

    QList<QWidget *> controls;
    // Collects the controls Tab can reach. The policy is tested as a bit, so StrongFocus, which
    // includes TabFocus, counts, while a control that takes focus by click alone is left out.
    for (QWidget *w : f.editor->findChildren<QWidget *>())
        if (w->isVisibleTo(f.editor.get()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            controls << w;
    // The buttons Tab reaches from the picture, among the others.
    for (QWidget *button :
         {static_cast<QWidget *>(f.editor->helpbtn), static_cast<QWidget *>(f.editor->okbtn),
          static_cast<QWidget *>(f.editor->cancelbtn)})
        QVERIFY2(controls.contains(button), qPrintable(button->objectName()));

    for (QWidget *control : std::as_const(controls)) {
        // Only for failure messages: a control without an object name is shown by its class name.
        const QString name = control->objectName().isEmpty()
                                 ? QString::fromLatin1(control->metaObject()->className())
                                 : control->objectName();
        // The undo at the end of the previous round may leave the picture unmodified, and then the
        // paste would ask nothing; a new stroke makes sure there is a change to ask about.
        if (!f.editor->Modified())
            Scribble(f);
        const QImage before = f.editor->Picture();
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY2(control->hasFocus(), qPrintable(name));
        f.prompter.clear();
        f.prompter.answer(DialogResult::No);
        QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
        // A Ctrl+V handled both by the control and by the window would put a second question on
        // this list.
        QVERIFY2(f.prompter.kinds() == QStringList{QStringLiteral("savechanges")},
                 qPrintable(name + QStringLiteral(": ") + f.prompter.kinds().join(QLatin1Char(','))));
        QVERIFY2(SamePixels(f.editor->Picture(), pasted), qPrintable(name));
        // One paste, one undo step.
        QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
        // A single undo must lead back to the picture before the paste; after two pastes it would
        // still show the pasted one.
        QTRY_VERIFY2(SamePixels(f.editor->Picture(), before), qPrintable(name));
    }
}

void TestEditImageFiles::insertRefusesWhatOpenRefuses_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents");
    // Each row is a file whose contents do not suit an ordinary load, in a different format, so
    // each decoder has to refuse in its own way.
    QTest::newRow("progressive jpeg 16000 x 16000") << QStringLiteral("bomb.jpg") << ProgressiveJpegBomb();
    QTest::newRow("truncated png 16000 x 16000") << QStringLiteral("bomb.png") << TruncatedPngBomb();
    QTest::newRow("truncated bmp 16000 x 16000") << QStringLiteral("bomb.bmp") << TruncatedBmpBomb();
    QTest::newRow("huge png") << QStringLiteral("huge.png") << HugePng();
}

// A picture refused by Open is refused by Insert image the same way, in the same words, with
// the picture and its history as they were.
void TestEditImageFiles::insertRefusesWhatOpenRefuses()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    TempTree tree;
    EditorFixture f(WhitePicture(300, 200));
    QImage before;
    const QString bad = OpenGoodThenBad(f, tree, fileName, contents, before);
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("info")});
    // Copied, because the prompter's record is cleared before Insert is tried and the two refusals
    // are compared afterwards.
    const ScriptedPrompter::Call refusedByOpen = f.prompter.last();
    // The reason has to name the picture's dimensions. Either size is accepted because all rows
    // share this check.
    QVERIFY2(refusedByOpen.detail.contains(QStringLiteral("16000 × 16000")) ||
                 refusedByOpen.detail.contains(QStringLiteral("100000 × 100000")),
             qPrintable(refusedByOpen.detail));
    QVERIFY(SamePixels(f.editor->Picture(), before));

    f.prompter.clear();
    f.clickTool(f.editor->selectbtn);
    f.prompter.answer(bad);
    bool clicked = false;
    // Set up before the drag, since the menu opens on the drag's release and can hold that call
    // until it closes. The poll looks every 10 ms, up to 500 more times, so it waits about five
    // seconds at least.
    WhenMenuOpens([&](QMenu *menu) { clicked = ClickMenuPath(menu, {QStringLiteral("insertimageitem")}); });
    f.drag(QPoint(20, 20), QPoint(200, 150));
    QVERIFY(clicked);
    QCOMPARE(f.prompter.kinds(), (QStringList{QStringLiteral("open"), QStringLiteral("info")}));
    QCOMPARE(f.prompter.last().text, refusedByOpen.text);
    QCOMPARE(f.prompter.last().detail, refusedByOpen.detail);
    QVERIFY(SamePixels(f.editor->Picture(), before));
    QVERIFY(!f.editor->Modified());
    // Flushed before asking, as in the test that expects an undo step, so both put the question to
    // the history in the same state.
    f.editor->image->FlushBackups();
    QVERIFY(!f.editor->image->CanUndo());
}

namespace
{
// Pastes in one of the ways the editor offers; false when the way could not be taken.
bool Paste(EditorFixture &f, const QString &way)
{
    if (way == QLatin1String("ctrl+v")) {
        f.editor->activateWindow();
        if (!QTest::qWaitForWindowActive(f.editor.get()))
            return false;
        // The key goes to the picture itself here; ctrlVPastesOnceWhateverHasTheFocus covers the
        // other controls.
        f.surface()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(f.surface(), Qt::Key_V, Qt::ControlModifier);
        return true;
    }
    // With the text tool on, a right press on the picture brings up a context menu that holds this
    // item.
    if (way == QLatin1String("pasteitem")) {
        f.clickTool(f.editor->textbutton);
        f.press(QPoint(20, 20), Qt::RightButton);
        QMenu *menu = OpenMenu();
        // OpenMenu answers null when no menu appears in time, so the pointer is checked before the
        // path is clicked.
        const bool clicked = menu && ClickMenuPath(menu, {way});
        // Sent whether or not the item was found, so the right button is not left pressed.
        f.release(QPoint(20, 20), Qt::RightButton);
        return clicked;
    }
    // Any other way is taken as the object name of an item in the menu that opens after a
    // selection is dragged.
    f.clickTool(f.editor->selectbtn);
    bool clicked = false;
    WhenMenuOpens([&](QMenu *menu) { clicked = ClickMenuPath(menu, {way}); });
    f.drag(QPoint(20, 20), QPoint(200, 150));
    return clicked;
}

// Adds one row for each of the three ways, tagged for example "bomb.jpg, ctrl+v". The way is
// streamed first, so it has to be the table's first column; the callback then fills the remaining
// ones in their order.
void AddPasteWays(const QString &row, const std::function<void(QTestData &)> &columns)
{
    for (const char *way : {"ctrl+v", "pasteitem", "pasteimageintoselectionitem"}) {
        QTestData &data = QTest::newRow(qPrintable(row + QStringLiteral(", ") + QLatin1String(way)));
        data << QString::fromLatin1(way);
        columns(data);
    }
}
} // namespace

void TestEditImageFiles::pasteRefusesWhatOpenRefuses_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents");
    const QList<std::pair<QString, QByteArray>> bombs{{QStringLiteral("bomb.jpg"), ProgressiveJpegBomb()},
                                                      {QStringLiteral("bomb.png"), TruncatedPngBomb()},
                                                      {QStringLiteral("bomb.bmp"), TruncatedBmpBomb()},
                                                      {QStringLiteral("huge.png"), HugePng()}};
    // Four pictures in three ways make twelve rows.
    for (const auto &[name, contents] : bombs)
        AddPasteWays(name, [&](QTestData &data) { data << name << contents; });
}

// Another program's picture on the clipboard is read like a file: what Open refuses, Paste
// refuses in the same words, with the picture and its history as they were.
void TestEditImageFiles::pasteRefusesWhatOpenRefuses()
{
    QFETCH(QString, way);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    if (contents.isEmpty())
        QSKIP("Qt's writer makes no progressive JPEG here");
    TempTree tree;
    EditorFixture f(WhitePicture(300, 200));
    QImage before;
    OpenGoodThenBad(f, tree, fileName, contents, before);
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("info")});
    const ScriptedPrompter::Call refusedByOpen = f.prompter.last();

    f.prompter.clear();
    // Only the encoded data is set, not clipboardImage, so there is no decoded picture the paste
    // could fall back on.
    f.platform.clipboardPictureData = contents;
    QVERIFY(Paste(f, way));
    // Polled, so the message may also arrive a little after Paste has returned.
    QTRY_COMPARE(f.prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(f.prompter.last().text, QStringLiteral("Failed to load image"));
    QCOMPARE(f.prompter.last().text, refusedByOpen.text);
    QCOMPARE(f.prompter.last().detail, refusedByOpen.detail);
    QVERIFY(SamePixels(f.editor->Picture(), before));
    QVERIFY(!f.editor->Modified());
    f.editor->image->FlushBackups();
    QVERIFY(!f.editor->image->CanUndo());
}

void TestEditImageFiles::pasteDecodesTheClipboardsEncodedPicture_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("format");
    // Both formats are lossless, so the pasted picture can be compared pixel by pixel. Two formats
    // in three ways make six rows.
    for (const char *format : {"png", "bmp"})
        AddPasteWays(QLatin1String(format), [&](QTestData &data) { data << QString::fromLatin1(format); });
}

// The encoded picture is what is pasted, not a decoded form the clipboard may also hold.
void TestEditImageFiles::pasteDecodesTheClipboardsEncodedPicture()
{
    QFETCH(QString, way);
    QFETCH(QString, format);
    QImage offered(120, 90, QImage::Format_RGB32);
    offered.fill(Qt::green);
    // Same size as the offered picture but red, so the colour alone tells which of the two was
    // pasted.
    QImage decodedByQt(120, 90, QImage::Format_RGB32);
    decodedByQt.fill(Qt::red);
    EditorFixture f(WhitePicture(300, 200));
    f.platform.clipboardPictureData = Encoded(offered, qPrintable(format));
    f.platform.clipboardImage = decodedByQt;
    QVERIFY(Paste(f, way));
    QVERIFY2(f.prompter.kinds().isEmpty(), qPrintable(f.prompter.kinds().join(QLatin1Char(','))));
    // Pasting into the selection keeps the 300 x 200 picture around it, so a single pixel is
    // checked: (100, 80) lies well inside the dragged rectangle from (20, 20) to (200, 150). The
    // other ways replace the whole picture.
    if (way == QLatin1String("pasteimageintoselectionitem")) {
        QTRY_COMPARE(f.editor->Picture().pixelColor(100, 80), QColor(Qt::green));
    } else {
        QTRY_VERIFY(SamePixels(f.editor->Picture(), offered));
    }
    QVERIFY(f.editor->Modified());
    f.editor->image->FlushBackups();
    QVERIFY(f.editor->image->CanUndo());
}

void TestEditImageFiles::insertStartsInThePicturesFolder()
{
    TempTree tree;
    tree.mkdir(QStringLiteral("album"));
    // The picture sits in a subfolder of its own, so its folder cannot be mistaken for the top of
    // the temporary tree.
    const QString picture = WritePicture(tree, QStringLiteral("album/shown.png"), Qt::gray, "png");
    EditorFixture f(WhitePicture(300, 200));
    f.editor->LoadFile(picture);
    f.clickTool(f.editor->selectbtn);
    // The click's answer is not kept, because the "open" call checked below comes about only if
    // the item was reached.
    WhenMenuOpens([&](QMenu *menu) { ClickMenuPath(menu, {QStringLiteral("insertimageitem")}); });
    // Stays within the loaded picture, which is 64 x 48.
    f.drag(QPoint(10, 10), QPoint(40, 40));
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("open")});
    QCOMPARE(f.prompter.last().caption, QStringLiteral("Insert image"));
    QCOMPARE(f.prompter.last().detail, QFileInfo(picture).absolutePath());
    // Makes sure the match above is not a coincidence of the test running in that very folder.
    QVERIFY(f.prompter.last().detail != QDir::currentPath());
}

// Supplies main with a QApplication, which the widgets need. The moc include after it is required
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEditImageFiles)
#include "tst_editimage_files.moc"
