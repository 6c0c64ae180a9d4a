// "Edit image" from the results grid: the editor opens on the listed picture, and what the
// user draws and accepts is written back to the file.
#include "GridRows.h"
#include "RecordingPlatform.h"
#include "EditorGestures.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "help/TbwHelpDialog.h"
#include "help/Thelpdialog.h"
#include "imaging/editor/TEditImageForm.h"
#include "imaging/pixels/RewriteInPlace.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"
#include "itemdata/ItemDataStore.h"
#include "itemdata/Titemdataform.h"
#include "search/TFolderWatcher.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <memory>

// Tests put their own callable into the form's ExecModal, through which the form runs its dialogs,
// and play the user's part inside it. The callable runs within the trigger() that opens the
// dialog, so the checks after trigger() see the finished outcome: the file on disk, the prompts
// asked and the form's pen.
class TestEditImageOpener : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void drawAcceptAndTheFileIsSaved();
    void cancelLeavesTheFileAlone();
    void failedSaveShowsTheEditorAgain();
    void itemDataEditTakesThePictureBack();
    void helpButtonShowsTheEditorHelp();

private:
    void makeForm();
    bool select(const QString &name);
    // Surface point of a picture point in the editor's view.
    // The dialog as the editor, shown and exposed; null when it is not one or never shows.

    ScriptedPrompter prompter;
    RecordingPlatform platform;
    // Declared before the form, so it is destroyed after the form that was built on it.
    std::unique_ptr<TIniSettings> settings;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TempTree> tree;
    QString photo;
};

// Qt Test runs this before each test function. The settings folder is removed before TIniSettings
// is made, so a pen or option kept by one test cannot reach the next.
void TestEditImageOpener::init()
{
    QDir(SettingsFolder()).removeRecursively();
    prompter.clear();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
    tree = std::make_unique<TempTree>();
    // A real camera-sized JPEG would slow the sanitised build; a smaller one takes the same road.
    QImage img(1600, 1200, QImage::Format_RGB32);
    // The flat light grey is the yardstick for the pixel checks: an untouched spot must still read
    // about 230, and a stroke has to stand out from it.
    img.fill(QColor(230, 230, 230));
    photo = tree->file(QStringLiteral("holiday photo.jpg"));
    QVERIFY(img.save(photo, "jpg", 92));
}

void TestEditImageOpener::cleanup()
{
    // The form goes first, because its watcher is started on the folder that the tree object
    // stands for.
    form.reset();
    tree.reset();
}

void TestEditImageOpener::makeForm()
{
    form = std::make_unique<TForm1>(prompter, platform, *settings, QStringList{tree->path()});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The first search and the start of the folder watcher follow the showing of the window. Until
    // both are through, the grid may not yet hold the row a test wants to select.
    QTRY_VERIFY(form->search->notify1()->isStarted() && !form->searching);
    // Forgets what was asked while the window came up, so that later checks count the prompts of
    // the test itself.
    prompter.clear();
}

bool TestEditImageOpener::select(const QString &name)
{
    // The helper gives the row number, and row 0 is a valid hit; a negative number means that no
    // row has this name.
    return SelectRowNamed(*form->grid, name) >= 0;
}

void TestEditImageOpener::drawAcceptAndTheFileIsSaved()
{
    makeForm();
    // Set before the editor opens, because the editor starts with the form's pen; the checks
    // inside the dialog read the same 30 back.
    form->penwidth = 30;
    form->pencolor = 0xFF0000; // blue, as 0x00BBGGRR
    QVERIFY(select(QStringLiteral("holiday photo.jpg")));
    int shown = 0;
    form->ExecModal = [&](QDialog &dialog) -> int {
        ++shown;
        auto *editor = ShownEditor(dialog);
        if (!editor)
            return QDialog::Rejected;
        // The checks sit in a lambda of their own because a failing QCOMPARE or QVERIFY executes a
        // plain return, which would not compile in a callable that returns int. A failure leaves
        // this inner lambda and is recorded; the dialog is still played to its end.
        [&] {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Image - ") + photo);
            QCOMPARE(editor->Picture().size(), QSize(1600, 1200));
            QVERIFY(editor->drawbtn->isChecked());
            QVERIFY(editor->selectbtn->isVisible());
            QVERIFY(editor->helpbtn->isVisible());
            QVERIFY(editor->Colorcorrectionsbtn->isVisible());
            QCOMPARE(editor->penwidth(), 30);
            // The form's 0xFF0000 has FF in the blue byte and 00 in green and red, so the editor
            // must turn it into QColor(0, 0, 255).
            QCOMPARE(editor->pencolor(), QColor(0, 0, 255));
            const int screenHeight = editor->screen()->availableGeometry().height();
            // The editor takes the available height less a tenth, in whole numbers: 1080 gives
            // 1080 - 108 = 972.
            QCOMPARE(editor->height(), screenHeight - screenHeight / 10);
        }();
        editor->image->DoPaint(nullptr);
        DrawStroke(*editor, QPoint(400, 600), QPoint(1200, 600), 10);
        // Changed after the stroke is drawn, so it does not touch the picture; it shows whether
        // accepting carries the editor's last width back to the form.
        editor->penwidthse->setValue(12);
        QTest::mouseClick(editor->okbtn, Qt::LeftButton);
        return editor->result();
    };
    form->editimageitem->trigger();
    QCOMPARE(shown, 1);
    QVERIFY(prompter.calls.isEmpty());
    const QImage saved(photo);
    QCOMPARE(saved.size(), QSize(1600, 1200));
    // The middle of the stroke, which runs from x = 400 to x = 1200 at y = 600.
    const QColor stroke = saved.pixelColor(800, 600);
    // The grey background has 230 in blue as well, so the low red is what proves the stroke. The
    // bounds are loose because JPEG does not keep exact colours.
    QVERIFY2(stroke.blue() > 200 && stroke.red() < 120, qPrintable(stroke.name()));
    const QColor away = saved.pixelColor(800, 300);
    // 300 rows above the stroke the grey must have survived the new JPEG encoding, within 5 of
    // 230.
    QVERIFY2(qAbs(away.red() - 230) < 6 && qAbs(away.blue() - 230) < 6, qPrintable(away.name()));
    QCOMPARE(form->penwidth, 12);
    QCOMPARE(form->pencolor, 0xFF0000);
}

void TestEditImageOpener::cancelLeavesTheFileAlone()
{
    makeForm();
    // Bytes are compared rather than pixels, so that even saving the same picture again would be
    // noticed.
    const QByteArray before = TempTree::contents(photo);
    const int width = form->penwidth;
    QVERIFY(select(QStringLiteral("holiday photo.jpg")));
    form->ExecModal = [&](QDialog &dialog) -> int {
        auto *editor = qobject_cast<TEditImageForm *>(&dialog);
        if (!editor)
            return QDialog::Rejected;
        editor->show();
        DrawStroke(*editor, QPoint(400, 600), QPoint(800, 600), 1);
        editor->penwidthse->setValue(width + 5);
        // The answer has to be waiting before the click, because the question comes up while the
        // click is being handled.
        prompter.answer(DialogResult::Yes); // "Close dialog"
        QTest::mouseClick(editor->cancelbtn, Qt::LeftButton);
        return editor->result();
    };
    form->editimageitem->trigger();
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("twochoices")});
    QCOMPARE(TempTree::contents(photo), before);
    QCOMPARE(form->penwidth, width);
}

void TestEditImageOpener::failedSaveShowsTheEditorAgain()
{
    makeForm();
    form->penwidth = 30;
    form->pencolor = 0x0000FF; // red, as 0x00BBGGRR
    const QByteArray before = TempTree::contents(photo);
    QVERIFY(select(QStringLiteral("holiday photo.jpg")));
    int shown = 0;
    QImage drawn;
    form->ExecModal = [&](QDialog &dialog) -> int {
        auto *editor = ShownEditor(dialog);
        if (!editor)
            return QDialog::Rejected;
        // A failed save brings the same callable into play again, so the counter tells the two
        // showings apart: the first has a full disk, the second a working one. Without that change
        // the second OK would fail as well.
        if (++shown == 1) {
            // The disk has no room for anything more than there is.
            RewriteSystemCalls full = RewriteSystemCalls::System();
            // The two calls report failure in different ways, as posix_fallocate and pwrite do:
            // allocate returns the error number itself, while write returns -1 and leaves the
            // number in errno.
            full.allocate = [](int, off_t, off_t) { return ENOSPC; };
            full.write = [](int, const void *, size_t, off_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            };
            editor->image->SetRewriteSystemCalls(full);
            editor->image->DoPaint(nullptr);
            DrawStroke(*editor, QPoint(400, 600), QPoint(800, 600), 1);
            // Kept from the first showing, so that the second can prove the drawing came through
            // the failed save unchanged.
            drawn = editor->Picture();
        } else {
            // Shown again with the drawing in it; the disk has room now.
            [&] {
                QVERIFY(editor->Modified());
                QCOMPARE(editor->Picture(), drawn);
            }();
            editor->image->SetRewriteSystemCalls(RewriteSystemCalls::System());
        }
        QTest::mouseClick(editor->okbtn, Qt::LeftButton);
        return editor->result();
    };
    form->editimageitem->trigger();
    QCOMPARE(shown, 2);
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("plain")});
    QVERIFY2(prompter.last().text.startsWith(QStringLiteral("Could not save ") + photo),
             qPrintable(prompter.last().text));
    QVERIFY(TempTree::contents(photo) != before);
    // Halfway along the stroke from x = 400 to x = 800. Red is high in the grey too, so the low
    // green is what tells them apart.
    const QColor stroke = QImage(photo).pixelColor(600, 600);
    QVERIFY2(stroke.red() > 200 && stroke.green() < 120, qPrintable(stroke.name()));
}

void TestEditImageOpener::itemDataEditTakesThePictureBack()
{
    // The item's own picture, edited from the data dialog's Edit button and saved with the dialog.
    const QString itemImage = GetItemImageFileName(photo);
    // QImage::save does not create folders, so the one for the item's picture must be there first.
    QVERIFY(QDir().mkpath(QFileInfo(itemImage).absolutePath()));
    QImage item(400, 300, QImage::Format_RGB32);
    item.fill(Qt::white);
    QVERIFY(item.save(itemImage, "jpg", 95));
    makeForm();
    form->penwidth = 20;
    form->pencolor = 0x0000FF; // red, as 0x00BBGGRR
    QVERIFY(select(QStringLiteral("holiday photo.jpg")));
    QStringList shown;
    form->ExecModal = [&](QDialog &dialog) -> int {
        // Both dialogs arrive here. The click on the Edit button below opens the editor while the
        // data dialog is still being played, so this callable is entered a second time from within
        // itself.
        if (auto *data = qobject_cast<Titemdataform *>(&dialog)) {
            shown << QStringLiteral("data");
            data->show();
            if (!QTest::qWaitForWindowExposed(data))
                return QDialog::Rejected;
            // The picture is loaded when the dialog becomes active.
            for (int i = 0; i < 50 && data->image->Empty(); ++i)
                QTest::qWait(100);
            QTest::mouseClick(data->editbtn, Qt::LeftButton);
            // The centre of the 400 x 300 picture lies on the stroke. White has 255 in green and
            // the red pen almost none, so a value above 120 means the drawing did not come back to
            // the data dialog.
            if (data->image->Bitmap().pixelColor(200, 150).green() > 120)
                return QDialog::Rejected;
            prompter.answer(DialogResult::Yes); // "Image already exists. ..."
            QTest::mouseClick(data->savebtn, Qt::LeftButton);
            return data->result();
        }
        auto *editor = ShownEditor(dialog);
        if (!editor)
            return QDialog::Rejected;
        shown << QStringLiteral("editor");
        [&] {
            QCOMPARE(editor->windowTitle().startsWith(QStringLiteral("Edit")), true);
            QVERIFY(!editor->PromptToSaveChanges);
            QCOMPARE(editor->Picture().size(), QSize(400, 300));
            QVERIFY(editor->drawbtn->isChecked());
            QCOMPARE(editor->penwidth(), 20);
            QCOMPARE(editor->pencolor(), QColor(255, 0, 0));
        }();
        editor->image->DoPaint(nullptr);
        DrawStroke(*editor, QPoint(100, 150), QPoint(300, 150), 10);
        editor->penwidthse->setValue(9);
        QTest::mouseClick(editor->okbtn, Qt::LeftButton);
        return editor->result();
    };
    form->viewdataitem->trigger();
    QCOMPARE(shown, (QStringList{QStringLiteral("data"), QStringLiteral("editor")}));
    // A single question for the whole run: accepting in the editor asks nothing, and overwriting
    // is confirmed when the data dialog saves.
    QCOMPARE(prompter.kinds(), QStringList{QStringLiteral("yesno")});
    QCOMPARE(prompter.last().text,
             QStringLiteral("Image already exists. Are you sure you want to overwrite it?"));
    const QImage saved(itemImage);
    QCOMPARE(saved.size(), QSize(400, 300));
    const QColor stroke = saved.pixelColor(200, 150);
    QVERIFY2(stroke.red() > 200 && stroke.green() < 120, qPrintable(stroke.name()));
    const QColor away = saved.pixelColor(200, 40);
    QVERIFY2(away.green() > 230, qPrintable(away.name()));
    // The original file in the list is not touched by editing its item picture.
    QCOMPARE(QImage(photo).pixelColor(800, 600), QColor(230, 230, 230));
}

void TestEditImageOpener::helpButtonShowsTheEditorHelp()
{
    makeForm();
    QVERIFY(select(QStringLiteral("holiday photo.jpg")));
    // Filled in while the editor is open and checked after trigger(), because the help dialog is
    // found as a child of the editor and may be gone with it.
    QString title, file;
    QSize size;
    bool shownWithContent = false;
    form->ExecModal = [&](QDialog &dialog) -> int {
        auto *editor = ShownEditor(dialog);
        if (!editor)
            return QDialog::Rejected;
        QTest::mouseClick(editor->helpbtn, Qt::LeftButton);
        if (auto *help = editor->findChild<TbwHelpDialog *>()) {
            // The page may still be loading when the click returns, so this waits until the help
            // is both visible and filled.
            shownWithContent = QTest::qWaitFor([help] { return help->Visible() && !help->IsEmpty(); });
            if (help->Window()) {
                title = help->Window()->windowTitle();
                size = help->Window()->size();
            }
            file = help->HTMLFileName;
        }
        QTest::mouseClick(editor->cancelbtn, Qt::LeftButton);
        return editor->result();
    };
    form->editimageitem->trigger();
    QVERIFY(shownWithContent);
    QCOMPARE(title, QStringLiteral("Image Editor Help"));
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("ImageEditorHelp.html"));
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(size, QSize(800, 900));
    // Nothing was drawn, so Cancel has to close the editor without the question it asks about a
    // changed picture.
    QVERIFY2(prompter.calls.isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('|'))));
}

// Supplies main(), so these tests build into a program of their own. The moc file is included
// below because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestEditImageOpener)
#include "tst_editimage_opener.moc"
