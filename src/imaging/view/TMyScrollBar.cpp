/*
 * Draws and drives a scroll bar made of five rectangles: two arrow buttons, two track parts and a
 * thumb. Layout computes them from size, range and position, and painting and hit testing both
 * read the result from FRects, so a change to one of those inputs has to reach Layout before the
 * next paint or press. Presses, timer ticks and drags all move the bar through SetPosition, which
 * clamps the value, lets OnScroll handlers adjust it, lays out again and then emits OnChange.
 * SetPosition does nothing on a disabled bar, so a host has to enable the bar before positioning
 * it.
 */
#include "imaging/view/TMyScrollBar.h"

#include "imaging/pixels/PixelMath.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace
{
const QColor kBtnFace(0xF0, 0xF0, 0xF0);
const QColor kScrollBarColor(0xC8, 0xC8, 0xC8);
const QColor kDarkShadow(0x69, 0x69, 0x69);
const QColor kGray(0x80, 0x80, 0x80);
constexpr int kRepeatMs = 50;
// A held button steps once at the press and repeats after this pause, so a click is one step.
constexpr int kFirstRepeatMs = 400;
} // namespace

TMyScrollBar::TMyScrollBar(QWidget *parent)
    : QWidget(parent), FColor(kBtnFace), FScrollerColor(kScrollBarColor)
{
    resize(150, 18);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    FTimer.setInterval(kRepeatMs);
    connect(&FTimer, &QTimer::timeout, this, &TMyScrollBar::RepeatTick);
    // Called directly because Qt holds back the resize event of a hidden widget until it is shown,
    // and FRects has to be filled before that.
    Layout();
}

void TMyScrollBar::SetKind(Qt::Orientation kind)
{
    if (kind == FKind)
        return;
    FKind = kind;
    // The sides swap, so a bar of 150 by 18 becomes 18 by 150. FKind is set first because Length
    // and Along read it as soon as a layout runs.
    resize(height(), width());
    Layout();
    update();
}

// A value outside 0..FMax is ignored, not clamped. To go from 0..100 to 200..300 call SetMax
// first, since SetMin(200) is refused while FMax is still 100.
void TMyScrollBar::SetMin(int v)
{
    if (v == FMin || v < 0 || v > FMax)
        return;
    FMin = v;
    Layout();
    update();
}

void TMyScrollBar::SetMax(int v)
{
    if (v == FMax || v < 0 || v < FMin)
        return;
    FMax = v;
    if (v < FPosition)
        SetPosition(v);
    Layout();
    update();
}

void TMyScrollBar::SetPosition(int v)
{
    if (!isEnabled())
        return;
    v = std::clamp(v, FMin, FMax);
    if (v == FPosition)
        return;
    FPosition = v;
    int scrollPos = v;
    // FPosition already holds the new value while handlers run. They get scrollPos by reference
    // and may replace it, for instance to snap to a multiple; the replacement is clamped again,
    // and layout and OnChange wait until the value is settled.
    Q_EMIT OnScroll(this, TScrollCode::scPosition, scrollPos);
    if (scrollPos != FPosition)
        FPosition = std::clamp(scrollPos, FMin, FMax);
    Layout();
    update();
    Q_EMIT OnChange(this);
}

// The small step has to stay below FLargeChange, otherwise the call does nothing. From the
// defaults 1 and 5, a small step of 10 is accepted only after SetLargeChange has gone above 10.
void TMyScrollBar::SetSmallChange(int v)
{
    if (v != FSmallChange && v > 0 && v < FLargeChange)
        FSmallChange = v;
}

void TMyScrollBar::SetLargeChange(int v)
{
    if (v == FLargeChange || v < FSmallChange || v <= 0)
        return;
    FLargeChange = v;
    // In proportional mode the large step is also the thumb length in pixels, with the button
    // width as lower limit: a step of 5 with 18 pixel buttons gives a thumb of 18.
    if (FProportional)
        SetScrollerWidth(std::max(v, FButtonWidth));
}

void TMyScrollBar::SetButtonWidth(int v)
{
    if (v == FButtonWidth)
        return;
    FButtonWidth = v;
    Layout();
    update();
}

int TMyScrollBar::EffectiveButtonWidth() const
{
    if (FButtonWidth < 0)
        return 0;
    // Capped at half the bar so that the two buttons cannot overlap: a bar 30 long gets buttons of
    // 15 even if 18 is set.
    return std::min(Length() / 2, FButtonWidth);
}

void TMyScrollBar::SetScrollerWidth(int v)
{
    v = std::max(v, 3);
    if (v == FScrollerWidth)
        return;
    FScrollerWidth = v;
    Layout();
    update();
}

void TMyScrollBar::SetColor(const QColor &c)
{
    FColor = c;
    update();
}

void TMyScrollBar::SetScrollerColor(const QColor &c)
{
    FScrollerColor = c;
    update();
}

void TMyScrollBar::SetDarkColors(bool dark)
{
    FDarkColors = dark;
    FColor = dark ? kDarkShadow : kBtnFace;
    FScrollerColor = dark ? kGray : kScrollBarColor;
    update();
}

void TMyScrollBar::SetEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    // Has to run before setEnabled(false), because SetPosition returns at once on a disabled bar.
    // For the same reason it changes nothing when the bar is being enabled.
    SetPosition(0);
    setEnabled(enabled);
    if (!enabled) {
        FTimer.stop();
        FMouseIsDown = false;
        FMouseDownAt = saNone;
    }
    update();
}

QRect TMyScrollBar::AreaRect(TALScrollbarArea area) const
{
    return area == saNone ? QRect() : FRects[area];
}

void TMyScrollBar::Layout()
{
    const bool horz = FKind == Qt::Horizontal;
    const int bw = EffectiveButtonWidth();
    const int len = Length();
    auto span = [&](int start, int length) {
        return horz ? QRect(start, 0, length, height()) : QRect(0, start, width(), length);
    };
    FRects[saBtnArrowDown] = span(0, bw);
    FRects[saBtnArrowUp] = span(len - bw, bw);
    const int track = (len - bw) - bw;
    const int s = FScrollerWidth;
    int thumbStart = bw;
    int thumbLength = 0;
    // A thumb that does not fit gets zero length at the start of the track, so saTrackUp covers
    // the whole track and can still be clicked.
    FScrollerVisible = s < track;
    if (FScrollerVisible) {
        // The position is scaled over 0..FMax, without FMin, and MoveTo inverts the same scale, so
        // both have to change together. With length 150, buttons 18, thumb 15 and FMax 100, the
        // track is 114 and the free travel 99; position 100 puts the thumb at 18 + 99 = 117,
        // ending at 132 where the last button starts. An FMax of 0 would divide by zero.
        const double p = FMax < 1 ? 0.0 : double(FPosition) / FMax * 100.0;
        thumbStart = bw + RoundHalfEven((track - s) * p / 100.0);
        thumbLength = s;
    }
    FRects[saScroller] = span(thumbStart, thumbLength);
    FRects[saTrackDown] = span(bw, thumbStart - bw);
    FRects[saTrackUp] = span(thumbStart + thumbLength, std::max(0, len - bw - (thumbStart + thumbLength)));
}

void TMyScrollBar::resizeEvent(QResizeEvent *)
{
    Layout();
}

void TMyScrollBar::DrawArrow(QPainter &p, const QRect &button, bool first)
{
    const int side = std::min(button.width(), button.height());
    if (side <= 0)
        return;
    const QRect sq(button.x() + (button.width() - side) / 2, button.y() + (button.height() - side) / 2, side,
                   side);
    // An odd base centres the tip: a button 18 wide gives 17 / 2 = 8, raised to 9, so the base
    // reaches 4 pixels to each side of the tip and the triangle is 5 deep.
    int base = (side - 1) / 2;
    if (base % 2 == 0)
        ++base;
    const int tall = base / 2 + 1;
    const int cx = sq.x() + side / 2;
    const int cy = sq.y() + side / 2;
    QPolygon tri;
    if (FKind == Qt::Vertical) {
        const int top = cy - tall / 2;
        if (first) // pointing up
            tri << QPoint(cx, top) << QPoint(cx - base / 2, top + tall - 1)
                << QPoint(cx + base / 2, top + tall - 1);
        else
            tri << QPoint(cx, top + tall - 1) << QPoint(cx - base / 2, top) << QPoint(cx + base / 2, top);
    } else {
        const int left = cx - tall / 2;
        if (first) // pointing left
            tri << QPoint(left, cy) << QPoint(left + tall - 1, cy - base / 2)
                << QPoint(left + tall - 1, cy + base / 2);
        else
            tri << QPoint(left + tall - 1, cy) << QPoint(left, cy - base / 2) << QPoint(left, cy + base / 2);
    }
    p.setPen(ArrowColor);
    p.setBrush(ArrowColor);
    p.drawPolygon(tri);
}

void TMyScrollBar::PaintArea(QPainter &p, TALScrollbarArea area)
{
    const QRect r = FRects[area];
    const bool thumb = area == saScroller;
    if (thumb && (!FScrollerVisible || !isEnabled()))
        return;
    if (r.isEmpty())
        return;
    p.fillRect(r, thumb && FColoredButtons ? FScrollerColor : FColor);
    if (FDrawBorder) {
        p.setPen(BorderColor);
        p.setBrush(Qt::NoBrush);
        if (area == saBtnArrowDown || area == saBtnArrowUp || thumb) {
            // With a one pixel pen drawRect extends one pixel past the rectangle at the right and
            // bottom, hence the reduction.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else if (FKind == Qt::Horizontal) {
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.bottomLeft(), r.bottomRight());
        } else {
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.drawLine(r.topRight(), r.bottomRight());
        }
    }
    if (area == saBtnArrowDown || area == saBtnArrowUp)
        DrawArrow(p, r, area == saBtnArrowDown);
    if (thumb && r.width() > 7 && r.height() > 7) {
        p.setPen(BarColor);
        const QPoint c = r.center();
        for (int i = -1; i <= 1; ++i) {
            if (FKind == Qt::Horizontal)
                p.drawLine(c.x() + 2 * i, r.top() + 4, c.x() + 2 * i, r.bottom() - 4);
            else
                p.drawLine(r.left() + 4, c.y() + 2 * i, r.right() - 4, c.y() + 2 * i);
        }
    }
}

void TMyScrollBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FColor);
    // A handler that clears cont ends the loop, so this area and those after it show just the
    // background fill.
    for (TALScrollbarArea a : {saBtnArrowDown, saBtnArrowUp, saTrackDown, saTrackUp, saScroller}) {
        bool cont = true;
        Q_EMIT OnPaint(this, cont, a);
        if (!cont)
            break;
        PaintArea(p, a);
    }
}

void TMyScrollBar::PressAt(const QPoint &pt)
{
    FMouseIsDown = true;
    FLastMouse = pt;
    // The loop goes on after a hit, and the thumb is tested last. A track step moves the thumb,
    // and if it lands under the pointer the press turns into a drag.
    for (TALScrollbarArea a : {saBtnArrowDown, saBtnArrowUp, saTrackDown, saTrackUp, saScroller}) {
        if (!FRects[a].contains(pt))
            continue;
        FMouseDownAt = a;
        if (a == saScroller) {
            FPressOffset = Along(pt) - Along(FRects[a].topLeft());
        } else {
            FRepeatArea = a;
            StepArea(a);
            FTimer.start(kFirstRepeatMs);
        }
        update(FRects[a]);
    }
}

void TMyScrollBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        PressAt(event->position().toPoint());
}

// Qt sends this instead of a second press, so without it every other click of a fast series would
// be lost.
void TMyScrollBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        PressAt(event->position().toPoint());
}

void TMyScrollBar::StepArea(TALScrollbarArea area)
{
    switch (area) {
    case saBtnArrowDown:
        SetPosition(std::max(FPosition - FSmallChange, FMin));
        break;
    case saBtnArrowUp:
        SetPosition(std::min(FPosition + FSmallChange, FMax));
        break;
    case saTrackDown:
        SetPosition(std::max(FPosition - PageStep(), FMin));
        break;
    case saTrackUp:
        SetPosition(std::min(FPosition + PageStep(), FMax));
        break;
    default:
        break;
    }
}

void TMyScrollBar::RepeatTick()
{
    // Each step lays out again, so a held track stops repeating once the thumb reaches the pointer
    // and the track rectangle no longer contains it. Leaving a held button stops it as well.
    if (FRepeatArea != saNone && FRepeatArea == FMouseDownAt && FRects[FRepeatArea].contains(FLastMouse)) {
        if (FTimer.interval() != kRepeatMs)
            FTimer.setInterval(kRepeatMs);
        StepArea(FRepeatArea);
        return;
    }
    FTimer.stop();
    MoveTo(FLastMouse);
}

void TMyScrollBar::MoveTo(const QPoint &pt)
{
    FLastMouse = pt;
    if (!FMouseIsDown || FMouseDownAt != saScroller)
        return;
    const int bw = EffectiveButtonWidth();
    const int travel = Length() - 2 * bw - FScrollerWidth;
    if (travel <= 0)
        return;
    // Inverse of the thumb placement in Layout. With buttons 18, travel 99 and a thumb grabbed 5
    // pixels in, a pointer at 122 gives (122 - 18 - 5) / 99 = 100 percent, thus FMax. Results
    // beyond either end are clamped by SetPosition.
    const double p = double(Along(pt) - bw - FPressOffset) / travel * 100.0;
    SetPosition(RoundHalfEven(FMax * p / 100.0));
}

void TMyScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    MoveTo(event->position().toPoint());
}

void TMyScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !FMouseIsDown)
        return;
    FMouseIsDown = false;
    FMouseDownAt = saNone;
    FRepeatArea = saNone;
    FTimer.stop();
    update();
}

void TMyScrollBar::enterEvent(QEnterEvent *)
{
    FMouseInControl = true;
    update();
    Q_EMIT OnMouseIn(this);
}

void TMyScrollBar::leaveEvent(QEvent *)
{
    FMouseInControl = false;
    update();
    Q_EMIT OnMouseOut(this);
    // This point lies in none of the areas, so a repeat that is still running ends at its next
    // tick.
    MoveTo(QPoint(-1, -1));
}
