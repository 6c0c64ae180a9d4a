// The two context menus and the selection commands: crop, highlight, clear, shapes, text and
// pictures placed into the selection (commands/PictureInsertCommand).
#include "imaging/editor/TEditImageForm.h"

#include "base/BackgroundWork.h"
#include "base/FileSystemName.h"
#include "base/SpecialFolders.h"
#include "base/THourglass.h"
#include "imaging/editor/Ttextcomposeform.h"
#include "imaging/editor/commands/PictureInsertCommand.h"
#include "imaging/pixels/HighlightArea.h"
#include "imaging/pixels/PictureDecoder.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/pixels/TextFit.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>

namespace
{

// The menu owns the action. The object name gives code a fixed handle on the entry that does not
// depend on its caption.
QAction *item(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The menu and the action that opens it from the parent menu share one object name, so a lookup by
// name must also give the type it wants.
QMenu *submenu(QMenu *menu, const char *name, const QString &caption)
{
    QMenu *sub = menu->addMenu(caption);
    sub->setObjectName(QString::fromLatin1(name));
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    return sub;
}

// Shown beside the caption; the keys themselves are handled by the window.
void showKeys(QAction *a, const QKeySequence &keys)
{
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetShortcut);
}

} // namespace

// Builds both context menus. Picture commands go through runEditorCommand, with false from the
// whole-picture menu and true from the selection menu; the other entries call their own methods.
// It must run before either popup method, as those use the actions stored here.
void TEditImageForm::buildMenus()
{
    // The command and the flag are captured by value, because the entry fires long after this
    // method has returned.
    auto command = [this](QAction *a, EditorCommand c, bool onSelection) {
        connect(a, &QAction::triggered, this, [this, c, onSelection] { runEditorCommand(c, onSelection); });
    };

    // Parented to the form, which deletes the menu together with its entries.
    imagepopup = new QMenu(this);
    imagepopup->setObjectName(QStringLiteral("imagepopup"));
    copyitem = item(imagepopup, "copyitem", QStringLiteral("&Copy image to clipboard"));
    showKeys(copyitem, QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copyitem, &QAction::triggered, this, [this] { image->CopyToClipboard(); });
    pasteitem = item(imagepopup, "pasteitem", QStringLiteral("Paste"));
    showKeys(pasteitem, QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(pasteitem, &QAction::triggered, this, &TEditImageForm::pasteitemClick);
    imagepopup->addSeparator();
    // Color corrections and the transforms below act on the whole picture, hence false throughout
    // this menu.
    imagecolorcorrectionsitem =
        item(imagepopup, "imagecolorcorrectionsitem", QStringLiteral("Color corrections"));
    command(imagecolorcorrectionsitem, EditorCommand::ColorCorrections, false);
    QMenu *t2 = submenu(imagepopup, "T2", QStringLiteral("Transforms"));
    command(item(t2, "imagegrayscaleitem", QStringLiteral("Grayscale")), EditorCommand::Grayscale, false);
    command(item(t2, "N9", QStringLiteral("Negative")), EditorCommand::Negative, false);
    command(item(t2, "imagefliphorz", QStringLiteral("Flip horizontally")), EditorCommand::FlipHorizontally,
            false);
    command(item(t2, "imagerotateleftitem", QStringLiteral("Rotate left")), EditorCommand::RotateLeft, false);
    command(item(t2, "imagerotaterightitem", QStringLiteral("Rotate right")), EditorCommand::RotateRight,
            false);
    QMenu *sharpen = submenu(t2, "imagesharpenitem", QStringLiteral("Sharpen"));
    command(item(sharpen, "imagesharpennormal", QStringLiteral("Sharpen")), EditorCommand::Sharpen, false);
    command(item(sharpen, "imagesharpenmoreitem", QStringLiteral("Sharpen more")), EditorCommand::SharpenMore,
            false);
    command(item(sharpen, "imagesharpendialogitem", QStringLiteral("Sharpen dialog")),
            EditorCommand::SharpenDialog, false);
    command(item(t2, "imagesmoothitem", QStringLiteral("Smooth")), EditorCommand::Smooth, false);
    // Kept in a member because imagepopupPopup shows or hides it by FSmoothing each time the menu
    // opens.
    imageedgepreservingsmoothitem =
        item(t2, "imageedgepreservingsmoothitem", QStringLiteral("Edge-preserving smooth"));
    command(imageedgepreservingsmoothitem, EditorCommand::EdgePreservingSmooth, false);
    QMenu *noise = submenu(t2, "imagenoiseremovalitem", QStringLiteral("Noise removal"));
    command(item(noise, "imagemedianitem", QStringLiteral("Median filter")), EditorCommand::MedianFilter,
            false);
    command(item(noise, "imagedegrainitem", QStringLiteral("Degrain")), EditorCommand::Degrain, false);
    command(item(t2, "imageposterizeitem", QStringLiteral("Posterize")), EditorCommand::Posterize, false);
    command(item(t2, "imageautoadjustitem", QStringLiteral("Auto adjust exposure")),
            EditorCommand::AutoAdjustExposure, false);
    command(item(t2, "imageautoenhanceitem", QStringLiteral("Auto enhance")), EditorCommand::AutoEnhance,
            false);
    command(item(t2, "imageautoenhancemoreitem", QStringLiteral("Auto enhance more")),
            EditorCommand::AutoEnhanceMore, false);
    imagepopup->addSeparator();
    // Undo and redo are kept too, so that imagepopupPopup can grey them out when there is no step
    // to take.
    undoitem = item(imagepopup, "undoitem", QStringLiteral("&Undo"));
    showKeys(undoitem, QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(undoitem, &QAction::triggered, this, &TEditImageForm::undobtnClick);
    redoitem = item(imagepopup, "redoitem", QStringLiteral("&Redo"));
    showKeys(redoitem, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // A step may bring back a picture of another size, for example from before a crop, so the size
    // display is refreshed.
    connect(redoitem, &QAction::triggered, this, [this] {
        image->Redo();
        ShowImageSize();
    });
    imagepopup->addSeparator();
    helpitem = item(imagepopup, "helpitem", QStringLiteral("&Help"));
    connect(helpitem, &QAction::triggered, this, &TEditImageForm::helpbtnClick);

    // The entries of this menu work on the selected area; selectpopupPopup removes the selection
    // after the menu is done.
    selectpopup = new QMenu(this);
    selectpopup->setObjectName(QStringLiteral("selectpopup"));
    cropitem = item(selectpopup, "cropitem", QStringLiteral("Crop"));
    connect(cropitem, &QAction::triggered, this, &TEditImageForm::cropitemClick);
    highlightitem = item(selectpopup, "highlightitem", QStringLiteral("Highlight"));
    connect(highlightitem, &QAction::triggered, this, &TEditImageForm::highlightitemClick);
    QMenu *clear = submenu(selectpopup, "clearmenuitem", QStringLiteral("Clear"));
    clearitem = item(clear, "clearitem", QStringLiteral("Clear with current color"));
    // Clearing is handled as a shape kind, so it runs through drawshape and selectionCommand like
    // the outlines and filled shapes.
    connect(clearitem, &QAction::triggered, this, [this] { drawshape(TShapeKind::ClearWithColor); });
    clearwithwhiteitem = item(clear, "clearwithwhiteitem", QStringLiteral("Clear with white"));
    connect(clearwithwhiteitem, &QAction::triggered, this, [this] { drawshape(TShapeKind::ClearWithWhite); });
    textitem = item(selectpopup, "textitem", QStringLiteral("Insert text"));
    connect(textitem, &QAction::triggered, this, &TEditImageForm::textitemClick);
    insertimageitem = item(selectpopup, "insertimageitem", QStringLiteral("Insert image"));
    connect(insertimageitem, &QAction::triggered, this, &TEditImageForm::insertimageitemClick);

    QMenu *shapes = submenu(selectpopup, "S1", QStringLiteral("Shapes"));
    // One row for each shape that comes both as an outline and filled: object names, caption and
    // the two kinds. A further shape of this sort needs only a new row.
    struct Pair {
        const char *menu, *caption, *outline, *filled;
        TShapeKind outlineKind, filledKind;
    };
    const Pair pairs[] = {
        {"rectangleitem", "Rectangle", "rectangleoutlineitem", "rectanglefilleditem",
         TShapeKind::RectangleOutline, TShapeKind::RectangleFilled},
        {"roundrectitem", "Rounded rectangle", "roundrectoutlineitem", "roundrectfilleditem",
         TShapeKind::RoundRectOutline, TShapeKind::RoundRectFilled},
        {"circleitem", "Circle", "circleoutlineitem", "circlefilleditem", TShapeKind::CircleOutline,
         TShapeKind::CircleFilled},
        {"ellipseitem", "Ellipse", "ellipseoutlineitem", "ellipsefilleditem", TShapeKind::EllipseOutline,
         TShapeKind::EllipseFilled},
    };
    for (const Pair &p : pairs) {
        QMenu *sub = submenu(shapes, p.menu, QString::fromLatin1(p.caption));
        // Copied out of the row for the lambdas: the table is local to this method and gone when
        // an entry is clicked.
        const TShapeKind o = p.outlineKind, f = p.filledKind;
        connect(item(sub, p.outline, QStringLiteral("Outline")), &QAction::triggered, this,
                [this, o] { drawshape(o); });
        connect(item(sub, p.filled, QStringLiteral("Filled")), &QAction::triggered, this,
                [this, f] { drawshape(f); });
    }
    connect(item(shapes, "staritem", QStringLiteral("Star")), &QAction::triggered, this,
            &TEditImageForm::starClick);
    connect(item(shapes, "heartitem", QStringLiteral("Heart")), &QAction::triggered, this,
            &TEditImageForm::heartitemClick);
    connect(item(shapes, "lightningitem", QStringLiteral("Lightning")), &QAction::triggered, this,
            &TEditImageForm::lightningitemClick);
    QMenu *bubble = submenu(shapes, "speechbubbleitem", QStringLiteral("Speech bubble"));
    // The flag chooses the side of the tick, true for left.
    connect(item(bubble, "speechbubbleleftitem", QStringLiteral("Speech bubble left tick")),
            &QAction::triggered, this, [this] { speechbubbleitemClick(true); });
    connect(item(bubble, "speechbubblerightitem", QStringLiteral("Speech bubble right tick")),
            &QAction::triggered, this, [this] { speechbubbleitemClick(false); });
    connect(item(shapes, "smileyitem", QStringLiteral("Smiley face")), &QAction::triggered, this,
            &TEditImageForm::smileyitemClick);

    colorcorrectionsitem = item(selectpopup, "colorcorrectionsitem", QStringLiteral("Color corrections"));
    // The same commands as in the whole-picture menu, now with true. Blur and Pixelate are offered
    // only here, the two rotations only for the whole picture.
    command(colorcorrectionsitem, EditorCommand::ColorCorrections, true);
    QMenu *t1 = submenu(selectpopup, "T1", QStringLiteral("Transforms"));
    command(item(t1, "grayscaleitem", QStringLiteral("Grayscale")), EditorCommand::Grayscale, true);
    command(item(t1, "negativeitem", QStringLiteral("Negative")), EditorCommand::Negative, true);
    QMenu *blur = submenu(t1, "bluritem", QStringLiteral("Blur"));
    command(item(blur, "gaussianitem", QStringLiteral("Gaussian")), EditorCommand::GaussianBlur, true);
    command(item(blur, "pixelateitem", QStringLiteral("Pixelate")), EditorCommand::Pixelate, true);
    command(item(t1, "fliphorzitem", QStringLiteral("Flip horizontally")), EditorCommand::FlipHorizontally,
            true);
    QMenu *sharpen1 = submenu(t1, "sharpenitem", QStringLiteral("Sharpen"));
    command(item(sharpen1, "sharpennormalitem", QStringLiteral("Sharpen")), EditorCommand::Sharpen, true);
    command(item(sharpen1, "sharpenmoreitem", QStringLiteral("Sharpen more")), EditorCommand::SharpenMore,
            true);
    command(item(sharpen1, "sharpendialogitem", QStringLiteral("Sharpen dialog")),
            EditorCommand::SharpenDialog, true);
    command(item(t1, "smoothitem", QStringLiteral("Smooth")), EditorCommand::Smooth, true);
    // The counterpart of imageedgepreservingsmoothitem, shown or hidden by selectpopupPopup.
    edgepreservingsmoothitem = item(t1, "edgepreservingsmoothitem", QStringLiteral("Edge-preserving smooth"));
    command(edgepreservingsmoothitem, EditorCommand::EdgePreservingSmooth, true);
    QMenu *noise1 = submenu(t1, "noiseremovalitem", QStringLiteral("Noise removal"));
    command(item(noise1, "medianitem", QStringLiteral("Median filter")), EditorCommand::MedianFilter, true);
    command(item(noise1, "degrainitem", QStringLiteral("Degrain")), EditorCommand::Degrain, true);
    command(item(t1, "posterizeitem", QStringLiteral("Posterize")), EditorCommand::Posterize, true);
    command(item(t1, "autoadjustitem", QStringLiteral("Auto adjust exposure")),
            EditorCommand::AutoAdjustExposure, true);
    command(item(t1, "autoenhanceitem", QStringLiteral("Auto enhance")), EditorCommand::AutoEnhance, true);
    command(item(t1, "autoenhancemoreitem", QStringLiteral("Auto enhance more")),
            EditorCommand::AutoEnhanceMore, true);
    copyselitem = item(selectpopup, "copyselitem", QStringLiteral("Copy to clipboard"));
    connect(copyselitem, &QAction::triggered, this, [this] { image->CopySelectionToClipboard(); });
    // Stored so that selectpopupPopup can hide it while the clipboard holds no picture.
    pasteimageintoselectionitem =
        item(selectpopup, "pasteimageintoselectionitem", QStringLiteral("Paste image"));
    connect(pasteimageintoselectionitem, &QAction::triggered, this,
            &TEditImageForm::pasteimageintoselectionitemClick);
}

void TEditImageForm::imagepopupPopup(const QPoint &globalPos)
{
    // With an active selection this menu stays closed; its entries would act on the whole picture.
    if (image->SelectionActive())
        return;
    helpitem->setVisible(true);
    // The clipboard can change at any time outside the editor, so it is looked at on every
    // opening.
    pasteitem->setEnabled(clipboardHasPicture());
    imageedgepreservingsmoothitem->setVisible(FSmoothing);
    // Without multiple undo, both entries keep the state they already have.
    if (image->MultiUndo()) {
        undoitem->setEnabled(image->CanUndo());
        redoitem->setEnabled(image->CanRedo());
    }
    // popup() returns at once and leaves the menu open, unlike the exec() used for the selection
    // menu.
    imagepopup->popup(globalPos);
}

void TEditImageForm::selectpopupPopup(const QPoint &globalPos)
{
    edgepreservingsmoothitem->setVisible(FSmoothing);
    // Hidden here, whereas the whole-picture menu only greys out its paste entry.
    pasteimageintoselectionitem->setVisible(clipboardHasPicture());
    // The chosen item runs while the selection still exists; it goes when the menu is done.
    selectpopup->exec(globalPos);
    // Covers a menu closed without a choice and entries that leave the selection standing, such as
    // a copy. Most commands have cleared it by now.
    if (image->SelectionActive())
        ClearSelectionInfo();
}

// Offers a command to one taker after another: an installed CommandHandler, OnHelp for Help, the
// filter dialogs, then the direct transforms. The result tells whether the command did its work; a
// command nobody takes ends in a message.
bool TEditImageForm::runEditorCommand(EditorCommand command, bool onSelection)
{
    // Held until the method returns, on the early returns as well.
    const CommandScope running(*this);
    bool done = false;
    bool handled = true;
    // An installed handler receives every command, Help included, and handled stays true, so the
    // message about an unavailable command cannot appear.
    if (CommandHandler) {
        done = CommandHandler(*this, command, onSelection);
    } else if (command == EditorCommand::Help && OnHelp) {
        // Help changes no picture, so it leaves without touching the selection or the size
        // display.
        OnHelp();
        return true;
    } else {
        done = RunFilterCommand(command, onSelection, handled);
        if (handled)
            return done; // the filter dialog leaves the selection and the status as they should be
        // handled is false on arrival, since RunFilterCommand has just declined.
        // RunTransformCommand has to set it for what it takes on, or the message below is shown.
        done = RunTransformCommand(command, onSelection, handled);
    }
    if (!handled)
        m_prompter.ShowInfoMessage(QStringLiteral("This command is not available in this version."));
    // The selection goes even if the command did nothing; a whole-picture command leaves it alone.
    if (onSelection && image->SelectionActive())
        ClearSelectionInfo();
    ShowImageSize();
    return done;
}

void TEditImageForm::helpbtnClick()
{
    // With neither CommandHandler nor OnHelp set, Help is tried as a filter and a transform like
    // any other command.
    runEditorCommand(EditorCommand::Help, false);
}

// ---- Selection commands ----

QRect TEditImageForm::selectionArea() const
{
    // The right and bottom edges of the view's selection are treated as lying just outside it.
    // Edges at 10 and 50 give a width of 40, covering 10 to 49, whereas QRect's own width() would
    // say 41.
    const QRect r = image->GetSelection();
    return QRect(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top());
}

// The common frame of the drawing commands. change draws into the bitmap within the selected area,
// and reach says how many pixels beyond that area it may touch. A negative reach stands for no
// known bound. The callbacks may capture locals by reference, as the result is needed before this
// method goes on.
void TEditImageForm::selectionCommand(const std::function<bool(QImage &, const QRect &)> &change, int reach)
{
    if (!image->SelectionActive() || image->IsEmptyImage())
        return;
    const CommandScope running(*this);
    // Read before the change and handed on unpadded; only the touched area is widened by reach.
    const QRect area = selectionArea();
    HourglassScope hourglass;
    // An area of 40 by 30 at (100, 100) with a reach of 8 becomes 56 by 46 at (92, 92). Too small
    // a reach would leave drawn pixels outside the reported area.
    const QRect touched = reach < 0 ? QRect() : area.adjusted(-reach, -reach, reach, reach);
    // The picture counts as modified only if the change went in.
    if (changePicture(touched, QStringLiteral("change the picture"),
                      [&](QImage &bmp) { return change(bmp, area); }))
        image->SetModified(true);
    // Runs after a failed change too, so the selection never outlives the command.
    ClearSelectionInfo();
}

// A width of 3 gives 8. Zero or less counts as one pixel and gives 4, so the reach never turns
// negative, which selectionCommand would read as unbounded.
int TEditImageForm::penReach(int width)
{
    // An outline is centred on its path and a mitred corner reaches twice the pen width out.
    return 2 * std::max(1, width) + 2;
}

void TEditImageForm::cropitemClick()
{
    if (!image->SelectionActive())
        return;
    // The backup has to hold the uncropped picture, so it comes first.
    image->backupimage();
    image->CropToSelection();
    // The old selection describes a place in the larger picture and means nothing after the crop.
    ClearSelectionInfo();
    ShowImageSize();
}

void TEditImageForm::highlightitemClick()
{
    if (!image->SelectionActive() || image->IsEmptyImage())
        return;
    // HighlightArea takes the four edges as the view gives them, so this is the raw selection, not
    // the converted one of selectionArea().
    const QRect r = image->GetSelection();
    const CommandScope running(*this);
    HourglassScope hourglass;
    // A 24-bit picture becomes 32-bit, so every pixel changes then.
    const QRect touched = Is32Bit(std::as_const(*image).Bitmap()) ? r.adjusted(-1, -1, 1, 1) : QRect();
    // The touched area must cover all that changes: one pixel around the selection for a 32-bit
    // picture, an empty rectangle for the whole picture otherwise.
    const bool changed = changePicture(touched, QStringLiteral("highlight the selection"), [&r](QImage &bmp) {
        HighlightArea(bmp, r.left(), r.top(), r.right(), r.bottom());
        return true;
    });
    ProcessPaintAndTimerEvents();
    ClearSelectionInfo();
    if (changed)
        image->SetModified(true);
}

void TEditImageForm::drawshape(TShapeKind kind)
{
    // Colour and width are read once, so the shape and the reach worked out for it use the same
    // pen.
    const QColor pen = pencolor();
    const int width = penwidth();
    selectionCommand(
        [&](QImage &bmp, const QRect &r) {
            DrawShape(bmp, kind, r, pen, width);
            return true;
        },
        penReach(width));
}

void TEditImageForm::starClick()
{
    const QColor pen = pencolor();
    // The star takes no pen width, so its reach is a fixed penReach(2) = 6.
    selectionCommand(
        [&](QImage &bmp, const QRect &r) {
            DrawStar(bmp, r, pen);
            return true;
        },
        penReach(2));
}

void TEditImageForm::heartitemClick()
{
    const QColor pen = pencolor();
    const int width = penwidth();
    // The heart is drawn with the chosen width, and its reach grows with it.
    selectionCommand(
        [&](QImage &bmp, const QRect &r) {
            DrawHeart(bmp, r, pen, width);
            return true;
        },
        penReach(width));
}

void TEditImageForm::lightningitemClick()
{
    const QColor pen = pencolor();
    const int width = penwidth();
    // Lightning has pointed corners, the case for which penReach allows twice the pen width.
    selectionCommand(
        [&](QImage &bmp, const QRect &r) {
            DrawLightning(bmp, r, pen, width);
            return true;
        },
        penReach(width));
}

void TEditImageForm::speechbubbleitemClick(bool leftTick)
{
    const QColor pen = pencolor();
    const int width = penwidth();
    // The white fill leaks out of an outline with a gap: anything may change.
    selectionCommand(
        [&](QImage &bmp, const QRect &r) {
            DrawSpeechBubble(bmp, r, leftTick, pen, width);
            return true;
        },
        -1);
}

void TEditImageForm::smileyitemClick()
{
    // The face's outline grows with the box.
    const QRect area = selectionArea();
    // A box of 300 by 200 gives 300 / 30 + 2 = 12 as the width, and penReach(12) = 26. Without a
    // selection the figure is not used, as selectionCommand returns first.
    selectionCommand(
        [](QImage &bmp, const QRect &r) {
            DrawSmiley(bmp, r);
            return true;
        },
        penReach(std::max(area.width(), area.height()) / 30 + 2));
}

void TEditImageForm::insertimageitemClick()
{
    if (!image->SelectionActive())
        return;
    FileChooserRequest request;
    request.caption = QStringLiteral("Insert image");
    request.filter = QStringLiteral("JPEG files (*.jpg *.jpeg);;PNG files (*.png)");
    // Pictures that go together usually sit together; a picture without a file has no folder.
    request.folder =
        image->FileName().isEmpty() ? GetDocumentsFolder() : QFileInfo(image->FileName()).absolutePath();
    // Cancelling the chooser also ends the selection, as the failures below do.
    const QString chosen = m_prompter.ChooseOpenFile(request);
    if (chosen.isEmpty()) {
        ClearSelectionInfo();
        return;
    }
    if (!FsExists(chosen)) {
        m_prompter.ShowInfoMessage(QStringLiteral("File not found"), chosen);
        m_prompter.ShowPlainMessage(QStringLiteral("Failed to load image"));
        ClearSelectionInfo();
        return;
    }
    QImage picture;
    QString error;
    bool cancelled = false;
    bool decoded = false;
    {
        // The inner block ends the hourglass before a message can open.
        HourglassScope hourglass;
        decoded = DecodePictureInBackground(chosen, picture, error, &cancelled);
    }
    if (!decoded) {
        // A decode the user cancelled is no failure and needs no message; in both cases the
        // selection is cleared.
        if (!cancelled) {
            const PictureFailureText failure = DescribePictureFailure(error);
            m_prompter.ShowInfoMessage(failure.text, failure.detail);
        }
        ClearSelectionInfo();
        return;
    }
    // From here insertIntoSelection takes care of clearing the selection.
    insertIntoSelection(picture);
}

void TEditImageForm::pasteimageintoselectionitemClick()
{
    if (!image->SelectionActive())
        return;
    QImage pasted;
    // A clipboard without a usable picture leaves the selection in place; when called from the
    // menu, selectpopupPopup clears it afterwards.
    if (!clipboardPicture(pasted))
        return;
    insertIntoSelection(pasted);
}

// Both ways of placing a picture, from a file and from the clipboard, end here.
void TEditImageForm::insertIntoSelection(const QImage &picture)
{
    // Tested again, because the file chooser and the decode may have run since the caller's own
    // test.
    if (!image->SelectionActive() || image->IsEmptyImage())
        return;
    const CommandScope running(*this);
    // Declared outside the block so that a failure can be reported once the hourglass is gone.
    TPictureChangeResult result;
    {
        HourglassScope hourglass;
        result = InsertPictureIntoView(*image, picture, selectionArea(), workRunner());
    }
    ClearSelectionInfo();
    if (result.failure)
        reportWorkFailure(result.failure, QStringLiteral("insert the picture"));
}

// ---- Text ----

void TEditImageForm::textitemClick()
{
    // InsertText has several early ends, so the selection is cleared here for all of them.
    InsertText();
    ClearSelectionInfo();
}

void TEditImageForm::placeTextDialog()
{
    Ttextcomposeform *d = textcomposeform;
    const QRect me = frameGeometry();
    // Sets the dialog 20 pixels in from the lower right corner of the editor. With the frame at
    // 100 and 1000 wide, a dialog 400 wide starts at 680 and ends at 1080.
    d->move(me.left() + me.width() - d->width() - 20, me.top() + me.height() - d->height() - 20);
    if (doingnewimage) {
        // A sixtieth of the picture's height, but at least 10: a height of 720 gives 12, one of
        // 480 would give 8 and is raised to 10.
        d->sizese->setValue(std::max(10, std::as_const(*image).Bitmap().height() / 60));
        // The suggestion is made once for a new picture; after that the size set in the dialog
        // stays.
        doingnewimage = false;
    }
}

void TEditImageForm::InsertText()
{
    if (image->IsEmptyImage())
        return;
    // Read before the dialog opens, so the text goes where the selection was when the command
    // began.
    const QRect area = selectionArea();
    placeTextDialog();
    if (ExecModal(*textcomposeform) != QDialog::Accepted) {
        ClearSelectionInfo();
        return;
    }
    // Recorded as soon as the dialog is accepted, even if the text turns out to be blank.
    lastTextHeight = area.height();
    const QStringList lines = DropTrailingBlankLines(textcomposeform->Lines());
    // Nothing but blank lines counts as no text, and the picture stays as it is.
    if (lines.isEmpty())
        return;
    // Starts only after the dialog has closed, so the time spent typing is not part of the running
    // command.
    const CommandScope running(*this);
    HourglassScope hourglass;
    // All choices are copied out of the dialog here, because the drawing runs off the UI thread,
    // where widgets must not be touched.
    TTextSettings settings;
    settings.fontName = textcomposeform->fontscb->currentText();
    textcomposeform->PreferredFontName = settings.fontName;
    settings.style = textcomposeform->style;
    settings.colour = pencolor();
    settings.antialiased = textcomposeform->antialiasedcb->isChecked();
    settings.darkenedBackground = textcomposeform->darkenedbgcb->isChecked();
    // Finding the size that fills a tall box measures the font at hundreds of sizes.
    const int ppi = ScreenPixelsPerInch();
    // A change that went in has been painted already; a full repaint costs tens of milliseconds.
    if (changePictureOffUiThread(QStringLiteral("insert the text"), [&](QImage &bmp) {
            // Works only on the bitmap it is given and the values gathered above, which outlive
            // the call.
            InsertTextLines(bmp, area, lines, settings, ppi);
            return true;
        }))
        image->SetModified(true);
    else
        repaintView();
}
