// The editor window: controls, published properties, status bar, keyboard and activation.
#include "imaging/editor/TEditImageForm.h"

#include "base/SpecialFolders.h"
#include "imaging/editor/EditorIcons.h"
#include "imaging/editor/TPenColorBox.h"
#include "imaging/editor/Ttextcomposeform.h"
#include "imaging/editor/tools/ArrowTool.h"
#include "imaging/editor/tools/PenTool.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Side of the square tool buttons in pixels; toolButton fixes both width and height to it.
constexpr int kToolButtonSize = 33;

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

// The order of the steps matters. connectView and loadIcons use widgets made by buildControls, and
// setSmoothing shows or hides menu items, so it has to come after buildMenus. The property setters
// write straight into the controls and therefore also need them in place. The prompter and
// platform are kept by reference and have to outlive the window.
TEditImageForm::TEditImageForm(Prompter &prompter, Platform &platform, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_platform(platform)
{
    setObjectName(QStringLiteral("EditImageForm"));
    setWindowTitle(QStringLiteral("Edit Image"));
    setMinimumSize(1140, 300);
    resize(1263, 639);
    setSizeGripEnabled(true);
    ExecModal = [](QDialog &dialog) { return dialog.exec(); };

    makeTools();
    buildControls();
    buildMenus();
    connectView();
    loadIcons();

    setPencolor(QColor(255, 0, 0));
    setPenwidth(8);
    // Besides the captions this clears the default state of okbtn, which buildControls leaves out
    // of its own loop.
    setSaveAndQuitButtons(false);
    // The smoothing menu items start visible only on a developer machine; an opener can change
    // that later through the same setter.
    setSmoothing(IsDeveloperMachine());
    image->SetCompressUndoImages(true);
    image->SetMaxUndoImages(20);

    textcomposeform = new Ttextcomposeform(m_prompter, this);

    // The window sees keys before its controls.
    qApp->installEventFilter(this);
}

TEditImageForm::~TEditImageForm()
{
    // The filter is installed on the whole application and reads image, so it comes out before the
    // controls are torn down.
    qApp->removeEventFilter(this);
    image->FlushBackups();
}

// The form becomes the parent and so deletes the button. The hint serves both as tooltip and as
// accessible name, which gives a button showing only a glyph a name for screen readers.
QToolButton *TEditImageForm::toolButton(const char *name, const QString &hint, bool checkable)
{
    auto *b = named(new QToolButton(this), name);
    b->setFixedSize(kToolButtonSize, kToolButtonSize);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setCheckable(checkable);
    // Reached by Tab and pressed with Space; a click leaves the focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Creates the controls, then lays them out, then connects them. Qt's default Tab order follows the
// order of creation, so moving a creation line changes keyboard navigation even when the layout
// stays the same.
void TEditImageForm::buildControls()
{
    image = named(new TMyImageScrollBox(&m_prompter, &m_platform, this), "image");
    image->SetZoomPercent(100);
    image->SetSaveQuality(90);
    // Matches the state with no tool button down: the mouse drags the picture and draws no
    // selection. chooseTool switches selecting on when an Area tool is picked.
    image->SetAllowSelection(false);
    image->SetAllowDragging(true);
    image->SetFitImage(true);
    image->SetScrollbarsProportional(true);
    image->setContextMenuPolicy(Qt::CustomContextMenu);
    image->setAccessibleName(QStringLiteral("Image"));

    zoominbtn = toolButton("zoominbtn", QStringLiteral("Zoom in"), false);
    zoominbtn->setText(QStringLiteral("+"));
    zoomoutbtn = toolButton("zoomoutbtn", QStringLiteral("Zoom out"), false);
    zoomoutbtn->setText(QStringLiteral("-"));
    drawbtn = toolButton("drawbtn", QStringLiteral("Draw on the image"), true);
    drawbtn->setText(QStringLiteral("S"));
    arrowbtn = toolButton("arrowbtn", QStringLiteral("Draw arrows on the image"), true);
    arrowbtn->setText(QStringLiteral("->"));
    selectbtn = toolButton("selectbtn", QStringLiteral("Select/Crop"), true);
    selectbtn->setText(QStringLiteral("/"));
    textbutton = toolButton("textbutton", QStringLiteral("Select an area to contain text"), true);
    textbutton->setText(QStringLiteral("T"));
    // This button keeps its letter for good, so the letter is enlarged to 17 pixels within the
    // 33-pixel button.
    QFont tf = textbutton->font();
    tf.setPixelSize(17);
    textbutton->setFont(tf);
    highlightbtn = toolButton("highlightbtn", QStringLiteral("Highlight a selection in the image"), true);
    highlightbtn->setText(QStringLiteral("H"));

    Label2 = named(new QLabel(QStringLiteral("Color:"), this), "Label2");
    penColorBox = named(new TPenColorBox(m_prompter, this), "penColorBox");
    penColorBox->setFixedWidth(130);
    penColorBox->setToolTip(QStringLiteral("Pen color"));
    penColorBox->setAccessibleName(QStringLiteral("Pen color"));
    penColorBox->view()->setAccessibleName(QStringLiteral("Pen color"));
    // On the desktop's accessibility bus a combo box is named by its current text
    // (the colour) and labelled by its buddy, which therefore carries the name.
    Label2->setAccessibleName(QStringLiteral("Pen color"));
    Label2->setBuddy(penColorBox);
    Label1 = named(new QLabel(QStringLiteral("Width:"), this), "Label1");
    penwidthse = named(new QSpinBox(this), "penwidthse");
    penwidthse->setRange(1, 100);
    penwidthse->setToolTip(QStringLiteral("Pen width"));
    penwidthse->setAccessibleName(QStringLiteral("Pen width"));
    Label1->setBuddy(penwidthse);

    Colorcorrectionsbtn = toolButton("Colorcorrectionsbtn", QStringLiteral("Color corrections"), false);
    newimagebtn = toolButton("newimagebtn", QStringLiteral("New Image"), false);
    undobtn = toolButton("undobtn", QStringLiteral("Undo last change (Ctrl-Z)"), false);

    helpbtn = named(new QPushButton(QStringLiteral("&Help"), this), "helpbtn");
    helpbtn->setToolTip(QStringLiteral("Help for this image editor"));
    Openbtn = named(new QPushButton(QStringLiteral("&Open"), this), "Openbtn");
    Openbtn->setToolTip(QStringLiteral("Open an image"));
    okbtn = named(new QPushButton(QStringLiteral("&Accept"), this), "okbtn");
    cancelbtn = named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelbtn");
    // Push buttons in a QDialog are auto-default from the start, which would let Enter in another
    // control press one of them. okbtn gets the same treatment in setSaveAndQuitButtons.
    for (QPushButton *b : {helpbtn, Openbtn, cancelbtn})
        b->setAutoDefault(false);
    // Hidden to agree with the FShow flags, which start false; the matching setters bring each
    // button back.
    helpbtn->hide();
    Openbtn->hide();
    Colorcorrectionsbtn->hide();
    newimagebtn->hide();

    sb = named(new QStatusBar(this), "sb");
    // The dialog has a size grip of its own, so the bar does not add a second one.
    sb->setSizeGripEnabled(false);
    // The index is the panel number used by setPanel: 0 for the picture size, 1 for zoom and
    // damage, 2 for coordinates, selection and the saved note.
    const int widths[3] = {200, 120, 300};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(sb);
        m_panels[i]->setObjectName(QStringLiteral("sbpanel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setMinimumWidth(widths[i]);
        // The last panel's text changes with nearly every mouse move; a fixed width keeps the bar
        // from being laid out anew as the text grows and shrinks.
        if (i == 2) {
            m_panels[i]->setFixedWidth(widths[i]);
            m_panels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        // The middle panel takes what the other two leave of the bar.
        sb->addWidget(m_panels[i], i == 1 ? 1 : 0);
    }
    savedtimer = named(new QTimer(this), "savedtimer");
    savedtimer->setInterval(4000);
    connect(savedtimer, &QTimer::timeout, this, [this] {
        // A QTimer repeats unless told otherwise, so stopping it here makes each start count for
        // one timeout.
        savedtimer->stop();
        setPanel(2, QString());
    });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QWidget *w : {static_cast<QWidget *>(zoominbtn), static_cast<QWidget *>(zoomoutbtn),
                       static_cast<QWidget *>(drawbtn), static_cast<QWidget *>(arrowbtn),
                       static_cast<QWidget *>(selectbtn), static_cast<QWidget *>(textbutton),
                       static_cast<QWidget *>(highlightbtn)})
        buttons->addWidget(w);
    buttons->addSpacing(10);
    buttons->addWidget(Label2);
    buttons->addWidget(penColorBox);
    buttons->addSpacing(6);
    buttons->addWidget(Label1);
    buttons->addWidget(penwidthse);
    buttons->addSpacing(6);
    buttons->addWidget(Colorcorrectionsbtn);
    buttons->addWidget(newimagebtn);
    buttons->addWidget(undobtn);
    buttons->addStretch(1);
    for (QPushButton *b : {helpbtn, Openbtn, okbtn, cancelbtn})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    // The view alone has a stretch factor, so extra window height goes to the picture and not to
    // the buttons or the bar.
    layout->addWidget(image, 1);
    layout->addLayout(buttons);
    layout->addWidget(sb);

    connect(zoominbtn, &QToolButton::clicked, this, &TEditImageForm::zoominbtnClick);
    connect(zoomoutbtn, &QToolButton::clicked, this, &TEditImageForm::zoomoutbtnClick);
    // The button is captured by value, so each connection keeps its own. The signal is clicked,
    // not toggled, so that setChecked from code does not choose a tool.
    for (QToolButton *b : {drawbtn, arrowbtn, selectbtn, textbutton, highlightbtn})
        connect(b, &QToolButton::clicked, this, [this, b] { toolClicked(b); });
    connect(undobtn, &QToolButton::clicked, this, &TEditImageForm::undobtnClick);
    connect(newimagebtn, &QToolButton::clicked, this, &TEditImageForm::newimagebtnClick);
    // Goes through runEditorCommand so that a host with a CommandHandler can take the command
    // over; false means the whole picture, not the selection.
    connect(Colorcorrectionsbtn, &QToolButton::clicked, this,
            [this] { runEditorCommand(EditorCommand::ColorCorrections, false); });
    connect(helpbtn, &QPushButton::clicked, this, &TEditImageForm::helpbtnClick);
    connect(Openbtn, &QPushButton::clicked, this, &TEditImageForm::OpenbtnClick);
    connect(okbtn, &QPushButton::clicked, this, [this] {
        // Read before okbtnClick runs, so the decision below rests on the mode in which the button
        // was pressed.
        const bool saveMode = SaveAndQuitButtons();
        okbtnClick();
        // In Save-and-Quit mode a cancelled save keeps the window open.
        if (!saveMode || !Modified() || image->IsEmptyImage())
            accept();
    });
    connect(cancelbtn, &QPushButton::clicked, this, &TEditImageForm::cancelbtnClick);
}

// Gives the buttons their glyphs in table order and stops at the first one that fails. The texts
// are removed only after the whole table succeeded, so after a failure the buttons still have
// their letters and signs to show.
void TEditImageForm::loadIcons()
{
    struct Icon {
        QToolButton *button;
        const char *resource;
    };
    const Icon icons[] = {{zoominbtn, "SVGPLUS"},
                          {zoomoutbtn, "SVGMINUS"},
                          {drawbtn, "SVGPEN2"},
                          {arrowbtn, "SVGREDARROW"},
                          {selectbtn, "SVGSELECT"},
                          {highlightbtn, "SVGHIGHLIGHT"},
                          {Colorcorrectionsbtn, "SVGCOLOR"},
                          {newimagebtn, "SVGNEW"},
                          {undobtn, "UNDO"}};
    for (const Icon &icon : icons) {
        // A missing icon leaves this and the remaining buttons without a glyph.
        if (!SetEditorIcon(icon.button, QString::fromLatin1(icon.resource)))
            return;
    }
    // The icon buttons show their glyphs only; the text button keeps its "T".
    for (QToolButton *b : {zoominbtn, zoomoutbtn, drawbtn, arrowbtn, selectbtn, highlightbtn})
        b->setText(QString());
}

// ---- Published properties ----

QColor TEditImageForm::pencolor() const
{
    // The box itself holds the colour; there is no second copy in the form that could fall out of
    // step. The pen width works the same way.
    return penColorBox->Selected();
}

void TEditImageForm::setPencolor(const QColor &colour)
{
    penColorBox->SetSelected(colour);
}

int TEditImageForm::penwidth() const
{
    return penwidthse->value();
}

void TEditImageForm::setPenwidth(int width)
{
    // The spin box clamps to its range of 1 to 100, so a width of 0 becomes 1 and 250 becomes 100,
    // and penwidth() returns the clamped value.
    penwidthse->setValue(width);
}

bool TEditImageForm::SaveAndQuitButtons() const
{
    // The mode has no field of its own: the caption of okbtn is the state. The literal here has to
    // stay identical to the one in setSaveAndQuitButtons, ampersand included, or the Accept
    // handler takes the wrong branch.
    return okbtn->text() == QLatin1String("&Save");
}

void TEditImageForm::setSaveAndQuitButtons(bool on)
{
    okbtn->setText(on ? QStringLiteral("&Save") : QStringLiteral("&Accept"));
    okbtn->setToolTip(on ? QStringLiteral("Save image")
                         : QStringLiteral("Accept the image with any changes"));
    cancelbtn->setText(on ? QStringLiteral("&Quit") : QStringLiteral("&Cancel"));
    cancelbtn->setToolTip(on ? QString() : QStringLiteral("Close the dialog without accepting any changes"));
    // Enter in the pen width box must not close the window.
    okbtn->setDefault(false);
    // Clearing the default alone is not enough, since an auto-default button becomes the default
    // again when it gets the focus.
    okbtn->setAutoDefault(false);
}

void TEditImageForm::setShowOpenButton(bool on)
{
    // The wish is stored apart from the widget, because isVisible() stays false until the window
    // itself is shown. The three setters below follow the same pattern.
    FShowOpenButton = on;
    Openbtn->setVisible(on);
}

void TEditImageForm::setShowColorCorrectionsButton(bool on)
{
    FShowColorCorrectionsButton = on;
    Colorcorrectionsbtn->setVisible(on);
}

void TEditImageForm::setShowNewImageButton(bool on)
{
    FShowNewImageButton = on;
    newimagebtn->setVisible(on);
}

void TEditImageForm::setShowHelpButton(bool on)
{
    FShowHelpButton = on;
    helpbtn->setVisible(on);
}

void TEditImageForm::setAllowFileDrop(bool on)
{
    FAllowFileDrop = on;
    setAcceptDrops(on);
}

void TEditImageForm::setStartInDrawingMode(bool on)
{
    FStartInDrawingMode = on;
    DoStartInDrawMode();
}

// Does what a click on the pen button does. setChecked emits no clicked signal, so toolClicked is
// called by hand, and the button has to be down first because toolClicked reads its state.
void TEditImageForm::DoStartInDrawMode()
{
    drawbtn->setChecked(true);
    toolClicked(drawbtn);
}

void TEditImageForm::setSmoothing(bool on)
{
    FSmoothing = on;
    imageedgepreservingsmoothitem->setVisible(on);
    edgepreservingsmoothitem->setVisible(on);
}

// ---- Status bar and caption ----

void TEditImageForm::setPanel(int panel, const QString &text)
{
    // The index is not checked, so callers pass 0 to 2. PanelText, which outside code can call,
    // answers any other number with an empty string.
    m_panels[panel]->setText(text);
}

QString TEditImageForm::PanelText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

// Refreshes the first two panels from the view. Called after zooming, undo, saving, showing and
// activation, since each of these can leave the old figures out of date. A null picture reads as 0
// x 0.
void TEditImageForm::ShowImageSize()
{
    const QImage &bmp = std::as_const(*image).Bitmap();
    setPanel(0, QStringLiteral(" %1 x %2 px").arg(bmp.width()).arg(bmp.height()));
    // A damaged file is told of before its damage is saved into a new one.
    const QString damage =
        image->Metadata().truncated
            ? QStringLiteral("      The picture file is damaged: its lower part is missing")
            : QString();
    // The 'g' format with 15 digits drops trailing zeros, so 100 shows as "100" and 12.5 as
    // "12.5".
    setPanel(1, QStringLiteral(" Zoom: ") + QString::number(image->ZoomPercent(), 'g', 15) +
                    QStringLiteral(" %") + damage);
}

void TEditImageForm::ClearStatusInfo()
{
    setPanel(2, QString());
}

// The panel is blanked last, so that anything SelectionChanged writes there while the selection is
// being removed does not stay behind.
void TEditImageForm::ClearSelectionInfo()
{
    image->ClearSelection();
    repaintView();
    ClearStatusInfo();
}

void TEditImageForm::repaintView()
{
    image->DoPaint(nullptr);
}

// With the default Title an unnamed picture gives "Edit Image - Untitled -". A changed Title shows
// only when this runs again, for example at the next loaded image.
void TEditImageForm::updateCaption()
{
    const QString name = image->FileName();
    setWindowTitle(name.isEmpty() ? Title + QStringLiteral(" - Untitled -")
                                  : Title + QStringLiteral(" - ") + name);
}

void TEditImageForm::imageImageLoaded()
{
    updateCaption();
}

void TEditImageForm::imageImageSaved()
{
    setPanel(2, QStringLiteral(" - Saved  -       "));
    // Starting a running timer begins its interval anew, so a second save within four seconds
    // keeps its note for the full time.
    savedtimer->start();
}

void TEditImageForm::SelectionChanged()
{
    const QRect r = image->GetSelection();
    // Bottom minus top is one less than QRect::height(): edges 10 and 39 give 29. lastTextHeight
    // is compared with this measure.
    const int h = r.bottom() - r.top();
    QWidget *surface = image->image;
    // With lastTextHeight at 40, a height of 40 shows [[40]], 39 or 41 shows the number in single
    // brackets, and 42 falls through to the coordinates. Zero means there is no earlier text box
    // to match.
    if (lastTextHeight > 0 && std::abs(h - lastTextHeight) <= 1) {
        // A box as tall as the last text box: the pointer gets out of the way of the edge.
        surface->setCursor(Qt::BlankCursor);
        setPanel(2, h == lastTextHeight ? QStringLiteral("[[%1]]      ").arg(h)
                                        : QStringLiteral("[%1]      ").arg(h));
    } else {
        setPanel(2, QStringLiteral("(%1,%2) -> (%3,%4) = (%5 x %6)      ")
                        .arg(r.left())
                        .arg(r.top())
                        .arg(r.right())
                        .arg(r.bottom())
                        .arg(r.right() - r.left())
                        .arg(h));
        // Also brings the pointer back after the branch above has hidden it.
        surface->setCursor(Qt::CrossCursor);
    }
}

// ---- Zoom and undo ----

void TEditImageForm::zoominbtnClick()
{
    // A button or key gives no mouse position to zoom about, so the middle of the surface is
    // passed.
    image->zoomin(image->image->width() / 2, image->image->height() / 2, false);
    ShowImageSize();
}

void TEditImageForm::zoomoutbtnClick()
{
    image->zoomout(image->image->width() / 2, image->image->height() / 2, false);
    ShowImageSize();
}

void TEditImageForm::undobtnClick()
{
    image->Undo();
    ShowImageSize();
}

// ---- Keyboard, showing and activation ----

bool TEditImageForm::handleKey(QKeyEvent *key, bool press)
{
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = mods & Qt::ControlModifier;
    if (!press) {
        // Holding Escape produces repeated releases, which are ignored here. If one of them
        // cleared the selection, the next repeated press would find none and reach QDialog, which
        // closes on Escape.
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() && image->SelectionActive()) {
            ClearSelectionInfo();
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Escape && image->SelectionActive())
        return true; // the release takes the selection off; the window stays open
    if (ctrl && key->key() == Qt::Key_Z) {
        if (mods & Qt::ShiftModifier)
            image->Redo();
        else
            image->Undo();
        ShowImageSize();
        return true;
    }
    // Alt is ruled out because Windows reports AltGr as Ctrl+Alt, and such combinations may type a
    // character. Ctrl+C below has the same condition.
    if (ctrl && !(mods & Qt::AltModifier) && key->key() == Qt::Key_V) {
        // Taken here: a control that ignored it would pass it to its parent, and this filter
        // would see it once more on the way.
        pasteitemClick();
        return true;
    }
    // Calls okbtnClick alone, not the accept() that follows it in the button's click handler. With
    // the flag off the key goes on to the focused control.
    if (ctrl && key->key() == Qt::Key_S && CtrlSToPressOkbtn) {
        okbtnClick();
        return true;
    }
    if (ctrl && !(mods & Qt::AltModifier) && key->key() == Qt::Key_C) {
        image->CopyToClipboard();
        return true;
    }
    // Compares the typed text, not a key code, so the sign works from the main keys and the keypad
    // on any layout.
    if (key->text() == QLatin1String("+")) {
        zoominbtnClick();
        return true;
    }
    if (key->text() == QLatin1String("-")) {
        zoomoutbtnClick();
        return true;
    }
    return false;
}

// Sees the events of the whole application before their receivers do. It has two jobs: offering
// this window's keys to handleKey, and remembering where the mouse is on the view's surface.
bool TEditImageForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // Key events also pass through the native window object, which is not a QWidget; the cast
        // gives null there, so the key is not handled at that stage.
        auto *w = qobject_cast<QWidget *>(watched);
        // Only keys meant for this window; its own dialogs and menus keep theirs.
        if (w && w->window() == this && isVisible() &&
            handleKey(static_cast<QKeyEvent *>(event), type == QEvent::KeyPress))
            return true;
        return false;
    }
    // The position is only noted and the event goes on. As the filter runs ahead of the surface,
    // SurfacePos() is already current when a tool is told of the same event. Qt sends a double
    // click in place of the second press, hence its place in the list.
    if (watched == image->image) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
            type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick)
            m_surfacePos = static_cast<QMouseEvent *>(event)->position().toPoint();
    }
    return false;
}

void TEditImageForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; the setup below is meant for a show made by the program.
    if (event->spontaneous())
        return;
    // setAllowSelecting only stores its flag; this is where it takes effect, so a change made
    // while the window is open waits for the next show.
    selectbtn->setVisible(FAllowSelecting);
    image->SetAllowSelection(FAllowSelecting && selectbtn->isChecked());
    ShowImageSize();
    FOkBtnPressed = false;
}

void TEditImageForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; only the gain
    // counts. That includes coming back from one of the editor's own dialogs, so FOkBtnPressed is
    // cleared then too.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        ShowImageSize();
        FOkBtnPressed = false;
    }
}
