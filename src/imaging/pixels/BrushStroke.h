#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

// The soft round tip of the free-hand pen: side s, premultiplied alpha (Format_ARGB32_Premultiplied),
// tip strength k (percent of full alpha at the centre, before the ramp).
QImage MakeBrushTip(const QColor &colour, int s, int k = 45);

// Composites tip centred on (x, y) over bitmap (24- or 32-bit): premultiplied source-over
// with an extra constant opacity (0..255).
void StampBrush(QImage &bitmap, const QImage &tip, int x, int y, int opacity = 230);

// One free-hand stroke at a time: stamps the tip along the mouse path.
class TPenStroke
{
public:
    void StartStroke(int x, int y, QImage &bitmap, int penWidth, const QColor &penColour);
    void ContinueStroke(int x, int y, QImage &bitmap, int penWidth);
    void EndStroke() { m_active = false; }

    bool Active() const { return m_active; }
    const QImage &Tip() const { return m_tip; }
    // Where the last Start/ContinueStroke stamped, in order.
    const QList<QPoint> &LastStamps() const { return m_stamps; }
    // The pixels the last Start/ContinueStroke may have changed (the tip around every stamp).
    QRect LastRect() const;

    // The editor's stroke.
    static TPenStroke &instance();

private:
    void stamp(QImage &bitmap, int x, int y);

    QImage m_tip;
    int m_opacity = 90; // percent
    QPoint m_last{-1000, -1000};
    bool m_hasLast = false;
    bool m_active = false;
    QList<QPoint> m_stamps;
};
