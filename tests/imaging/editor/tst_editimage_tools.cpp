// The editor's tool group, its mouse tools, context menus and keys, driven by real events.
#include "EditorFixture.h"

#include "TempTree.h"
#include "imaging/editor/EditorIcons.h"
#include "imaging/editor/TPenColorBox.h"
#include "imaging/editor/Ttextcomposeform.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

// Qt Test runs the private slots below as separate tests. All but one build an EditorFixture on
// the stack, so no editor state passes from one test to the next. A test sends clicks, drags and
// keys to the editor and then reads the result back from the picture, the tool buttons, the undo
// lists, the status panels or the recorded prompts. Where a menu opens inside a drag's release,
// its handler must be set before the drag starts.
class TestEditImageTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A slot whose name ends in _data fills a table, and the slot of the same name runs once per
    // row of it.
    void toolStates_data();
    void toolStates();
    void anotherToolRaisesTheFirst();
    void selectButtonFollowsAllowSelecting();
    void startInDrawingMode();
    void penStrokeChangesPixelsAndOneUndoRestores();
    void strokesUndoAndRedoExactly();
    void strokesAroundAWholePictureCommand();
    void aStrokeOverMuchOfThePictureKeepsAWholeStep();
    void arrowChangesPixelsAndOneUndoRestores();
    void shortArrowDrawsNothing();
    void highlightOnRelease();
    void cropFromTheSelectionMenu();
    void clearWithWhiteFromTheSelectionMenu();
    void contextMenuNotWithActiveSelection();
    void rightClickClearsSelectionThenMenuOpens();
    void escapeActsOnReleaseOnly();
    void helpWithoutAViewerSaysItIsNotAvailable();
    void commandHandlerReceivesTheCommand();
    void zoomKeysAndButtons();
    void copyKey();
    void coordinatesInStatusBar();
    void undoRedoMenuState();
    void iconsAreDrawnWithTheirMargin();
    void insertImageIntoTheSelection();
    void insertImageThatCannotBeRead_data();
    void insertImageThatCannotBeRead();
    void pasteImageIntoTheSelection();
    void customPenColour_data();
    void customPenColour();
    void everyToolIsChosenFromTheKeyboard();
    void penColourIsReadByNameAndColour();
};

// The first column is an object name that toolStates() looks up. The next three give the state
// while the tool is down, the last whether selecting is allowed once it is up again. That is false
// in all five rows: selecting depends on a tool being down.
void TestEditImageTools::toolStates_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("drawing");
    QTest::addColumn<bool>("arrow");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("selectionWhenRaised");
    QTest::newRow("pen") << "drawbtn" << true << false << false << false;
    QTest::newRow("arrow") << "arrowbtn" << false << true << false << false;
    QTest::newRow("select") << "selectbtn" << false << false << true << false;
    QTest::newRow("text") << "textbutton" << false << false << true << false;
    QTest::newRow("highlight") << "highlightbtn" << false << false << true << false;
}

void TestEditImageTools::toolStates()
{
    QFETCH(QString, button);
    QFETCH(bool, drawing);
    QFETCH(bool, arrow);
    QFETCH(bool, selection);
    QFETCH(bool, selectionWhenRaised);
    EditorFixture f;
    // findChild goes by objectName and returns null on a mismatch, so the pointer is checked
    // before it is used.
    auto *b = f.editor->findChild<QToolButton *>(button);
    QVERIFY(b && b->isVisible());
    // Set before the tool is chosen, so that the pen and arrow rows have a selection to lose.
    f.editor->image->SetSelection(QRect(10, 10, 50, 50));

    f.clickTool(b);
    QVERIFY(b->isChecked());
    QCOMPARE(f.editor->allowdrawing, drawing);
    QCOMPARE(f.editor->DrawingArrow, arrow);
    QCOMPARE(f.editor->image->AllowSelection(), selection);
    // The drawing tools take the selection away.
    if (drawing || arrow)
        QVERIFY(!f.editor->image->SelectionActive());
    // Exactly one of the five buttons may be down, so the loop also checks the four that were not
    // clicked.
    for (QToolButton *other : {f.editor->drawbtn, f.editor->arrowbtn, f.editor->selectbtn,
                               f.editor->textbutton, f.editor->highlightbtn})
        QCOMPARE(other->isChecked(), other == b);

    // A second click on the same tool must raise it, so the group has to allow a state with no
    // button down. The mode flags have to fall with the button.
    f.clickTool(b); // all up again
    QVERIFY(!b->isChecked());
    QVERIFY(!f.editor->allowdrawing);
    QVERIFY(!f.editor->DrawingArrow);
    QCOMPARE(f.editor->image->AllowSelection(), selectionWhenRaised);
    QVERIFY(f.editor->image->AllowDragging());
}

// Goes straight from pen to select to arrow without raising a tool in between. The flags of the
// tool being left must be cleared by the choice of the next one, or two mouse modes would be
// active together.
void TestEditImageTools::anotherToolRaisesTheFirst()
{
    EditorFixture f;
    f.clickTool(f.editor->drawbtn);
    f.clickTool(f.editor->selectbtn);
    QVERIFY(!f.editor->drawbtn->isChecked());
    QVERIFY(f.editor->selectbtn->isChecked());
    QVERIFY(!f.editor->allowdrawing);
    QVERIFY(f.editor->image->AllowSelection());
    f.clickTool(f.editor->arrowbtn);
    QVERIFY(!f.editor->selectbtn->isChecked());
    QVERIFY(f.editor->DrawingArrow);
    QVERIFY(!f.editor->image->AllowSelection());
}

// Builds the form directly instead of through the fixture, so the values read here are the form's
// own defaults. The prompter and platform are declared first and are therefore destroyed after the
// editor that was given them.
void TestEditImageTools::selectButtonFollowsAllowSelecting()
{
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    TEditImageForm editor(prompter, platform);
    editor.LoadPicture(WhitePicture(50, 50));
    // A child of a window that is not shown reports isVisible() as false whatever its own setting.
    // The window has to be up before the checks for hidden buttons mean anything.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(!editor.selectbtn->isVisible());
    QVERIFY(!editor.image->AllowSelection());
    // Hidden controls: the four optional buttons stay hidden until asked for.
    for (QWidget *w :
         {static_cast<QWidget *>(editor.helpbtn), static_cast<QWidget *>(editor.Openbtn),
          static_cast<QWidget *>(editor.Colorcorrectionsbtn), static_cast<QWidget *>(editor.newimagebtn)})
        QVERIFY(!w->isVisible());
    QCOMPARE(editor.pencolor(), QColor(255, 0, 0));
    QCOMPARE(editor.penwidth(), 8);
    QCOMPARE(editor.okbtn->text(), QStringLiteral("&Accept"));
    QCOMPARE(editor.cancelbtn->text(), QStringLiteral("&Cancel"));
    QCOMPARE(editor.image->MaxUndoImages(), 20);
}

// Turning the mode on from code must leave the same state as a click on the pen: button down,
// drawing on, selecting off.
void TestEditImageTools::startInDrawingMode()
{
    EditorFixture f;
    f.editor->setStartInDrawingMode(true);
    QVERIFY(f.editor->drawbtn->isChecked());
    QVERIFY(f.editor->allowdrawing);
    QVERIFY(!f.editor->image->AllowSelection());
}

void TestEditImageTools::penStrokeChangesPixelsAndOneUndoRestores()
{
    EditorFixture f;
    const QImage before = f.editor->Picture();
    f.editor->setPenwidth(10);
    f.clickTool(f.editor->drawbtn);
    f.drag(QPoint(100, 100), QPoint(300, 100));
    const QImage after = f.editor->Picture();
    QVERIFY(f.editor->Modified());
    // Along the stroke the white turns towards red; away from it nothing changed.
    const QColor mid = after.pixelColor(200, 100);
    // White and the default pen (255, 0, 0) both have full red, so red stays at 255 under any mix
    // of the two. Only green and blue can show the stroke.
    QCOMPARE(mid.red(), 255);
    // The limit is 200 and not 0 because the stroke need not cover the white completely.
    QVERIFY2(mid.green() < 200 && mid.blue() < 200, qPrintable(mid.name()));
    // With a pen 10 wide along y = 100, a point 50 pixels below the line is well clear of it. The
    // next check looks 50 pixels to the left of where the stroke starts.
    QCOMPARE(after.pixelColor(200, 150), QColor(Qt::white));
    QCOMPARE(after.pixelColor(50, 100), QColor(Qt::white));
    QVERIFY(f.editor->image->AllowDragging()); // back on after the release

    // The drag is one press, some moves and one release, and a single Ctrl+Z must take all of it
    // back.
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(SamePixels(f.editor->Picture(), before));
}

// A picture in which every pixel differs from its neighbours, so a patch put back one pixel
// off or in the wrong layout shows.
static QImage NoisePicture(int w, int h)
{
    // Three bytes a pixel and no alpha, so a 400 x 300 picture has 1200 bytes in a row, and 900
    // once it is turned.
    QImage img(w, h, QImage::Format_BGR888);
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, rng.generate() | 0xff000000u);
    return img;
}

// Short strokes in random colours and widths, with the picture after each.
static QList<QImage> DrawRandomStrokes(EditorFixture &f, int count, QRandomGenerator &rng)
{
    // Entry i is the picture after stroke i, counted from 0. The callers compare undo and redo
    // against these entries.
    QList<QImage> after;
    for (int i = 0; i < count; ++i) {
        // bounded(20) gives 0 to 19, so the width runs from 1 to 20 and is never 0.
        f.editor->setPenwidth(1 + rng.bounded(20));
        f.editor->setPencolor(QColor::fromRgb(rng.generate() | 0xff000000u));
        // Read anew for each stroke and not assumed, because one caller draws again after the
        // picture has been turned from 400 x 300 to 300 x 400.
        const QSize size = f.editor->Picture().size();
        // Starts at least 20 pixels inside the edge: for a width of 400, x is 20 + (0 to 359), so
        // 20 to 379. A picture 40 pixels or less across would leave bounded() no range.
        const QPoint from(20 + rng.bounded(size.width() - 40), 20 + rng.bounded(size.height() - 40));
        // The offset runs from -40 to 39, so a stroke that starts at x = 20 can end at -20.
        // Strokes that leave the picture are therefore part of what undo has to handle.
        const QPoint to = from + QPoint(rng.bounded(-40, 40), rng.bounded(-40, 40));
        f.drag(from, to, 4);
        // copy() makes a deep copy, so the recorded state cannot change when the next stroke is
        // drawn.
        after << f.editor->Picture().copy();
    }
    return after;
}

// Draws 20 strokes, undoes them all and redoes them all, comparing the whole picture after each
// key. The strokes overlap at random, so a step restored in the wrong order or place leaves pixels
// that differ.
void TestEditImageTools::strokesUndoAndRedoExactly()
{
    EditorFixture f(NoisePicture(400, 300));
    // The default limit is 20, exactly the number of strokes drawn here. Raising it keeps the
    // limit itself out of this test.
    f.editor->image->SetMaxUndoImages(30);
    const QImage original = f.editor->Picture().copy();
    f.clickTool(f.editor->drawbtn);
    QRandomGenerator rng(36);
    const QList<QImage> after = DrawRandomStrokes(f, 20, rng);
    QCOMPARE(f.editor->image->UndoRedoLists().UndoCount(), 20);
    // Each step holds what its stroke covered, not a copy of the picture.
    QVERIFY2(f.editor->image->UndoRedoLists().Bytes() < original.sizeInBytes(),
             qPrintable(QString::number(f.editor->image->UndoRedoLists().Bytes())));

    // i is the stroke being undone. Undoing stroke 19 must give after[18], and undoing stroke 0
    // has no entry before it, so the original picture is expected.
    for (int i = 19; i >= 0; --i) {
        QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(SamePixels(f.editor->Picture(), i ? after[i - 1] : original),
                 qPrintable(QString::number(i)));
    }
    QVERIFY(!f.editor->image->CanUndo());
    // Redo runs forward through the same list: the first Ctrl+Shift+Z must give after[0], the last
    // after[19].
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(SamePixels(f.editor->Picture(), after[i]), qPrintable(QString::number(i)));
    }
    QVERIFY(!f.editor->image->CanRedo());
}

// Puts a command that changes the picture's size between two groups of strokes, so undo and redo
// have to cross from one size to the other in both directions.
void TestEditImageTools::strokesAroundAWholePictureCommand()
{
    EditorFixture f(NoisePicture(400, 300));
    f.editor->image->SetMaxUndoImages(30);
    // states[n] is the picture with n steps applied, starting with the untouched one at 0. After
    // the test has drawn, 1 to 3 are strokes, 4 is the turn and 5 to 7 are strokes again.
    QList<QImage> states{f.editor->Picture().copy()};
    f.clickTool(f.editor->drawbtn);
    QRandomGenerator rng(4);
    states << DrawRandomStrokes(f, 3, rng);
    f.clickTool(f.editor->drawbtn); // a right press would draw with the pen
    // Turning the picture changes its size: the strokes before it were made on another layout.
    f.press(QPoint(80, 60), Qt::RightButton);
    // The menu is already open after the press alone. The release is sent once the command has
    // been picked, so that no button is still held when the next strokes begin.
    QMenu *menu = OpenMenu();
    QVERIFY(menu);
    QVERIFY(ClickMenuPath(menu, {QStringLiteral("T2"), QStringLiteral("imagerotateleftitem")}));
    f.release(QPoint(80, 60), Qt::RightButton);
    // Waits for the turned size before the picture is recorded. Otherwise states[4] could still
    // hold the picture from before the turn.
    QTRY_COMPARE(f.editor->Picture().size(), QSize(300, 400));
    states << f.editor->Picture().copy();
    f.clickTool(f.editor->drawbtn);
    states << DrawRandomStrokes(f, 3, rng);
    // Eight states are joined by seven steps: three strokes, the turn and three strokes.
    const int steps = int(states.size()) - 1;
    // Steps can reach the list late because snapshots are encoded in the background, so the count
    // is waited for before the first undo.
    QTRY_COMPARE(f.editor->image->UndoRedoLists().UndoCount(), steps);

    // The first undo must give states[6]. At i = 3 the turn itself is undone and the size goes
    // back to 400 x 300, which the three strokes before it rely on.
    for (int i = steps - 1; i >= 0; --i) {
        QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY2(SamePixels(f.editor->Picture(), states[i]), qPrintable(QString::number(i)));
    }
    for (int i = 1; i <= steps; ++i) {
        QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY2(SamePixels(f.editor->Picture(), states[i]), qPrintable(QString::number(i)));
    }
}

// The opposite case to the short strokes: the diagonal spans 1100 x 800 of the 1200 x 900 pixels,
// about 81 percent, and the step is then expected to hold the whole picture instead of a patch.
void TestEditImageTools::aStrokeOverMuchOfThePictureKeepsAWholeStep()
{
    EditorFixture f(NoisePicture(1200, 900));
    const QImage before = f.editor->Picture().copy();
    f.clickTool(f.editor->drawbtn);
    f.editor->setPenwidth(20);
    f.drag(QPoint(50, 50), QPoint(1150, 850));
    const QImage after = f.editor->Picture().copy();
    // Comes before Bytes() is read, so that a step still being encoded in the background is
    // counted too.
    f.editor->image->FlushBackups();
    // The encoded picture and the picture itself, not a patch smaller than the picture.
    QVERIFY2(f.editor->image->UndoRedoLists().Bytes() > before.sizeInBytes(),
             qPrintable(QString::number(f.editor->image->UndoRedoLists().Bytes())));
    // Both directions are checked, since a step of this kind must bring back the picture before
    // the stroke as well as the one after it.
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(SamePixels(f.editor->Picture(), before));
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(SamePixels(f.editor->Picture(), after));
}

void TestEditImageTools::arrowChangesPixelsAndOneUndoRestores()
{
    EditorFixture f;
    const QImage before = f.editor->Picture();
    f.editor->setPenwidth(6);
    f.editor->setPencolor(QColor(0, 0, 255));
    f.clickTool(f.editor->arrowbtn);
    f.drag(QPoint(50, 150), QPoint(300, 150));
    const QImage after = f.editor->Picture();
    QVERIFY(f.editor->Modified());
    // Shaft, head near the tip, and nothing above the arrow.
    QCOMPARE(after.pixelColor(150, 150), QColor(0, 0, 255));
    QCOMPARE(after.pixelColor(295, 150), QColor(0, 0, 255));
    // A shaft 6 wide around y = 150 reaches about 3 pixels to either side, so y = 156 lies outside
    // it. Blue at this point, 15 pixels behind the tip, can only come from the head.
    QCOMPARE(after.pixelColor(285, 150 + 6), QColor(0, 0, 255)); // the head is wider than the shaft
    // The same distance from the axis, halfway along the shaft, must stay white. Together with the
    // check above this tells a head from a line that is merely too thick.
    QCOMPARE(after.pixelColor(150, 150 + 6), QColor(Qt::white));
    QCOMPARE(after.pixelColor(150, 120), QColor(Qt::white));
    // The drag ends at x = 300, so the arrow must not run on to a point 20 pixels past its tip.
    QCOMPARE(after.pixelColor(320, 150), QColor(Qt::white));

    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(SamePixels(f.editor->Picture(), before));
}

void TestEditImageTools::shortArrowDrawsNothing()
{
    EditorFixture f;
    const QImage before = f.editor->Picture();
    f.editor->setPenwidth(10);
    f.clickTool(f.editor->arrowbtn);
    // Ten pixels long with a pen 10 wide is too short for an arrow, and the picture must come out
    // unchanged.
    f.drag(QPoint(100, 100), QPoint(110, 100), 2);
    QVERIFY(SamePixels(f.editor->Picture(), before));
}

// The highlighter uses the selection to mark its area. Letting go of the button colours the area
// and clears the selection, with no menu in between.
void TestEditImageTools::highlightOnRelease()
{
    EditorFixture f;
    f.clickTool(f.editor->highlightbtn);
    f.drag(QPoint(100, 100), QPoint(200, 150));
    QVERIFY(!f.editor->image->SelectionActive());
    QVERIFY(f.editor->Modified());
    const QColor inside = f.editor->Picture().pixelColor(150, 120);
    // Yellow over white keeps red and green full and lowers blue, so blue is the channel that
    // shows the highlight.
    QCOMPARE(inside.red(), 255);
    QCOMPARE(inside.green(), 255);
    QVERIFY(inside.blue() < 100);
    QCOMPARE(f.editor->Picture().pixelColor(250, 120), QColor(Qt::white));
}

void TestEditImageTools::cropFromTheSelectionMenu()
{
    EditorFixture f;
    f.clickTool(f.editor->selectbtn);
    QMenu *shown = nullptr;
    QRect sel;
    bool clicked = false;
    // Set up before the drag because the menu opens during the drag's release. The selection is
    // read while the menu is open, since cropping clears it.
    WhenMenuOpens([&](QMenu *menu) {
        shown = menu;
        sel = f.editor->image->GetSelection();
        clicked = ClickMenuPath(menu, {QStringLiteral("cropitem")});
    });
    f.drag(QPoint(50, 40), QPoint(250, 200)); // the menu opens on the release
    QCOMPARE(shown, f.editor->selectpopup);
    QVERIFY(clicked);
    QVERIFY(!f.editor->image->SelectionActive());
    // The size is right - left, not QRect::width(), which is one more. A selection from x = 50 to
    // x = 250 gives a picture 200 wide, where width() would say 201.
    QCOMPARE(f.editor->Picture().size(), QSize(sel.right() - sel.left(), sel.bottom() - sel.top()));
    QVERIFY(f.editor->Modified());
    QCOMPARE(f.editor->PanelText(0),
             QStringLiteral(" %1 x %2 px").arg(sel.right() - sel.left()).arg(sel.bottom() - sel.top()));
    // The crop is one undo step, and undoing it must bring back the size as well as the pixels.
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.editor->Picture().size(), QSize(400, 300));
}

void TestEditImageTools::clearWithWhiteFromTheSelectionMenu()
{
    // Starts from black because clearing with white would not show on the fixture's white picture.
    QImage black(400, 300, QImage::Format_BGR888);
    black.fill(Qt::black);
    EditorFixture f(black);
    f.clickTool(f.editor->selectbtn);
    bool clicked = false;
    WhenMenuOpens([&](QMenu *menu) {
        clicked =
            ClickMenuPath(menu, {QStringLiteral("clearmenuitem"), QStringLiteral("clearwithwhiteitem")});
    });
    f.drag(QPoint(100, 100), QPoint(200, 160));
    QVERIFY(clicked);
    QVERIFY(!f.editor->image->SelectionActive());
    const QImage after = f.editor->Picture();
    QCOMPARE(after.pixelColor(150, 130), QColor(Qt::white));
    // This point is 10 pixels left of the selected box and the next one 10 pixels below it. Both
    // must stay black, so the clearing is confined to the selection.
    QCOMPARE(after.pixelColor(90, 130), QColor(Qt::black));
    QCOMPARE(after.pixelColor(150, 170), QColor(Qt::black));
}

// Sends the same keyboard request twice, with and without a selection. The menu opening the second
// time shows that the selection was what held it back the first time.
void TestEditImageTools::contextMenuNotWithActiveSelection()
{
    EditorFixture f;
    f.clickTool(f.editor->textbutton);
    f.editor->image->SetSelection(QRect(QPoint(20, 20), QPoint(120, 90)));
    QVERIFY(f.editor->image->SelectionActive());
    const QPoint pos(40, 40);
    QContextMenuEvent byKeyboard(QContextMenuEvent::Keyboard, pos, f.surface()->mapToGlobal(pos));
    QApplication::sendEvent(f.surface(), &byKeyboard);
    // Gives a menu that opens late the time to appear. Without the wait, the check that it is
    // hidden could pass too early.
    QTest::qWait(50);
    QVERIFY(!f.editor->imagepopup->isVisible());
    QVERIFY(f.editor->image->SelectionActive());

    f.editor->image->ClearSelection();
    QApplication::sendEvent(f.surface(), &byKeyboard);
    QMenu *menu = OpenMenu();
    QCOMPARE(menu, f.editor->imagepopup);
    menu->close();
}

// Unlike a keyboard request, a right press on an active selection clears it and opens the
// picture's menu in the same step.
void TestEditImageTools::rightClickClearsSelectionThenMenuOpens()
{
    EditorFixture f;
    f.clickTool(f.editor->textbutton);
    f.editor->image->SetSelection(QRect(QPoint(20, 20), QPoint(120, 90)));
    f.press(QPoint(60, 60), Qt::RightButton);
    QVERIFY(!f.editor->image->SelectionActive());
    QMenu *menu = OpenMenu();
    QCOMPARE(menu, f.editor->imagepopup);
    // Without a picture on the clipboard there is nothing to paste.
    QVERIFY(!f.editor->pasteitem->isEnabled());
    QVERIFY(f.editor->helpitem->isVisible());
    menu->close();
    f.release(QPoint(60, 60), Qt::RightButton);
}

void TestEditImageTools::escapeActsOnReleaseOnly()
{
    EditorFixture f;
    f.clickTool(f.editor->selectbtn);
    f.editor->image->SetSelection(QRect(QPoint(20, 20), QPoint(120, 90)));
    // Press and release are sent apart to show that the press alone does nothing. The first
    // release clears the selection and leaves the window open, and the next full key stroke closes
    // it.
    QTest::keyPress(f.editor.get(), Qt::Key_Escape);
    QVERIFY(f.editor->image->SelectionActive());
    QVERIFY(f.editor->isVisible());
    QTest::keyRelease(f.editor.get(), Qt::Key_Escape);
    QVERIFY(!f.editor->image->SelectionActive());
    QVERIFY(f.editor->isVisible());
    // Without a selection Escape is the Cancel button; nothing changed, so nothing is asked.
    QTest::keyClick(f.editor.get(), Qt::Key_Escape);
    QVERIFY(!f.editor->isVisible());
    QCOMPARE(f.editor->result(), int(QDialog::Rejected));
    QVERIFY(f.prompter.calls.isEmpty());
}

// An editor whose opener shows no help says so instead of doing nothing.
void TestEditImageTools::helpWithoutAViewerSaysItIsNotAvailable()
{
    EditorFixture f;
    const QImage before = f.editor->Picture();
    QTest::mouseClick(f.editor->helpbtn, Qt::LeftButton);
    // The one recorded text must be this message. It is waited for because it need not be there as
    // soon as the click returns.
    QTRY_COMPARE(f.prompter.texts(),
                 QStringList{QStringLiteral("This command is not available in this version.")});
    QVERIFY(SamePixels(f.editor->Picture(), before));
    QVERIFY(!f.editor->Modified());
}

void TestEditImageTools::commandHandlerReceivesTheCommand()
{
    EditorFixture f;
    QList<std::pair<EditorCommand, bool>> seen;
    // Records the command and whether it came from a selection, then returns true. The empty
    // prompter further down shows that no message follows a command the handler has taken.
    f.editor->CommandHandler = [&](TEditImageForm &, EditorCommand c, bool onSelection) {
        seen.append({c, onSelection});
        return true;
    };
    f.clickTool(f.editor->selectbtn);
    bool clicked = false;
    WhenMenuOpens([&](QMenu *menu) {
        clicked = ClickMenuPath(menu, {QStringLiteral("T1"), QStringLiteral("negativeitem")});
    });
    f.drag(QPoint(50, 40), QPoint(250, 200));
    QVERIFY(clicked);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().first, EditorCommand::Negative);
    QVERIFY(seen.first().second);
    QTRY_VERIFY(!f.editor->image->SelectionActive());
    QVERIFY(f.prompter.calls.isEmpty());

    // The colour-corrections button, once shown, goes the same way for the whole picture.
    f.editor->setShowColorCorrectionsButton(true);
    // Chosen from the toolbar and not from the selection's menu, so the handler must get false as
    // its second argument.
    f.clickTool(f.editor->Colorcorrectionsbtn);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last().first, EditorCommand::ColorCorrections);
    QVERIFY(!seen.last().second);
}

void TestEditImageTools::zoomKeysAndButtons()
{
    EditorFixture f(WhitePicture(2000, 1000));
    const QString fitted = f.editor->PanelText(1);
    QVERIFY2(fitted.startsWith(QStringLiteral(" Zoom: ")) && fitted.endsWith(QStringLiteral(" %")),
             qPrintable(fitted));
    const double before = f.editor->image->ZoomPercent();
    // arg() formats the double here, so a zoom of 37.5 would have to read " Zoom: 37.5 %". The
    // text must follow the image's real zoom and not a rounded copy.
    QCOMPARE(fitted, QStringLiteral(" Zoom: %1 %").arg(before));
    QTest::keyClick(f.editor.get(), '+');
    const double zoomedIn = f.editor->image->ZoomPercent();
    QVERIFY(zoomedIn > before);
    QCOMPARE(f.editor->PanelText(1), QStringLiteral(" Zoom: %1 %").arg(zoomedIn));
    QTest::keyClick(f.editor.get(), '-');
    // Asks for less than the enlarged value, not for the starting one, because the fitted zoom
    // need not be one that the steps land on.
    QVERIFY(f.editor->image->ZoomPercent() < zoomedIn);
    QTest::mouseClick(f.editor->zoominbtn, Qt::LeftButton);
    QVERIFY(f.editor->image->ZoomPercent() > before);
    // The first panel gives the picture's own size, which zooming must leave alone.
    QCOMPARE(f.editor->PanelText(0), QStringLiteral(" 2000 x 1000 px"));
}

void TestEditImageTools::copyKey()
{
    EditorFixture f;
    // Nothing is selected, so the whole 400 x 300 picture is copied. It goes to the fixture's
    // platform object, where the test can read it.
    QTest::keyClick(f.editor.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(f.platform.kinds(), QStringList{QStringLiteral("copyimage")});
    QCOMPARE(f.platform.clipboardImage.size(), QSize(400, 300));
}

void TestEditImageTools::coordinatesInStatusBar()
{
    EditorFixture f;
    f.move(QPoint(123, 45));
    // The blanks at the end belong to the text and are compared too.
    QCOMPARE(f.editor->PanelText(2), QStringLiteral("(x: 123, y: 45)     "));
}

void TestEditImageTools::undoRedoMenuState()
{
    EditorFixture f;
    f.clickTool(f.editor->drawbtn);
    f.drag(QPoint(100, 100), QPoint(150, 100));
    // The pen has to be up before the right press, or the press would draw instead of opening the
    // menu.
    f.clickTool(f.editor->drawbtn);
    QTRY_VERIFY(f.editor->image->CanUndo()); // the snapshot is encoded in the background
    f.press(QPoint(60, 60), Qt::RightButton);
    QMenu *menu = OpenMenu();
    QVERIFY(menu);
    QVERIFY(f.editor->undoitem->isEnabled());
    QVERIFY(!f.editor->redoitem->isEnabled());
    QVERIFY(ClickMenuPath(menu, {QStringLiteral("undoitem")}));
    QTRY_VERIFY(SamePixels(f.editor->Picture(), WhitePicture(400, 300)));
    f.release(QPoint(60, 60), Qt::RightButton);
}

void TestEditImageTools::iconsAreDrawnWithTheirMargin()
{
    EditorFixture f;
    // 33 less 25 leaves 8 pixels, which is 4 on either side of the glyph.
    QCOMPARE(EditorGlyphSize(33), 25);
    for (QToolButton *b : {f.editor->zoominbtn, f.editor->zoomoutbtn, f.editor->drawbtn, f.editor->arrowbtn,
                           f.editor->selectbtn, f.editor->highlightbtn, f.editor->Colorcorrectionsbtn,
                           f.editor->newimagebtn, f.editor->undobtn}) {
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        QCOMPARE(b->iconSize(), QSize(25, 25));
        QVERIFY(b->text().isEmpty());
        // A button with an icon and no text gives a screen reader nothing to say, so it needs an
        // accessible name.
        QVERIFY(!b->accessibleName().isEmpty());
        // Drawn from the vector source: sharp at twice the scale too.
        const QPixmap pm = b->icon().pixmap(QSize(25, 25), 2.0);
        // 25 at a scale of 2.0 is 50 device pixels. QIcon does not enlarge a plain pixmap, so an
        // icon held as one 25-pixel image would come back smaller than this.
        QCOMPARE(pm.size(), QSize(50, 50));
    }
    // Left out of the loop above because this tool shows a letter and not an icon.
    QCOMPARE(f.editor->textbutton->text(), QStringLiteral("T"));
}

void TestEditImageTools::insertImageIntoTheSelection()
{
    TempTree tree;
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString file = tree.file(QStringLiteral("wide.png"));
    QVERIFY(wide.save(file, "png"));
    EditorFixture f;
    f.clickTool(f.editor->selectbtn);
    // Queued before the drag, because the file prompt comes up while the menu item is being
    // clicked.
    f.prompter.answer(file);
    bool clicked = false;
    WhenMenuOpens([&](QMenu *menu) { clicked = ClickMenuPath(menu, {QStringLiteral("insertimageitem")}); });
    f.drag(QPoint(100, 100), QPoint(200, 200)); // a square box
    QVERIFY(clicked);
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("open")});
    QCOMPARE(f.prompter.last().caption, QStringLiteral("Insert image"));
    const QImage after = f.editor->Picture();
    // Fills the width and is centred from top to bottom: 100 x 50 at (100, 125).
    QCOMPARE(after.pixelColor(150, 150), QColor(Qt::blue));
    // y = 115 is inside the box but above the picture, which starts at 100 + (100 - 50) / 2 = 125.
    // The next check, at 185, lies below its end at 175. White in both places shows that the
    // picture kept its proportions and was not stretched over the box.
    QCOMPARE(after.pixelColor(150, 115), QColor(Qt::white));
    QCOMPARE(after.pixelColor(150, 185), QColor(Qt::white));
    QVERIFY(f.editor->Modified());
    QVERIFY(!f.editor->image->SelectionActive());
}

void TestEditImageTools::insertImageThatCannotBeRead_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QStringList>("messages");
    // A missing file gives two messages, in this order. A file that exists but holds no picture
    // gives the second one alone.
    QTest::newRow("missing") << false
                             << QStringList{QStringLiteral("File not found"),
                                            QStringLiteral("Failed to load image")};
    QTest::newRow("not a picture") << true << QStringList{QStringLiteral("Failed to load image")};
}

void TestEditImageTools::insertImageThatCannotBeRead()
{
    QFETCH(bool, exists);
    QFETCH(QStringList, messages);
    TempTree tree;
    // The existing file has a picture's name but plain text inside, so the failure comes from
    // reading the content and not from the extension.
    const QString file =
        exists ? tree.write(QStringLiteral("text.png"), "hello") : tree.file(QStringLiteral("gone.png"));
    EditorFixture f;
    f.clickTool(f.editor->selectbtn);
    f.prompter.answer(file);
    WhenMenuOpens([&](QMenu *menu) { ClickMenuPath(menu, {QStringLiteral("insertimageitem")}); });
    f.drag(QPoint(100, 100), QPoint(200, 200));
    // The first recorded call is the prompt for the file, so mid(1) leaves the messages that came
    // after it.
    QCOMPARE(f.prompter.texts().mid(1), messages);
    QVERIFY(!f.editor->Modified());
    QVERIFY(SamePixels(f.editor->Picture(), WhitePicture(400, 300)));
    // A step still being encoded would not show up yet, so pending work is finished before the
    // test claims that there is nothing to undo.
    f.editor->image->FlushBackups();
    QVERIFY(!f.editor->image->CanUndo()); // no undo step for nothing
}

void TestEditImageTools::pasteImageIntoTheSelection()
{
    EditorFixture f;
    f.clickTool(f.editor->selectbtn);
    // Without a picture on the clipboard the item is not offered.
    bool offered = true;
    // offered starts as true, so the test fails if the menu never opens. The handler closes the
    // menu without choosing anything, and the second drag gets a handler of its own.
    WhenMenuOpens([&](QMenu *menu) {
        offered = f.editor->pasteimageintoselectionitem->isVisible();
        menu->close();
    });
    f.drag(QPoint(100, 100), QPoint(200, 200));
    QVERIFY(!offered);
    QImage tall(50, 100, QImage::Format_RGB32);
    tall.fill(Qt::green);
    f.platform.clipboardImage = tall;
    bool clicked = false;
    WhenMenuOpens(
        [&](QMenu *menu) { clicked = ClickMenuPath(menu, {QStringLiteral("pasteimageintoselectionitem")}); });
    f.drag(QPoint(100, 100), QPoint(200, 200));
    QVERIFY(clicked);
    const QImage after = f.editor->Picture();
    // 50 x 100 at (125, 100): fills the height, centred across.
    QCOMPARE(after.pixelColor(150, 150), QColor(Qt::green));
    // The picture needs no scaling: 50 wide in a box of 100 starts at 100 + 25 = 125 and ends at
    // 175. So 115 and 185 are inside the box on either side of it and must stay white.
    QCOMPARE(after.pixelColor(115, 150), QColor(Qt::white));
    QCOMPARE(after.pixelColor(185, 150), QColor(Qt::white));
}

void TestEditImageTools::customPenColour_data()
{
    QTest::addColumn<QColor>("answer"); // invalid: the user cancels
    QTest::addColumn<QColor>("pen");
    QTest::addColumn<int>("added"); // swatches added to the box
    // Adds one swatch, because the box does not have this colour yet. Blue in the next row is
    // there already, so choosing it must not add a second one.
    QTest::newRow("a colour of the user's own") << QColor(20, 90, 200) << QColor(20, 90, 200) << 1;
    QTest::newRow("a standard colour picked in the dialog") << QColor(Qt::blue) << QColor(Qt::blue) << 0;
    // An invalid colour stands for cancelling: the pen stays red and the box keeps its number of
    // items.
    QTest::newRow("cancelled") << QColor() << QColor(Qt::red) << 0;
}

void TestEditImageTools::customPenColour()
{
    QFETCH(QColor, answer);
    QFETCH(QColor, pen);
    QFETCH(int, added);
    EditorFixture f;
    TPenColorBox *box = f.editor->penColorBox;
    const int items = box->count();
    // For the cancelled row no answer is queued, and the prompter is left to act as a user who
    // picks nothing.
    if (answer.isValid())
        f.prompter.answer(QVariant::fromValue(answer));

    // The user opens the drop-down, goes to its last item, "Custom…", and takes it.
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView *list = box->view();
    QTRY_VERIFY(list->isVisible());
    // "Custom…" is found by its place as the last row. The key End goes to the same row, so the
    // two checks that follow depend on nothing coming after it.
    const QModelIndex custom = list->model()->index(box->count() - 1, 0);
    QCOMPARE(custom.data().toString(), QStringLiteral("Custom…"));
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex(), custom);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());

    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("color")});
    QCOMPARE(f.prompter.last().caption, QStringLiteral("Pen color"));
    QCOMPARE(f.prompter.last().detail, QStringLiteral("#ff0000")); // starts from the current pen
    QCOMPARE(f.editor->pencolor(), pen);
    QCOMPARE(box->count(), items + added);
    // The box must not be left showing "Custom…", not even after cancelling, since that entry is
    // an action and not a colour.
    QCOMPARE(box->currentText() == QStringLiteral("Custom…"), false);

    // The pen draws in the colour chosen.
    const QImage before = f.editor->Picture();
    f.editor->setPenwidth(12);
    f.clickTool(f.editor->drawbtn);
    f.drag(QPoint(100, 150), QPoint(300, 150), 20);
    const QColor drawn = f.editor->Picture().pixelColor(200, 150);
    QVERIFY(drawn != before.pixelColor(200, 150));
    // Over white, the soft pen leaves the channels where the colour is strong highest.
    auto order = [](const QColor &c) {
        // Mixing a colour with white moves all channels towards 255 by the same share, which keeps
        // their order. For (20, 90, 200) the three comparisons are all false, for red all true,
        // and the drawn pixel must give the same three answers without matching the colour
        // exactly.
        QList<int> v{c.red(), c.green(), c.blue()};
        return QList<bool>{v[0] >= v[1], v[1] >= v[2], v[0] >= v[2]};
    };
    QCOMPARE(order(drawn), order(pen));
}

void TestEditImageTools::everyToolIsChosenFromTheKeyboard()
{
    EditorFixture f;
    TEditImageForm *e = f.editor.get();
    e->activateWindow();
    // Keyboard focus needs an active window. Until then focusWidget() may be null, and the keys
    // below are sent to whatever it returns.
    QVERIFY(QTest::qWaitForWindowActive(e));
    e->okbtn->setFocus();
    // Tab walks the window; every tool button is on its way.
    QList<QWidget *> visited;
    // Forty presses are meant to take the focus through the whole window. The round may start
    // over, which does no harm because only the presence of a button in the list matters.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    for (QToolButton *b : {e->zoominbtn, e->zoomoutbtn, e->drawbtn, e->arrowbtn, e->selectbtn, e->textbutton,
                           e->highlightbtn, e->undobtn})
        QVERIFY2(visited.contains(b), qPrintable(b->objectName()));
    // Space on a tool button chooses it, as a click does.
    for (QToolButton *b : {e->arrowbtn, e->highlightbtn, e->selectbtn, e->drawbtn}) {
        // This loop ends because the check above has already found these four buttons on the Tab
        // route. A button that Tab cannot reach would keep it running.
        while (QApplication::focusWidget() != b)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(b, Qt::Key_Space);
        QVERIFY2(b->isChecked(), qPrintable(b->objectName()));
    }
    // The pen was chosen last, so the arrow and the highlighter must have come up again, as they
    // do with the mouse.
    QVERIFY(e->drawbtn->isChecked() && !e->arrowbtn->isChecked() && !e->highlightbtn->isChecked());
    // A click on a tool leaves the focus where it was.
    e->okbtn->setFocus();
    QTest::mouseClick(e->arrowbtn, Qt::LeftButton);
    QVERIFY(e->arrowbtn->isChecked());
    // The tools take the focus by Tab but not by a click. The cast gives QCOMPARE two operands of
    // the same type.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->okbtn));
}

void TestEditImageTools::penColourIsReadByNameAndColour()
{
    EditorFixture f;
    TPenColorBox *box = f.editor->penColorBox;
    box->SetSelected(Qt::red);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
    // Named by its label (the relation a screen reader reads), the colour as its value.
    QStringList labels;
    // relations() returns pairs of an interface and its relation. The first member is the label,
    // and its text is the name a screen reader speaks for the box.
    for (const auto &relation : a->relations(QAccessible::Label))
        labels << relation.first->text(QAccessible::Name);
    QCOMPARE(labels, QStringList{QStringLiteral("Pen color")});
    QCOMPARE(a->text(QAccessible::Value), QStringLiteral("Red"));
    f.editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.editor.get()));
    box->setFocus();
    // With the list closed, Down selects the next colour straight away. The accessible value has
    // to follow it from Red to Lime, read through the interface fetched before the change.
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->Selected(), QColor(0x00FF00));
    QCOMPARE(a->text(QAccessible::Value), QStringLiteral("Lime"));
    // The list that drops down carries the same name.
    QCOMPARE(QAccessible::queryAccessibleInterface(box->view())->text(QAccessible::Name),
             QStringLiteral("Pen color"));
}

QTEST_MAIN(TestEditImageTools)
#include "tst_editimage_tools.moc"
