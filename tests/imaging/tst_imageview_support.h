#pragma once

#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <memory>

// A view on the offscreen platform whose drawing surface has the given size.
struct ViewFixture {
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TMyImageScrollBox> view;

    ViewFixture(int surfaceWidth, int surfaceHeight, bool fit = true)
    {
        view = std::make_unique<TMyImageScrollBox>(&prompter, &platform);
        view->SetFitImage(fit);
        view->resize(surfaceWidth + view->VertScrollBar()->width(),
                     surfaceHeight + view->HorzScrollBar()->height());
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
    }

    // Shows the picture the way a host does: hand it in, then paint.
    void show(const QImage &img)
    {
        view->LoadBitmap(&img);
        view->DoPaint(nullptr);
    }
};

// A picture whose every pixel tells where it came from.
inline QImage PatternImage(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 251, y % 241, (x / 251 * 37 + y / 241 * 53) % 256));
    return img;
}

inline QImage UniformImage(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(QColor::fromRgb(colour));
    return img;
}

// Mouse events go straight to the surface, with the buttons held given explicitly.
inline void SendMouse(QWidget *target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
                      QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent ev(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button, held, mods);
    QApplication::sendEvent(target, &ev);
}

inline void Press(QWidget *t, Qt::MouseButton b, QPoint p)
{
    SendMouse(t, QEvent::MouseButtonPress, b, b, p);
}
inline void MoveHeld(QWidget *t, Qt::MouseButtons held, QPoint p)
{
    SendMouse(t, QEvent::MouseMove, Qt::NoButton, held, p);
}
inline void Release(QWidget *t, Qt::MouseButton b, QPoint p)
{
    SendMouse(t, QEvent::MouseButtonRelease, b, Qt::NoButton, p);
}

inline void Wheel(QWidget *target, QPoint pos, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWheelEvent ev(QPointF(pos), target->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                   mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &ev);
}
