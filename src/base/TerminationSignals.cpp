/*
 * Carries a signal from the handler to the event loop: onSignal writes its number into a pipe, the
 * notifier sees the pipe become readable, and readPipe emits terminationRequested. The pipe, the
 * saved handlers and the installed flag are globals because a signal handler has no object to work
 * on. The constructor builds the pipe and notifier before it installs the handlers; the destructor
 * undoes this in reverse order.
 */
#include "base/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int kSignals[] = {SIGTERM, SIGINT};

int wakePipe[2] = {-1, -1};
struct sigaction previous[std::size(kSignals)];
std::atomic<bool> installed{false};

// Runs inside the signal: only async-signal-safe calls.
void onSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    (void)!::write(wakePipe[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    bool expected = false;
    // A second object fails here, stays inactive, and so its destructor leaves the globals alone.
    if (!installed.compare_exchange_strong(expected, true))
        return;
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        installed = false;
        return;
    }
    m_notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls keep the rest of the program unaware; the handler
    // resets itself so that a repeated signal still ends a program that hangs.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &previous[i]);
    m_active = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_active)
        return;
    // Handlers go back first, so that no signal writes to a closed descriptor.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    delete m_notifier;
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    installed = false;
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[16];
    ssize_t count;
    // The pipe is non-blocking, so the loop ends once it is drained.
    while ((count = ::read(wakePipe[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT terminationRequested(bytes[i]);
}
