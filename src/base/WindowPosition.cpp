#include "base/WindowPosition.h"

#include "base/NembrelError.h"
#include "base/TIniSettings.h"
#include "base/WindowPlacement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace
{
// The screen's area free of panels, in logical pixels: what a window may cover
// at any scale.
QRect screenArea(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

// The window manager's frame around the client area. Before the window is
// framed it is not known yet: room for a usual title bar and border is kept.
QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (window->isVisible() && frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    return QMargins(8, 36, 8, 8);
}

// A designed minimum size larger than the screen gives way, so that the window can be cut to it.
void resizeWithin(QWidget *window, const QSize &size)
{
    window->setMinimumSize(window->minimumSize().boundedTo(size));
    window->resize(size);
}

// Position and size of the frame: what must lie on the screen.
QRect windowRect(const QWidget *window)
{
    return QRect(window->pos(), window->size().grownBy(frameMargins(window)));
}

// Moves the frame to r's corner; a window cut to the screen gets the client
// size that leaves room for its frame, its minimum size lowered as needed.
void applyWindowRect(QWidget *window, const QRect &r)
{
    const QSize client = r.size().shrunkBy(frameMargins(window));
    if (client != window->size())
        resizeWithin(window, client);
    window->move(r.topLeft());
}

// The client area, in screen coordinates: kept and restored as one rectangle,
// so that a window with a frame lands where it was, maximised or not.
QRect clientRect(const QWidget *window)
{
    // pos() is the frame's corner: before the window is framed, geometry() still
    // gives that corner, so the client's is found by way of the frame.
    const QMargins m = frameMargins(window);
    return QRect(window->pos() + QPoint(m.left(), m.top()), window->size());
}

void applyClientRect(QWidget *window, const QRect &r)
{
    if (r.size() != window->size())
        resizeWithin(window, r.size());
    window->setGeometry(r);
}

bool isResizable(const QWidget *window)
{
    return window->minimumSize() != window->maximumSize();
}
} // namespace

void CentreOnScreen(QWidget *window)
{
    if (window)
        applyWindowRect(window, CentredOnScreen(windowRect(window), screenArea(window)));
}

void KeepOnScreen(QWidget *window, bool lenient)
{
    if (window)
        applyWindowRect(window, KeptOnScreen(windowRect(window), screenArea(window), lenient));
}

void PlaceBeside(QWidget *window, QWidget *other)
{
    if (!window || !other)
        return;
    applyWindowRect(window, PlacedBeside(windowRect(window), windowRect(other), screenArea(window)));
}

void writewindowpos(TIniSettings &settings, QWidget *window, const QString &name)
{
    QCoreApplication::processEvents();
    TWindowPlacement placement;
    placement.maximized = window->isMaximized();
    const QRect normal = window->isMaximized() || window->isFullScreen() ? window->normalGeometry() : QRect();
    placement.normal = normal.isValid() ? normal : clientRect(window);
    try {
        settings.WritePlacement(name, placement, isResizable(window));
    } catch (const NembrelError &) {
        // Losing the window position is not worth a message.
    }
}

void readwindowpos(TIniSettings &settings, QWidget *window, const QString &name, bool oldmethod)
{
    const QPoint remembered = window->pos();
    try {
        // The client area must lie within the screen less the frame around it.
        const TWindowPlacement placement =
            settings.ReadPlacement(name, clientRect(window), isResizable(window),
                                   screenArea(window).marginsRemoved(frameMargins(window)), oldmethod);
        // Nothing remembered, or nothing to change: the window stays where it was put.
        if (placement.normal != clientRect(window))
            applyClientRect(window, placement.normal);
        if (placement.maximized) {
            // After the normal placement has taken effect, so that restoring returns there.
            QPointer<QWidget> guard(window);
            QTimer::singleShot(0, window, [guard] {
                if (guard)
                    guard->setWindowState(guard->windowState() | Qt::WindowMaximized);
            });
        }
    } catch (...) {
        window->move(remembered);
    }
}
