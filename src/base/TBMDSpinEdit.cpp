/*
 * Keeps one number and shows it as text, as a gauge and on a drop-down slider. Every change of
 * FValue runs through store(), which limits it, refreshes the views and tells screen readers. User
 * input by stepping, wheel, gauge or slider reaches it through userValue(), which emits OnChange
 * if the value changed; the setters call store() directly and stay silent. Typing also goes to
 * store(), but leaves the text alone until editing ends. m_syncingTrack keeps the slider and the
 * value from driving each other in circles.
 */
#include "base/TBMDSpinEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kGaugeHeight = 5;
constexpr int kTrackRange = 1000;

QColor blend(const QColor &a, const QColor &b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}
} // namespace

TBMDSpinEdit::TBMDSpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    setAccelerated(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setKeyboardTracking(true);

    m_dropButton = new QToolButton(this);
    m_dropButton->setObjectName(QStringLiteral("dropdownbtn"));
    m_dropButton->setArrowType(Qt::DownArrow);
    m_dropButton->setAutoRaise(true);
    m_dropButton->setFocusPolicy(Qt::NoFocus);
    m_dropButton->setCursor(Qt::ArrowCursor);
    m_dropButton->setToolTip(QStringLiteral("Pick the value on a track bar"));
    m_dropButton->setAccessibleName(QStringLiteral("Pick the value on a track bar"));
    // Connected to pressed, not clicked, so the track bar opens as soon as the mouse button goes
    // down.
    connect(m_dropButton, &QToolButton::pressed, this, &TBMDSpinEdit::openTrackBar);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("trackpopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(4, 4, 4, 4);
    m_track = new QSlider(Qt::Horizontal, m_popup);
    m_track->setObjectName(QStringLiteral("trackbar"));
    m_track->setRange(0, kTrackRange);
    m_track->setTickInterval(50);
    m_track->setTickPosition(QSlider::TicksBelow);
    m_track->setAccessibleName(QStringLiteral("Value"));
    layout->addWidget(m_track);
    connect(m_track, &QSlider::valueChanged, this, &TBMDSpinEdit::trackMoved);
    connect(m_track, &QSlider::sliderReleased, m_popup, &QWidget::hide);

    // QLineEdit emits textEdited for the user's edits but not for setText, so the text that
    // store() writes does not come back here as typing.
    connect(lineEdit(), &QLineEdit::textEdited, this, &TBMDSpinEdit::textEdited);
    connect(this, &QAbstractSpinBox::editingFinished, this, &TBMDSpinEdit::finishEditing);
    lineEdit()->setText(FormatValue(FValue));
}

// ---- Value model ----

double TBMDSpinEdit::limited(double v) const
{
    if (!std::isfinite(v))
        v = FMinValue;
    // The value is what the text shows.
    if (FPrecision >= 0) {
        const double scale = std::pow(10.0, FPrecision);
        v = std::round(v * scale) / scale;
    }
    // Equal ends mean no range at all.
    if (FMinValue == FMaxValue)
        return v;
    // The ends may stand in either order, hence the min and max. Clamping follows rounding,
    // because rounding can leave the range: with a maximum of 9.996 and 2 decimals, 9.996 rounds
    // to 10 and is brought back to 9.996.
    return std::clamp(v, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
}

bool TBMDSpinEdit::store(double v, bool rewriteText)
{
    v = limited(v);
    const bool changed = v != FValue;
    FValue = v;
    if (rewriteText) {
        const QString text = FormatValue(v);
        // setText moves the cursor and clears the undo history, so equal text is left untouched.
        if (lineEdit()->text() != text)
            lineEdit()->setText(text);
    }
    if (changed) {
        // A hidden slider is not kept up to date; openTrackBar() positions it before showing it.
        // The flag is already set when the change came from the slider itself, which must not be
        // moved under the user's hand.
        if (!m_syncingTrack && m_popup->isVisible()) {
            m_syncingTrack = true;
            m_track->setValue(int(std::lround(GaugeFraction() * kTrackRange)));
            m_syncingTrack = false;
        }
        update();
        QAccessibleValueChangeEvent event(this, FValue);
        QAccessible::updateAccessibility(&event);
    }
    return changed;
}

void TBMDSpinEdit::SetValue(double v)
{
    store(v, true);
}

void TBMDSpinEdit::userValue(double v)
{
    if (store(v, true))
        Q_EMIT OnChange(this);
}

void TBMDSpinEdit::SetMinValue(double v)
{
    // A new end limits the stored value at once, without OnChange. Set the range before the value:
    // with the default maximum of 100, a value of 150 is cut to 100, and raising the maximum later
    // does not bring it back.
    FMinValue = v;
    store(FValue, true);
    // The gauge depends on the range too, and store() repaints only when the value changed.
    update();
}

void TBMDSpinEdit::SetMaxValue(double v)
{
    FMaxValue = v;
    store(FValue, true);
    update();
}

void TBMDSpinEdit::SetPrecision(int p)
{
    FPrecision = std::clamp(p, -1, 6);
    // Rounds the value itself, not just its text, so digits lost by lowering the precision do not
    // return when it is raised again.
    store(FValue, true);
}

void TBMDSpinEdit::SetValueUnit(const QString &unit)
{
    FValueUnit = unit;
    store(FValue, true);
}

QString TBMDSpinEdit::FormatValue(double v) const
{
    const QLocale loc = locale();
    QString text = FPrecision < 0 ? loc.toString(v, 'g', 4) : loc.toString(v, 'f', FPrecision);
    // With 2 decimals in an English locale, 1234.5 reads 1234.50 rather than 1,234.50.
    text.remove(loc.groupSeparator());
    if (!FValueUnit.isEmpty())
        text += QLatin1Char(' ') + FValueUnit;
    return text;
}

double TBMDSpinEdit::ParseText(const QString &text, bool *ok) const
{
    const QLocale loc = locale();
    const QString point = loc.decimalPoint();
    QString t = text;
    if (!FValueUnit.isEmpty())
        t.remove(FValueUnit);
    QString kept;
    for (const QChar c : t) {
        if (c.isDigit() || c == QLatin1Char('-') || point.contains(c))
            kept += c;
    }
    // Completes numbers that are still being typed: ".5" becomes "0.5" and "5." becomes "5.0".
    if (kept.startsWith(point))
        kept.prepend(QLatin1Char('0'));
    if (kept.endsWith(point))
        kept.append(QLatin1Char('0'));
    if (kept.isEmpty() || kept == QLatin1String("-")) {
        if (ok)
            *ok = true;
        return 0;
    }
    bool parsed = false;
    const double v = loc.toDouble(kept, &parsed);
    if (ok)
        *ok = parsed && std::isfinite(v);
    // On failure, for example for "1-2", the result is the minimum, so a caller that ignores ok
    // still gets a usable number.
    return parsed && std::isfinite(v) ? v : FMinValue;
}

double TBMDSpinEdit::GaugeFraction() const
{
    double lo = FMinValue, hi = FMaxValue;
    if (GaugeMinValue != 0 || GaugeMaxValue != 0) {
        lo = GaugeMinValue;
        hi = GaugeMaxValue;
    }
    // Guards the division below. A reversed range works as well: from 100 down to 0, the value 25
    // gives (25 - 100) / (0 - 100) = 0.75.
    if (hi == lo)
        return 0;
    return std::clamp((FValue - lo) / (hi - lo), 0.0, 1.0);
}

QColor TBMDSpinEdit::GaugeStartColor() const
{
    return palette().color(QPalette::Highlight);
}

// ---- Typing ----

QValidator::State TBMDSpinEdit::validate(QString &input, int &) const
{
    bool ok = false;
    const double v = ParseText(input, &ok);
    // Intermediate rather than Invalid, because the line edit refuses an edit that would make its
    // text Invalid, and the user could not pass through unfinished text.
    if (!ok)
        return QValidator::Intermediate;
    // Out-of-range text is kept while typing (a 1 may become 15); the value is limited.
    return limited(v) == v ? QValidator::Acceptable : QValidator::Intermediate;
}

// Called by Qt for text that is not Acceptable. textEdited() has already stored the limited
// number, so after typing 150 in a range of 0 .. 100 the text becomes that of 100.
void TBMDSpinEdit::fixup(QString &input) const
{
    input = FormatValue(FValue);
}

void TBMDSpinEdit::textEdited(const QString &text)
{
    bool ok = false;
    const double v = ParseText(text, &ok);
    // Text that does not parse counts as the minimum.
    if (store(ok ? v : FMinValue, false))
        Q_EMIT OnChange(this);
}

void TBMDSpinEdit::finishEditing()
{
    bool ok = false;
    const double v = ParseText(lineEdit()->text(), &ok);
    // Typing has normally stored this number already, so userValue() finds no change and OnChange
    // is not emitted a second time.
    userValue(ok ? v : FMinValue);
    // The text shows what the value is, also when it was clamped.
    store(FValue, true);
}

void TBMDSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusOutEvent(event);
    store(FValue, true);
}

void TBMDSpinEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Shortcuts, arrow keys, Backspace and Enter must reach the base class; only plain printable
    // text is filtered below.
    const bool control = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
                         text.isEmpty() || !text.at(0).isPrint();
    if (!control) {
        const QString point = locale().decimalPoint();
        for (const QChar c : text) {
            if (!c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-') && !point.contains(c)) {
                event->accept();
                return; // only numbers are typed here
            }
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

// ---- Stepping ----

void TBMDSpinEdit::stepBy(int steps)
{
    const double lo = std::min(FMinValue, FMaxValue), hi = std::max(FMinValue, FMaxValue);
    double v = FValue + steps * FIncrement;
    if (wrapping() && lo != hi) {
        if (v > hi)
            v = lo;
        else if (v < lo)
            v = hi;
    }
    userValue(v);
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled TBMDSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    // When wrapping, or with equal ends and thus no limits, there is no end at which an arrow
    // could be switched off.
    if (wrapping() || FMinValue == FMaxValue)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (FValue < std::max(FMinValue, FMaxValue))
        e |= StepUpEnabled;
    if (FValue > std::min(FMinValue, FMaxValue))
        e |= StepDownEnabled;
    return e;
}

void TBMDSpinEdit::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units, so a delta of -240 makes -2 steps. Unlike stepBy(), the wheel
    // stops at the ends even when wrapping is on.
    const int steps = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0 && isEnabled() && !isReadOnly())
        userValue(FValue + steps * FIncrement);
    // Accepted even when nothing changed, so that a scrolling parent does not move while the
    // pointer is over the box.
    event->accept();
}

// ---- Gauge ----

QRect TBMDSpinEdit::GaugeRect() const
{
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    const QRect field = style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, this);
    // Measured from the widget's bottom edge: at a height of 30 the gauge covers the rows 23 to
    // 27.
    return QRect(field.left(), height() - kGaugeHeight - 2, field.width(), kGaugeHeight);
}

void TBMDSpinEdit::paintEvent(QPaintEvent *event)
{
    // The base class paints first, otherwise its frame would cover the gauge.
    QAbstractSpinBox::paintEvent(event);
    QPainter p(this);
    const QRect g = GaugeRect();
    p.fillRect(g, palette().color(QPalette::Base).darker(108));
    const double f = GaugeFraction();
    const int filled = int(std::lround(f * g.width()));
    if (filled > 0)
        p.fillRect(QRect(g.left(), g.top(), filled, g.height()),
                   blend(GaugeStartColor(), GaugeEndColor(), f));
}

void TBMDSpinEdit::setFromGauge(int x)
{
    const QRect g = GaugeRect();
    double lo = FMinValue, hi = FMaxValue;
    if (GaugeMinValue != 0 || GaugeMaxValue != 0) {
        lo = GaugeMinValue;
        hi = GaugeMaxValue;
    }
    // Dividing by the width less one lets the last pixel reach the full range: 101 pixels wide,
    // offset 50 gives 0.5 and offset 100 gives 1. The clamp matters while dragging, when x can lie
    // outside the gauge.
    const double f = g.width() > 1 ? std::clamp(double(x - g.left()) / (g.width() - 1), 0.0, 1.0) : 0.0;
    double v = lo + f * (hi - lo);
    // With a step of 0.25, 0.6 becomes round(2.4) * 0.25 = 0.5. userValue() applies the precision
    // and the value range afterwards.
    if (IncrementGauge > 0)
        v = std::round(v / IncrementGauge) * IncrementGauge;
    userValue(v);
}

void TBMDSpinEdit::mousePressEvent(QMouseEvent *event)
{
    // The target is one pixel taller above and two below than the thin painted bar, which makes it
    // easier to hit.
    if (event->button() == Qt::LeftButton && GaugeRect().adjusted(0, -1, 0, 2).contains(event->pos())) {
        m_gaugeDragging = true;
        setFromGauge(event->pos().x());
        event->accept();
        return;
    }
    QAbstractSpinBox::mousePressEvent(event);
}

void TBMDSpinEdit::mouseMoveEvent(QMouseEvent *event)
{
    // Set by a press on the gauge and cleared on release; in between, moves belong to the gauge
    // and do not reach the base class.
    if (m_gaugeDragging) {
        setFromGauge(event->pos().x());
        event->accept();
        return;
    }
    QAbstractSpinBox::mouseMoveEvent(event);
}

void TBMDSpinEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_gaugeDragging) {
        m_gaugeDragging = false;
        event->accept();
        return;
    }
    QAbstractSpinBox::mouseReleaseEvent(event);
}

// ---- Drop-down track bar ----

bool TBMDSpinEdit::TrackBarOpen() const
{
    return m_popup->isVisible();
}

void TBMDSpinEdit::openTrackBar()
{
    if (!isEnabled() || isReadOnly())
        return;
    // Without the flag, placing the slider would write its coarser position back: 33.33 in 0 ..
    // 100 sits at position 333, which trackMoved() would store as 33.3.
    m_syncingTrack = true;
    m_track->setValue(int(std::lround(GaugeFraction() * kTrackRange)));
    m_syncingTrack = false;
    m_popup->resize(std::max(width(), 220), m_popup->sizeHint().height());
    // The popup is a window of its own, so it needs screen coordinates.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_track->setFocus();
}

void TBMDSpinEdit::trackMoved(int position)
{
    if (m_syncingTrack)
        return;
    m_syncingTrack = true;
    // Position 250 of 1000 in a range of 20 .. 60 gives 20 + 40 * 250 / 1000 = 30.
    userValue(FMinValue + (FMaxValue - FMinValue) * position / kTrackRange);
    m_syncingTrack = false;
}

// ---- Layout ----

void TBMDSpinEdit::arrangeChildren()
{
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    const QRect field = style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, this);
    // Nearly square: a field 27 high gives a button 20 wide and 21 high. The text loses the same
    // width.
    const int button = std::max(12, field.height() - kGaugeHeight - 2);
    // The drop-down button sits at the right end of the field, the gauge below both.
    m_dropButton->setGeometry(field.right() - button + 1, field.top(), button,
                              field.height() - kGaugeHeight - 1);
    lineEdit()->setGeometry(field.left(), field.top(), field.width() - button,
                            field.height() - kGaugeHeight - 1);
}

void TBMDSpinEdit::resizeEvent(QResizeEvent *event)
{
    // The base class lays the line edit over the whole field, so the children have to be arranged
    // after it.
    QAbstractSpinBox::resizeEvent(event);
    arrangeChildren();
}

// Adds room for the drop-down button in width and for the gauge in height.
QSize TBMDSpinEdit::sizeHint() const
{
    QSize s = QAbstractSpinBox::sizeHint();
    return QSize(s.width() + 20, s.height() + kGaugeHeight);
}

QSize TBMDSpinEdit::minimumSizeHint() const
{
    QSize s = QAbstractSpinBox::minimumSizeHint();
    return QSize(s.width() + 20, s.height() + kGaugeHeight);
}
