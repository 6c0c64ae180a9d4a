/*
 * Alternates short bursts of event handling with one-millisecond sleeps, so that an idle wait does
 * not keep a processor core busy.
 */
#include "base/MessagePump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

void PumpMessagesFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (timer.elapsed() < milliseconds)
            QThread::msleep(1);
    } while (timer.elapsed() < milliseconds);
}
