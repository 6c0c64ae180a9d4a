/*
 * Runs a save in place in a forked child that kills itself just before a chosen system call, and
 * tells the parent how it ended. The child passes the save a table of wrapped calls that count
 * themselves before doing the real work. If the save returns, the child sends its counts through a
 * pipe; the parent waits for them, reaps the child and turns its exit status into a ChildSave.
 */
#include "InterruptedSave.h"

#include "imaging/pixels/RewriteInPlace.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Counts first and kills before the real call, so call number stopAt never happens. With stopAt -1
// and the journal renamed by call 5, the kill comes at call 6.
struct Counter {
    int stopAt = 0;
    int calls = 0;
    int journalRename = 0;
    void next()
    {
        ++calls;
        if (calls == stopAt || (stopAt < 0 && journalRename > 0 && calls == journalRename + 1))
            ::raise(SIGKILL);
    }
};

[[noreturn]] void RunChild(const QString &name, const QByteArray &bytes, int stopAt, size_t chunk, int out)
{
    Counter counter;
    counter.stopAt = stopAt;
    RewriteSystemCalls calls = RewriteSystemCalls::System();
    // The wrappers forward to this copy; through calls itself they would call themselves without
    // end.
    const RewriteSystemCalls real = calls;
    calls.allocate = [&](int fd, off_t offset, off_t length) {
        counter.next();
        return real.allocate(fd, offset, length);
    };
    calls.write = [&](int fd, const void *data, size_t size, off_t offset) {
        counter.next();
        return real.write(fd, data, chunk > 0 ? std::min(size, chunk) : size, offset);
    };
    calls.sync = [&](int fd) {
        counter.next();
        return real.sync(fd);
    };
    calls.rename = [&](const char *from, const char *to) {
        counter.next();
        const int r = real.rename(from, to);
        // Only the first rename that succeeds is recorded as the journal's.
        if (r == 0 && counter.journalRename == 0)
            counter.journalRename = counter.calls;
        return r;
    };
    calls.unlink = [&](const char *path) {
        counter.next();
        return real.unlink(path);
    };
    QString error;
    const bool saved = RewriteFileInPlace(name, bytes, error, calls);
    const int report[2] = {counter.calls, counter.journalRename};
    const bool told = ::write(out, report, sizeof report) == ssize_t(sizeof report);
    ::_exit(saved && told ? 0 : 1);
}

} // namespace

ChildSave SaveInChildProcess(const QString &name, const QByteArray &bytes, int stopAt, size_t chunk)
{
    // If the pipe or the fork fails, this goes back unchanged: Lost, with zero counts.
    ChildSave result;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        RunChild(name, bytes, stopAt, chunk, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    // The parent's write end is closed by now, so a child's death ends the pipe and wakes the
    // poll.
    if (child < 0) {
        ::close(pipeEnds[0]);
        return result;
    }
    // A child that hangs is stopped after a minute, and counts as lost.
    int report[2] = {0, 0};
    pollfd wait = {pipeEnds[0], POLLIN, 0};
    if (::poll(&wait, 1, 60000) <= 0)
        ::kill(child, SIGKILL);
    else if (::read(pipeEnds[0], report, sizeof report) != ssize_t(sizeof report))
        report[0] = report[1] = 0;
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.calls = report[0];
    result.journalRename = report[1];
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        result.end = report[0] == 0 ? ChildSave::Killed : ChildSave::Lost;
    else if (WIFEXITED(status))
        result.end = WEXITSTATUS(status) == 0 ? ChildSave::Saved : ChildSave::Failed;
    return result;
}
