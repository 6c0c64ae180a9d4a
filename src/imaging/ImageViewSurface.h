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

    // The canvas, sized to the surface; (re)allocated when the surface size changed.
    QImage &Canvas();
    const QImage &CanvasImage() const { return m_canvas; }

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
