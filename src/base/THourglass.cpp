/*
 * Counts nested requests for the busy cursor and touches Qt's stack of override cursors only at
 * the first On and the last Off, or at ForceOff. Without a GUI application it merely counts.
 */
#include "base/THourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace
{
bool haveGui()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

THourglass::~THourglass()
{
    ForceOff();
}

void THourglass::On()
{
    ++Count;
    if (Count == 1 && haveGui())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void THourglass::Off()
{
    // A surplus Off is ignored, so it cannot remove an override cursor set elsewhere.
    if (Count <= 0)
        return;
    --Count;
    if (Count == 0 && haveGui())
        QGuiApplication::restoreOverrideCursor();
}

void THourglass::ForceOff()
{
    if (Count > 0 && haveGui())
        QGuiApplication::restoreOverrideCursor();
    Count = 0;
}

THourglass &THourglass::instance()
{
    static THourglass hourglass;
    return hourglass;
}
