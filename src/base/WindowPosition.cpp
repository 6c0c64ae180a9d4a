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
QRect screenArea(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

// Position of the frame, size of the client area: the pair move() and resize() take.
QRect windowRect(const QWidget *window)
{
    return QRect(window->pos(), window->size());
}

// The client area, in screen coordinates: kept and restored as one rectangle,
// so that a window with a frame lands where it was, maximised or not.
QRect clientRect(const QWidget *window)
{
    return window->geometry();
}

void applyClientRect(QWidget *window, const QRect &r)
{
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
        window->move(CentredOnScreen(windowRect(window), screenArea(window)).topLeft());
}

void KeepOnScreen(QWidget *window, bool lenient)
{
    if (window)
        window->move(KeptOnScreen(windowRect(window), screenArea(window), lenient).topLeft());
}

void PlaceBeside(QWidget *window, QWidget *other)
{
    if (!window || !other)
        return;
    window->move(PlacedBeside(windowRect(window), windowRect(other), screenArea(window)).topLeft());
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
        const TWindowPlacement placement = settings.ReadPlacement(
            name, clientRect(window), isResizable(window), screenArea(window), oldmethod);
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
