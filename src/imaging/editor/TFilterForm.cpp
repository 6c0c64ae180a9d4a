/*
 * Shows a source picture beside its filtered version and leaves the filtering to a callback set by
 * the host. A settings change restarts Timer1; its timeout calls Filterproc, and the picture given
 * back through SetFilteredImage is brought to the source's size and loaded at the left view's
 * zoom. Zooming or scrolling one view moves the other through viewZoomed and SyncViews, with the
 * file-wide syncing flag cutting off the echo. Captions and Filterproc should be set before the
 * dialog is shown, because showEvent reads the captions and runs the filter at once.
 */
#include "imaging/editor/TFilterForm.h"

#include "base/Prompter.h"
#include "base/TBMDSpinEdit.h"
#include "base/THourglass.h"
#include "base/WindowPosition.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace
{
// One flag for every dialog: the bar movements SyncViews itself causes must not sync back.
bool syncing = false;

constexpr int kSettleMs = 100;
constexpr int kSettingWidth = 84;
constexpr int kSettingGap = 24;

// Hands the same pointer back, so creating, naming and storing a control fit in one expression.
// The object name matters beyond debugging: the zoom label is looked up by it.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Copies picture onto area of target row by row, scaled to the area when the sizes differ.
void PutPicture(QImage &target, const QRect &area, const QImage &picture)
{
    QImage part = picture.size() == area.size()
                      ? picture
                      : picture.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The rows are copied as raw bytes, so both pictures must have the same pixel format first.
    part = part.convertToFormat(target.format());
    // Works for formats with whole bytes per pixel, and area must lie inside target. With 32 bits
    // per pixel, an area at left 10 and 50 wide gives bpp 4: each row writes 200 bytes starting at
    // byte 40.
    const int bpp = target.depth() / 8;
    // The non-const scanLine detaches target from any picture sharing its pixels, so other holders
    // of the same image keep theirs unchanged.
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(target.scanLine(area.top() + y) + area.left() * bpp, part.constScanLine(y),
                    size_t(area.width()) * bpp);
}
} // namespace

// The prompter is kept by reference and must outlive the dialog. The controls are children of the
// dialog, so Qt deletes them with it.
TFilterForm::TFilterForm(Prompter &prompter, Platform *platform, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("FilterForm"));
    setMinimumSize(800, 499);
    resize(1172, 624);
    setSizeGripEnabled(true);

    image1 = named(new TMyImageScrollBox(&prompter, platform, this), "image1");
    image2 = named(new TMyImageScrollBox(&prompter, platform, this), "image2");
    // Needs both views to exist already: they become label buddies and go into the layout there.
    buildControls();

    for (TMyImageScrollBox *view : {image1, image2}) {
        view->SetFitImage(true);
        view->SetAllowSelection(false);
        view->SetAllowDragging(true);
        view->SetZoomPercent(100);
        view->setMinimumSize(200, 150);
        connect(view, &TMyImageScrollBox::OnZoom, this, [this, view] { viewZoomed(view); });
        connect(view, &TMyImageScrollBox::OnBeforeSave, this, [this, view] { viewZoomed(view); });
        connect(view, &TMyImageScrollBox::OnScroll, this, [this, view] { SyncViews(view); });
        // The end of a drag brings the other view to where this one stopped.
        connect(view, &TMyImageScrollBox::OnMouseUp, this, [this] { SyncViews(image1); });
    }
    image1->setAccessibleName(QStringLiteral("Original Image"));
    image2->setAccessibleName(QStringLiteral("Filtered Image"));

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFilterForm::Timer1Timer);

    // Where the settings sit beside the method drop-down, as the layout places them.
    layout()->activate();
    // The label is a direct child, so its x is already in dialog coordinates, but the drop-down
    // sits inside methodbox and has to be mapped. With the drop-down at 70 and the label at 250,
    // the shift is 180.
    Deltashift = setting1label->x() - methodcb->mapTo(this, QPoint(0, 0)).x();
    helponfilter.clear();
    CentreOnScreen(this);
}

TFilterForm::~TFilterForm() = default;

void TFilterForm::buildControls()
{
    Label1 = named(new QLabel(QStringLiteral("Original Image"), this), "Label1");
    filteredlabel = named(new QLabel(QStringLiteral("Filtered Image"), this), "filteredlabel");
    Label1->setBuddy(image1);
    filteredlabel->setBuddy(image2);

    methodlabel = named(new QLabel(QStringLiteral("Method"), this), "methodlabel");
    methodcb = named(new QComboBox(this), "methodcb");
    methodcb->addItem(QStringLiteral("Color"));
    methodcb->setAccessibleName(QStringLiteral("Method"));
    methodlabel->setBuddy(methodcb);

    setting1label = named(new QLabel(this), "setting1label");
    setting1label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setting1se = named(new TBMDSpinEdit(this), "setting1se");
    setting2label = named(new QLabel(this), "setting2label");
    setting2label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setting2se = named(new TBMDSpinEdit(this), "setting2se");
    for (TBMDSpinEdit *se : {setting1se, setting2se}) {
        se->SetPrecision(0);
        se->setFixedWidth(kSettingWidth);
        // Connected after SetPrecision, so that call cannot reach settingChange. The handler
        // starts Timer1, which the constructor creates only after buildControls returns, so no
        // setting may be given a value between here and there.
        connect(se, &TBMDSpinEdit::OnChange, this, &TFilterForm::settingChange);
    }
    setting1label->setBuddy(setting1se);
    setting2label->setBuddy(setting2se);

    autoproofcb = named(new QCheckBox(QStringLiteral("Auto-proof"), this), "autoproofcb");
    autoproofcb->setToolTip(QStringLiteral("Show preview in main image"));
    connect(autoproofcb, &QCheckBox::toggled, this, &TFilterForm::autoproofcbClick);
    helpbtn = named(new QPushButton(QStringLiteral("&Help"), this), "helpbtn");
    helpbtn->setToolTip(QStringLiteral("Help with the use of this dialog"));
    // Push buttons in a dialog are auto-default unless told otherwise, and would take the Enter
    // key when focused. Turning this off for Help and Cancel leaves Enter to OK.
    helpbtn->setAutoDefault(false);
    connect(helpbtn, &QPushButton::clicked, this, &TFilterForm::helpbtnClick);
    okbtn = named(new QPushButton(QStringLiteral("&Ok"), this), "okbtn");
    okbtn->setToolTip(QStringLiteral("Accept the filtered image"));
    okbtn->setDefault(true);
    connect(okbtn, &QPushButton::clicked, this, &QDialog::accept);
    cancelbtn = named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelbtn");
    cancelbtn->setAutoDefault(false);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    // The dialog has its own size grip, so the status bar must not add a second one.
    StatusBar1->setSizeGripEnabled(false);
    // No member keeps this label; ZoomText and SyncViews find it by the name "zoompanel" and use
    // the result without a null test, so the name must stay the same in all three places.
    auto *zoom = named(new QLabel(StatusBar1), "zoompanel");
    // Read by its text, which carries the zoom value.
    StatusBar1->addWidget(zoom, 1);

    auto *views = new QGridLayout;
    views->setHorizontalSpacing(20);
    views->addWidget(Label1, 0, 0);
    views->addWidget(filteredlabel, 0, 1);
    views->addWidget(image1, 1, 0);
    views->addWidget(image2, 1, 1);
    views->setRowStretch(1, 1);

    // The drop-down and its gap go together, so hiding them moves the settings left by
    // exactly the distance between the drop-down and the first setting.
    auto *methodbox = named(new QWidget(this), "methodbox");
    auto *methodboxLayout = new QHBoxLayout(methodbox);
    methodboxLayout->setContentsMargins(0, 0, kSettingGap, 0);
    // Adding the drop-down to this layout makes methodbox its parent, which setShowMethodCombo
    // relies on when it hides parentWidget().
    methodboxLayout->addWidget(methodcb);
    QSizePolicy keep = methodlabel->sizePolicy();
    // The hidden label keeps its space, so only the width of the drop-down's box is lost when the
    // method choice is switched off.
    keep.setRetainSizeWhenHidden(true);
    methodlabel->setSizePolicy(keep);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(methodlabel);
    bottom->addWidget(methodbox);
    bottom->addWidget(setting1label);
    bottom->addWidget(setting1se);
    bottom->addSpacing(kSettingGap);
    bottom->addWidget(setting2label);
    bottom->addWidget(setting2se);
    bottom->addStretch(1);
    bottom->addWidget(autoproofcb);
    bottom->addSpacing(12);
    bottom->addWidget(helpbtn);
    bottom->addWidget(okbtn);
    bottom->addWidget(cancelbtn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 0);
    layout->addLayout(views, 1);
    layout->addSpacing(8);
    layout->addLayout(bottom);
    layout->addSpacing(6);
    layout->addWidget(StatusBar1);
}

// ---- Properties ----

const QImage &TFilterForm::SourceImage() const
{
    // A const method still sees image1 as a pointer to a non-const view; as_const makes the call
    // use the const Bitmap().
    return std::as_const(*image1).Bitmap();
}

const QImage &TFilterForm::FilteredImage() const
{
    return std::as_const(*image2).Bitmap();
}

void TFilterForm::setShowMethodCombo(bool on)
{
    FShowMethodCombo = on;
    methodlabel->setVisible(on);
    // Hides the box around the drop-down, not just the drop-down, so that the gap in the box's
    // right margin disappears too.
    methodcb->parentWidget()->setVisible(on);
}

void TFilterForm::setShowSetting1(bool on)
{
    FShowSetting1 = on;
    setting1label->setVisible(on);
    setting1se->setVisible(on);
}

void TFilterForm::setShowSetting2(bool on)
{
    FShowSetting2 = on;
    setting2label->setVisible(on);
    setting2se->setVisible(on);
}

void TFilterForm::setShowAutoProof(bool on)
{
    FShowAutoProof = on;
    autoproofcb->setVisible(on);
}

bool TFilterForm::AutoProof() const
{
    return FShowAutoProof && autoproofcb->isChecked();
}

void TFilterForm::setAutoProof(bool on)
{
    // Read before the box is changed. A real change emits toggled and reaches autoproofcbClick,
    // which makes the callback itself; only off-to-off is left for the test below, so the host is
    // told once in either case.
    const bool was = autoproofcb->isChecked();
    autoproofcb->setChecked(on);
    // Writing the same state again still tells the host that auto-proof is off.
    if (was == on && !on && FShowAutoProof && OnAutoProofOff)
        OnAutoProofOff(this);
}

// ---- Pictures ----

void TFilterForm::SetSourceImage(const QImage *bitmap, const QRect &selection)
{
    if (!bitmap)
        return;
    // A selection that clips to nothing is treated like no selection: the whole picture is loaded.
    const QRect area = selection.isEmpty() ? QRect() : ClipSelection(*bitmap, selection);
    if (area.isEmpty()) {
        image1->LoadBitmap(bitmap);
    } else {
        const QImage part = bitmap->copy(area);
        image1->LoadBitmap(&part);
        image1->FitImageToPaintbox();
    }
    image1->DoPaint(nullptr);
}

void TFilterForm::SetSourceImage(const QImage *bitmap)
{
    SetSourceImage(bitmap, QRect());
}

void TFilterForm::SetFilteredImage(const QImage *bitmap)
{
    if (!bitmap || bitmap->isNull() || bitmap->width() <= 0)
        return;
    const QImage &source = SourceImage();
    QImage shown;
    if (bitmap->size() == source.size()) {
        shown = *bitmap; // shared, not copied
    } else {
        // The filtered view keeps the source's size whatever it is given.
        const QImage &old = FilteredImage();
        // A result of another size is laid over the previous filtered picture, or over black when
        // there is none of the right size. For a 400x300 source and a 200x300 result, the left
        // half is new and the right half keeps what it showed.
        if (old.size() == source.size()) {
            shown = old.copy();
        } else {
            shown = QImage(source.size(), source.format());
            shown.fill(Qt::black);
        }
        // Larger results are cropped, not scaled: 500x300 on a 400x300 source loses its last 100
        // columns. The copy below has exactly the size of area, so PutPicture takes its unscaled
        // path.
        const QRect area = QRect(QPoint(0, 0), bitmap->size()).intersected(shown.rect());
        if (!area.isEmpty())
            PutPicture(shown, area, bitmap->copy(QRect(QPoint(0, 0), area.size())));
    }
    // Loading fits the view; the zoom and scroll position the user chose come back after it.
    const double zoom = 100.0 / image1->ZoomAmount();
    image2->LoadBitmap(&shown);
    // ZoomAmount is the inverse of the zoom factor, so it is divided into 100: an amount of 2
    // means 50 percent, 0.5 means 200 percent.
    image2->SetZoomPercent(zoom);
    image2->DoPaint(nullptr);
    SyncViews(image1);
}

void TFilterForm::FilteredImageToBitmap(QImage *bitmap, const QRect &selection) const
{
    const QImage &filtered = FilteredImage();
    if (!bitmap || bitmap->isNull() || filtered.isNull())
        return;
    const QRect area = selection.isEmpty() ? bitmap->rect() : ClipSelection(*bitmap, selection);
    if (area.isEmpty())
        return;
    // With equal sizes and no partial area, a format conversion replaces the whole bitmap and no
    // rows need copying. The caller's pixel format is kept, as it is in PutPicture.
    if (area == bitmap->rect() && filtered.size() == bitmap->size()) {
        *bitmap = filtered.convertToFormat(bitmap->format());
        return;
    }
    PutPicture(*bitmap, area, filtered);
}

// ---- Settings and the settle timer ----

void TFilterForm::settingChange(QObject *)
{
    // Raises a value below the minimum before the filter can read it. Should SetValue report a
    // change of its own, the nested call finds the value in range and merely restarts the timer.
    if (setting1se->Value() < setting1se->MinValue()) {
        setting1se->SetValue(setting1se->MinValue());
    }
    // Changes in quick succession lead to one filter run.
    Timer1->start(kSettleMs);
}

void TFilterForm::Timer1Timer()
{
    // Matters when the handler is called directly: a timeout still pending is dropped, so the same
    // settings are not filtered twice.
    Timer1->stop();
    if (!Filterproc)
        return;
    // Lasts until the method returns, so it covers the whole callback and also ends if the
    // callback throws.
    HourglassScope hourglass;
    Filterproc(this);
}

// Runs on toggled, so setChecked from code gets here as well as a click. Switching on filters at
// once without waiting for Timer1; switching off calls no filter and only notifies the host, and
// only while the box is meant to be shown.
void TFilterForm::autoproofcbClick()
{
    if (autoproofcb->isChecked()) {
        if (Filterproc)
            Filterproc(this);
    } else if (FShowAutoProof && OnAutoProofOff) {
        OnAutoProofOff(this);
    }
}

void TFilterForm::helpbtnClick()
{
    QString text;
    if (!helponfilter.isEmpty())
        text = helponfilter + QStringLiteral("\r\r");
    text += QStringLiteral("Zoom in or out by using the scroll wheel on your mouse, ") +
            QStringLiteral("and when zoomed-in you can drag the image around, ") +
            QStringLiteral("or use the scroll bars.");
    m_prompter.ShowInfoMessage(text);
}

// ---- Views in step ----

QString TFilterForm::ZoomText() const
{
    return StatusBar1->findChild<QLabel *>(QStringLiteral("zoompanel"))->text();
}

void TFilterForm::SyncViews(TMyImageScrollBox *source)
{
    // Moving the other view's scroll bar can raise its OnScroll, which calls back in here with the
    // roles swapped. The flag ends that nested call before it moves anything.
    if (syncing)
        return;
    syncing = true;
    // Whatever is not image1 counts as the right view, so source must be one of this dialog's two
    // views.
    TMyImageScrollBox *other = source == image1 ? image2 : image1;
    if (other->VertScrollBar()->Position() != source->VertScrollBar()->Position())
        other->VertScrollBar()->SetPosition(source->VertScrollBar()->Position());
    if (other->HorzScrollBar()->Position() != source->HorzScrollBar()->Position())
        other->HorzScrollBar()->SetPosition(source->HorzScrollBar()->Position());
    // Must be reached on each path that set the flag: since all dialogs share it, a return added
    // above would stop the syncing in every one of them.
    syncing = false;
    StatusBar1->findChild<QLabel *>(QStringLiteral("zoompanel"))
        ->setText(QStringLiteral(" Zoom: %1%").arg(RoundHalfEven(image1->ZoomPercent())));
}

// Zoom first, scroll second: equal scroll positions stand for the same part of the picture only
// once both views have the same scale.
void TFilterForm::viewZoomed(TMyImageScrollBox *view)
{
    TMyImageScrollBox *other = view == image1 ? image2 : image1;
    // The exact factor, so both views show the same part of the picture.
    other->SetZoomPercent(100.0 / view->ZoomAmount());
    SyncViews(view);
}

void TFilterForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Skipping them keeps the filter from running again each time.
    if (event->spontaneous())
        return;
    // The settings are known by their captions, which the host sets.
    setting1se->setAccessibleName(setting1label->text().remove(QLatin1Char('&')));
    // text() returns a copy, so removing the mnemonic mark leaves the visible caption alone:
    // "&Radius" is announced as "Radius".
    setting2se->setAccessibleName(setting2label->text().remove(QLatin1Char('&')));
    // Brings the right view in step before Filterproc runs. That run gets nullptr as sender, where
    // Timer1Timer passes the dialog, so a host can tell the opening run from a settings change.
    image2->SetZoomPercent(100.0 / image1->ZoomAmount());
    SyncViews(image1);
    // The right view shows the filtered picture at once.
    if (Filterproc)
        Filterproc(nullptr);
}

void TFilterForm::resizeEvent(QResizeEvent *event)
{
    // The left view's positions on entry. If the base handler or the zooming below shifts them
    // they are written back, and SyncViews then copies them to the right view.
    const int v = image1->VertScrollBar()->Position();
    const int h = image1->HorzScrollBar()->Position();
    QDialog::resizeEvent(event);
    // The layout has resized the views by now; both fit again at the same zoom.
    image2->SetZoomPercent(100.0 / image1->ZoomAmount());
    if (image1->VertScrollBar()->Position() != v)
        image1->VertScrollBar()->SetPosition(v);
    if (image1->HorzScrollBar()->Position() != h)
        image1->HorzScrollBar()->SetPosition(h);
    SyncViews(image1);
}
