/*
 * Lets the user adjust eight colour values and shows the effect in two stages: at once on the
 * pixels already on screen, then on the whole picture from a worker thread. A slider change goes
 * through DoAllChanges, which draws the preview and restarts m_settle; the timeout calls
 * startFullPass, and fullPassFinished gives the result to m_command or starts over if the settings
 * have moved on. One pass runs at a time, described by m_passRunning, m_passValues and m_pass.
 * Closing goes through done, which gets the full result on OK and waits out a running pass on
 * Cancel.
 */
#include "imaging/editor/Tcolorcorrectionsform.h"

#include "base/BackgroundWork.h"
#include "base/THourglass.h"
#include "imaging/editor/commands/ColorCorrectionCommand.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace
{
// How long the settings must rest before the whole picture is recomputed.
constexpr int kSettleMs = 150;
} // namespace

Tcolorcorrectionsform::Tcolorcorrectionsform(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("colorcorrectionsform"));
    setWindowTitle(QStringLiteral("Color Corrections"));
    resize(487, 568);
    ClearSelectionRect();

    auto group = [this](const char *name, const QString &caption) {
        auto *g = new QGroupBox(caption, this);
        g->setObjectName(QString::fromLatin1(name));
        return g;
    };
    brightcontgb = group("brightcontgb", QString());
    brightcontgb->setAccessibleName(QStringLiteral("Brightness and contrast"));
    rgbgb = group("rgbgb", QStringLiteral("Color balance"));
    huesatlumgb = group("huesatlumgb", QString());
    huesatlumgb->setAccessibleName(QStringLiteral("Hue, saturation and luminance"));

    auto *g1 = new QGridLayout(brightcontgb);
    const Row bright = addRow(g1, 0, QStringLiteral("Brightness"), "brightspin", "brighttrack", -100, 100, 0);
    const Row cont = addRow(g1, 1, QStringLiteral("Contrast"), "contspin", "conttrack", -100, 100, 0);
    auto *g2 = new QGridLayout(rgbgb);
    const Row red = addRow(g2, 0, QStringLiteral("Red"), "redspin", "redtrack", 0, 255, 128);
    const Row green = addRow(g2, 1, QStringLiteral("Green"), "greenspin", "greentrack", 0, 255, 128);
    const Row blue = addRow(g2, 2, QStringLiteral("Blue"), "bluespin", "bluetrack", 0, 255, 128);
    auto *g3 = new QGridLayout(huesatlumgb);
    const Row hue = addRow(g3, 0, QStringLiteral("Hue"), "huespin", "huetrack", -128, 128, 0);
    const Row sat = addRow(g3, 1, QStringLiteral("Saturation"), "satspin", "sattrack", -128, 128, 0);
    const Row lum = addRow(g3, 2, QStringLiteral("Luminance"), "lumspin", "lumtrack", -128, 128, 0);
    brightspin = bright.spin, brighttrack = bright.track;
    contspin = cont.spin, conttrack = cont.track;
    redspin = red.spin, redtrack = red.track;
    greenspin = green.spin, greentrack = green.track;
    bluespin = blue.spin, bluetrack = blue.track;
    huespin = hue.spin, huetrack = hue.track;
    satspin = sat.spin, sattrack = sat.track;
    lumspin = lum.spin, lumtrack = lum.track;

    defaultsbtn = new QPushButton(QStringLiteral("&Set to defaults"), this);
    defaultsbtn->setObjectName(QStringLiteral("defaultsbtn"));
    defaultsbtn->setAccessibleName(QStringLiteral("Set to defaults"));
    okbtn = new QPushButton(QStringLiteral("&Ok"), this);
    okbtn->setObjectName(QStringLiteral("okbtn"));
    okbtn->setAccessibleName(QStringLiteral("Ok"));
    okbtn->setDefault(true);
    cancelbtn = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelbtn->setObjectName(QStringLiteral("cancelbtn"));
    cancelbtn->setAccessibleName(QStringLiteral("Cancel"));
    connect(defaultsbtn, &QPushButton::clicked, this, &Tcolorcorrectionsform::defaultsbtnClick);
    connect(okbtn, &QPushButton::clicked, this, &Tcolorcorrectionsform::okbtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(defaultsbtn);
    buttons->addStretch(1);
    buttons->addWidget(okbtn);
    buttons->addWidget(cancelbtn);
    auto *main = new QVBoxLayout(this);
    main->addWidget(brightcontgb);
    main->addWidget(rgbgb);
    main->addWidget(huesatlumgb);
    main->addStretch(1);
    main->addLayout(buttons);

    // Its final size is known before the opener places it.
    resize(size().expandedTo(minimumSizeHint()));

    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, &Tcolorcorrectionsform::startFullPass);
}

Tcolorcorrectionsform::~Tcolorcorrectionsform()
{
    try {
        // Keeps a running pass from outliving the dialog. Waiting rethrows what the pass threw,
        // and an exception must not leave a destructor.
        m_pass.waitForFinished();
    } catch (...) {
        // a pass nobody waits for any more
    }
}

Tcolorcorrectionsform::Row Tcolorcorrectionsform::addRow(QGridLayout *grid, int row, const QString &caption,
                                                         const char *spinName, const char *trackName,
                                                         int minimum, int maximum, int start)
{
    auto *label = new QLabel(caption, this);
    // The same label column in every group, so the track bars line up.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Saturation")) + 12);
    auto *track = new QSlider(Qt::Horizontal, this);
    track->setObjectName(QString::fromLatin1(trackName));
    track->setRange(minimum, maximum);
    track->setValue(start);
    track->setTickPosition(QSlider::TicksBelow);
    track->setTickInterval(10);
    track->setPageStep(10);
    track->setAccessibleName(caption);
    auto *spin = new QSpinBox(this);
    spin->setObjectName(QString::fromLatin1(spinName));
    spin->setRange(minimum, maximum);
    spin->setValue(start);
    spin->setAccessibleName(caption + QStringLiteral(" value"));
    // Four characters are enough for the longest value in use, "-128".
    if (auto *edit = spin->findChild<QLineEdit *>())
        edit->setMaxLength(4);
    label->setBuddy(spin);
    grid->addWidget(label, row, 0);
    grid->addWidget(track, row, 1);
    grid->addWidget(spin, row, 2);
    grid->setColumnStretch(1, 1);

    // Connected after the start values are set, so building a row triggers no preview. A typed
    // value goes from spin edit to slider, and a dragged one from slider to spin edit; the loop
    // ends because neither signals when its value stays the same.
    connect(spin, &QSpinBox::valueChanged, track, &QSlider::setValue);
    connect(track, &QSlider::valueChanged, this, [this, spin](int value) {
        // Typing in the spin edit is not disturbed by its own echo.
        if (!spin->hasFocus())
            spin->setValue(value);
        m_changed = true;
        DoAllChanges();
    });
    return {spin, track};
}

QImage Tcolorcorrectionsform::GetCopyOfOriginalBitmap() const
{
    return m_command ? m_command->Original() : QImage();
}

// Reads the sliders alone. They follow the spin edits through addRow's connections, so they hold
// the newest value whichever control was used.
TColorCorrectionValues Tcolorcorrectionsform::Values() const
{
    TColorCorrectionValues v;
    v.brightness = brighttrack->value();
    v.contrast = conttrack->value();
    v.red = redtrack->value();
    v.green = greentrack->value();
    v.blue = bluetrack->value();
    v.hue = huetrack->value();
    v.saturation = sattrack->value();
    v.luminance = lumtrack->value();
    return v;
}

std::optional<QRect> Tcolorcorrectionsform::selection() const
{
    // A left edge equal to NoSelection is the mark for "no selection"; the other three sides are
    // not looked at.
    if (m_selection.left() == NoSelection)
        return std::nullopt;
    return m_selection;
}

void Tcolorcorrectionsform::DoAllChanges()
{
    if (!m_command || m_command->Original().isNull())
        return;
    // The preview comes first because it is immediate; starting the timer again pushes the full
    // pass back. Changes at 0, 100 and 200 ms give one pass, at 350 ms.
    previewOnScreen(Values());
    m_settle->start();
}

void Tcolorcorrectionsform::takeScreenPicture()
{
    // The pixels are taken once, before the first preview is drawn, and kept. Each preview is
    // computed from them, so corrections do not pile up on pixels already corrected. When nothing
    // was painted yet the picture stays null and the next change tries again.
    if (!m_view || !m_screenOrig.isNull())
        return;
    m_screenOn = m_view->PaintedSurfaceRect();
    m_screenFrom = m_view->PaintedPictureRect();
    m_screenCanvas = m_view->SurfaceImage().size();
    if (!m_screenOn.isEmpty() && !m_screenFrom.isEmpty())
        m_screenOrig = m_view->SurfaceImage().copy(m_view->CanvasRectOf(m_screenOn));
}

void Tcolorcorrectionsform::previewOnScreen(const TColorCorrectionValues &values)
{
    takeScreenPicture();
    // A view that has moved or resized since shows nothing to draw over; the full pass follows.
    if (m_screenOrig.isNull() || m_view->PaintedSurfaceRect() != m_screenOn ||
        m_view->PaintedPictureRect() != m_screenFrom || m_view->SurfaceImage().size() != m_screenCanvas)
        return;
    QRect target(QPoint(0, 0), m_screenOn.size());
    if (const auto sel = selection()) {
        // The selection's picture columns and rows, as the screen shows them.
        const auto toScreenX = [this](int px) {
            // Widened before multiplying, so large pictures do not overflow an int. With picture
            // columns 100 to 499 shown 800 pixels wide, column 150 maps to 50 * 800 / 400 = 100.
            return int((long long)(px - m_screenFrom.x()) * m_screenOn.width() / m_screenFrom.width());
        };
        const auto toScreenY = [this](int py) {
            return int((long long)(py - m_screenFrom.y()) * m_screenOn.height() / m_screenFrom.height());
        };
        // A QRect built from two points includes both, so the end is the start of the next picture
        // column less one. At the same scale, a selection at 150 and 50 wide covers screen columns
        // 100 to 199. The intersection cuts off what is scrolled out of view.
        target = QRect(QPoint(toScreenX(sel->left()), toScreenY(sel->top())),
                       QPoint(toScreenX(sel->left() + sel->width()) - 1,
                              toScreenY(sel->top() + sel->height()) - 1))
                     .intersected(target);
        if (target.isEmpty())
            return;
    }
    // The surface keeps device pixels; the preview is worked out and put back in them.
    const QRect onCanvas = m_view->CanvasRectOf(target.translated(m_screenOn.topLeft()));
    const QPoint origin = m_view->CanvasRectOf(m_screenOn).topLeft();
    // The kept pixels begin at origin, so the canvas rectangle is shifted back by it before
    // copying. The leading :: selects the free function that corrects an image, not this class's
    // method of the same name.
    QImage shown = ::DoAllChanges(m_screenOrig.copy(onCanvas.translated(-origin)), values);
    QImage &canvas = m_view->Canvas();
    shown.setDevicePixelRatio(1);
    const double ratio = canvas.devicePixelRatio();
    canvas.setDevicePixelRatio(1); // placed by device pixel, not scaled
    QPainter p(&canvas);
    // Replaces the pixels, alpha included, instead of blending the preview with what an earlier
    // one left there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(onCanvas.topLeft(), shown);
    // The painter has to be finished before the canvas gets its own pixel ratio back.
    p.end();
    canvas.setDevicePixelRatio(ratio);
    m_view->UpdateSurface();
}

void Tcolorcorrectionsform::startFullPass()
{
    if (!m_command || m_command->Original().isNull())
        return;
    if (m_passRunning)
        return; // fullPassFinished starts the next one with the newest settings
    m_passValues = Values();
    m_passRunning = true;
    // Work() is called here, before the thread starts, and the worker gets copies of both
    // callables, so it does not reach into the dialog while the settings change.
    m_pass = QtConcurrent::run([fault = FaultInWork, work = m_command->Work(m_passValues)] {
        if (fault)
            fault();
        return work();
    });
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
        watcher->deleteLater();
        fullPassFinished();
    });
    // Set after the connection, so the finish of a very quick pass is not missed.
    watcher->setFuture(m_pass);
}

void Tcolorcorrectionsform::fullPassFinished()
{
    // waitForFullPass clears the flag when it takes over a pass. The finished signal can still
    // arrive afterwards and must then do nothing.
    if (!m_passRunning)
        return;
    m_passRunning = false;
    // Settings changed during the pass, so its result is out of date: it is dropped unread and a
    // new pass starts with the current values.
    if (m_passValues != Values()) {
        startFullPass();
        return;
    }
    QImage result;
    try {
        result = m_pass.result();
    } catch (...) {
        // The preview stays as the screen shows it; OK computes the result again.
        m_pass = QFuture<QImage>();
        return;
    }
    m_pass = QFuture<QImage>();
    // The picture holds the only copy, so later writes need not copy it.
    m_command->ShowResult(m_passValues, std::move(result));
    if (m_view)
        m_view->DoPaint(nullptr);
}

void Tcolorcorrectionsform::waitForFullPass()
{
    // Stopped first, so that a pending timeout cannot start another pass once this one is over.
    m_settle->stop();
    if (m_passRunning) {
        // A pass that failed says so when its result is asked for.
        RunOffUiThread([this] {
            try {
                m_pass.waitForFinished();
            } catch (...) {
            }
        });
        // Makes a late fullPassFinished return early. m_pass and m_passValues are left alone, so
        // ApplyFullResolution can still use the result.
        m_passRunning = false;
    }
}

void Tcolorcorrectionsform::ApplyFullResolution()
{
    if (!m_command || m_command->Original().isNull() || !m_changed)
        return;
    // Noted now, because waitForFullPass clears the flag.
    const bool wasRunning = m_passRunning;
    waitForFullPass();
    const TColorCorrectionValues values = Values();
    // A pass that was still running is good only if it was started with the values now set;
    // otherwise its result is discarded and the work below is done afresh.
    if (wasRunning && m_passValues == values) {
        QImage result = m_pass.result(); // throws what the pass threw
        m_pass = QFuture<QImage>();
        m_command->ShowResult(values, std::move(result));
    } else {
        m_pass = QFuture<QImage>();
        // An earlier pass may already have put these very values into the picture, and then
        // nothing is left to compute.
        if (m_command->Shows(values))
            return;
        HourglassScope hourglass;
        // The command decides what to run and this callback decides where: off the UI thread. The
        // inner lambda holds work by reference, so RunOffUiThread has to finish it before
        // returning.
        const TPictureChangeResult shown = m_command->Show(values, [this](const std::function<void()> &work) {
            RunOffUiThread([&] {
                if (FaultInWork)
                    FaultInWork();
                work();
            });
        });
        // The command reports a failure as a value; throwing it again here lets done handle it
        // like a failure of the background pass.
        if (shown.failure)
            std::rethrow_exception(shown.failure);
    }
    if (m_view)
        m_view->DoPaint(nullptr);
}

// The values must match the start values the constructor gives addRow. Each spin edit that really
// changes draws a preview, but they all restart the same timer, so one full pass follows. If all
// stand at their defaults already, nothing is recomputed.
void Tcolorcorrectionsform::defaultsbtnClick()
{
    HourglassScope hourglass;
    brightspin->setValue(0);
    contspin->setValue(0);
    redspin->setValue(128);
    greenspin->setValue(128);
    bluespin->setValue(128);
    huespin->setValue(0);
    satspin->setValue(0);
    lumspin->setValue(0);
}

void Tcolorcorrectionsform::okbtnClick()
{
    // accept() leads to done, where the full result is applied, so the button needs no work of its
    // own.
    accept();
}

void Tcolorcorrectionsform::done(int result)
{
    // Cleared on each close, so a failure from an earlier attempt is not reported again.
    m_failure = nullptr;
    if (result == QDialog::Accepted) {
        try {
            ApplyFullResolution();
        } catch (...) {
            // Nothing written: the opener puts the picture back and says why.
            m_failure = std::current_exception();
            // Lets go of the failed pass, so later waits do not meet its exception again.
            m_pass = QFuture<QImage>();
            result = QDialog::Rejected;
        }
    } else {
        // On Cancel the timer is stopped and the pass waited for, so no late result reaches the
        // picture after the dialog has closed.
        waitForFullPass();
    }
    // Gets the changed result: after a failed OK the opener sees Rejected, and m_failure tells it
    // apart from a plain Cancel.
    QDialog::done(result);
}
