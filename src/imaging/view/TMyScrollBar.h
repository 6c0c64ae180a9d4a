#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <algorithm>

// Hit areas of the bar; "Down" decreases the position, "Up" increases it.
enum TALScrollbarArea { saBtnArrowDown, saBtnArrowUp, saTrackDown, saTrackUp, saScroller, saNone };

// Scroll codes passed with OnScroll.
enum class TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};

// An owner-drawn scroll bar whose thumb can show the visible share of a picture.
class TMyScrollBar : public QWidget
{
    Q_OBJECT
public:
    explicit TMyScrollBar(QWidget *parent = nullptr);

    Qt::Orientation Kind() const { return FKind; }
    void SetKind(Qt::Orientation kind);

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    void SetMin(int v);
    void SetMax(int v);
    void SetPosition(int v);

    int SmallChange() const { return FSmallChange; }
    int LargeChange() const { return FLargeChange; }
    void SetSmallChange(int v);
    void SetLargeChange(int v);
    // The track step in position units. LargeChange doubles as the thumb length in pixels,
    // which is no step at all once the position counts something else (image rows); an owner
    // that knows its page sets it here. 0 (the default) steps by LargeChange.
    int PageStep() const { return FPageStep > 0 ? FPageStep : FLargeChange; }
    void SetPageStep(int v) { FPageStep = std::max(0, v); }

    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int v);
    // The arrow-button length actually used.
    int EffectiveButtonWidth() const;

    int ScrollerWidth() const { return FScrollerWidth; }
    void SetScrollerWidth(int v);

    bool FProportional = false;
    bool FColoredButtons = true;
    bool FDrawBorder = false;

    QColor Color() const { return FColor; }
    void SetColor(const QColor &c);
    QColor ScrollerColor() const { return FScrollerColor; }
    void SetScrollerColor(const QColor &c);
    QColor BarColor = Qt::black;
    QColor ArrowColor = Qt::black;
    QColor BorderColor = Qt::black;

    bool DarkColors() const { return FDarkColors; }
    void SetDarkColors(bool dark);

    void SetEnabled(bool enabled);

    // Geometry of the last layout, for hosts and tests.
    QRect AreaRect(TALScrollbarArea area) const;
    bool ScrollerVisible() const { return FScrollerVisible; }
    TALScrollbarArea MouseDownAt() const { return FMouseDownAt; }
    bool MouseIsDown() const { return FMouseIsDown; }
    bool MouseInControl() const { return FMouseInControl; }
    bool RepeatActive() const { return FTimer.isActive(); }

    QSize sizeHint() const override { return FKind == Qt::Horizontal ? QSize(150, 18) : QSize(18, 150); }

Q_SIGNALS:
    void OnChange(QObject *sender);
    void OnScroll(QObject *sender, TScrollCode code, int &scrollPos);
    void OnPaint(QObject *sender, bool &cont, TALScrollbarArea area);
    void OnMouseIn(QObject *sender);
    void OnMouseOut(QObject *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void Layout();
    void RepeatTick();
    void StepArea(TALScrollbarArea area);
    void PressAt(const QPoint &pt);
    void MoveTo(const QPoint &pt);
    void PaintArea(class QPainter &p, TALScrollbarArea area);
    void DrawArrow(class QPainter &p, const QRect &button, bool first);
    int Along(const QPoint &pt) const { return FKind == Qt::Horizontal ? pt.x() : pt.y(); }
    int Length() const { return FKind == Qt::Horizontal ? width() : height(); }

    Qt::Orientation FKind = Qt::Horizontal;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FSmallChange = 1;
    int FLargeChange = 5;
    int FPageStep = 0;
    int FButtonWidth = 18;
    int FScrollerWidth = 15;
    QColor FColor;
    QColor FScrollerColor;
    bool FDarkColors = false;

    QRect FRects[5];
    bool FScrollerVisible = false;
    bool FMouseInControl = false;
    bool FMouseIsDown = false;
    TALScrollbarArea FMouseDownAt = saNone;
    TALScrollbarArea FRepeatArea = saNone;
    QPoint FLastMouse{-1, -1};
    int FPressOffset = 0;
    QTimer FTimer;
};
