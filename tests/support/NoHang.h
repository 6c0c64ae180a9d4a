#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <unistd.h>

// Runs work on a thread of its own and waits at most timeoutMs for it; true
// when it finished in time. Work still waiting on the pipe (FIFO) at pipePath
// by then is set free (the pipe is opened at both ends and closed again, so a
// reader's open returns and its read ends), so that a test of a hang fails
// instead of hanging.
template <typename Work> bool FinishesWithin(int timeoutMs, const QString &pipePath, Work work)
{
    std::future<void> done = std::async(std::launch::async, std::move(work));
    if (done.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready)
        return true;
    const int fd = ::open(QFile::encodeName(pipePath).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    done.wait();
    return false;
}
