/*
 * Reads one file whole into memory, but only after the opened descriptor has passed a run of
 * checks. Data goes into a local buffer and is moved to the caller's bytes only when no check or
 * read has set a problem; otherwise refused() passes the reason on and gives false.
 */
#include "base/PrivateFile.h"

#include "base/FileSystemName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool refused(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool ReadPrivateFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    // Cleared before anything can fail, so that each refusal leaves it empty.
    bytes->clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
    const int fd =
        ::open(FsEncode(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refused(error,
                       errno == ELOOP ? QStringLiteral("It is a symbolic link") : qt_error_string(errno));
    // The facts come from the descriptor, not the path, so they hold for the very file that is
    // read even if the path is replaced meanwhile.
    struct stat st;
    QString problem;
    if (::fstat(fd, &st) != 0)
        problem = qt_error_string(errno);
    else if (!S_ISREG(st.st_mode))
        problem = QStringLiteral("It is not a regular file");
    else if (st.st_uid != ::geteuid())
        problem = QStringLiteral("It is not the user's own");
    else if (st.st_size > maxBytes)
        problem = qt_error_string(EFBIG);
    if (problem.isEmpty()) {
        QByteArray read(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        // A file that grows meanwhile is still held to the size it had.
        while (got < read.size()) {
            const ssize_t n = ::read(fd, read.data() + got, size_t(read.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                problem = qt_error_string(errno);
            if (n <= 0)
                break;
            got += n;
        }
        // A file that shrank ends early with n == 0: that is no failure, and the unfilled tail is
        // cut off.
        read.truncate(got);
        if (problem.isEmpty())
            *bytes = std::move(read);
    }
    ::close(fd);
    if (!problem.isEmpty())
        return refused(error, problem);
    if (error)
        error->clear();
    return true;
}
