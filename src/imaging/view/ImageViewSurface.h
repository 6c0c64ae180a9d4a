#pragma once

#include <QImage>
#include <QWidget>

class TMyImageScrollBox;

// The drawing surface of the image view. What it shows lives in an off-screen canvas
// that the view paints into, so that the inverting selection band stays on it until
// the next paint, and hosts can draw over the picture after each paint.
class ImageViewSurface : public QWidget
{
    Q_OBJECT
public:
    explicit ImageViewSurface(TMyImageScrollBox *view);

    // The canvas, sized to the surface in device pixels (its device pixel ratio is the
    // surface's, so painters on it work in surface coordinates); (re)allocated when the
    // surface size or the screen's scale changed.
    QImage &Canvas();
    const QImage &CanvasImage() const { return m_canvas; }
    // The canvas size the surface needs now.
    QSize CanvasSize() const;
    // The device pixels of the canvas that show a rectangle of the surface.
    QRect CanvasRectOf(const QRect &surfaceRect) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TMyImageScrollBox *m_view;
    QImage m_canvas;
    bool m_pressed = false;
};
