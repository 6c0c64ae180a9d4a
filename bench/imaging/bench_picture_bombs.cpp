// Loads small files that declare huge pictures, each in a fresh process, and reports how long
// the refusal took and how much memory the process reached. Checks that every one is refused.
// Usage: bench_picture_bombs
#include "PictureBombs.h"
#include "imaging/pixels/PictureDecoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Runs in the child: 0 when the picture was refused, 1 when it loaded, 2 on a setup fault.
// The elapsed time goes back through the pipe.
int LoadInChild(const QString &name, int pipeFd)
{
    int argc = 1;
    char arg0[] = "bench_picture_bombs";
    char *argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    QImage picture;
    QString error;
    const bool loaded = DecodePicture(name, picture, error);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (::write(pipeFd, &ms, sizeof ms) != sizeof ms)
        return 2;
    return loaded ? 1 : 0;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    struct Bomb {
        const char *label;
        const char *file;
        QByteArray bytes;
    };
    const Bomb bombs[] = {
        {"progressive JPEG 16000 x 16000", "bomb.jpg", ProgressiveJpegBomb()},
        {"truncated PNG 16000 x 16000", "bomb.png", TruncatedPngBomb()},
        {"truncated BMP 16000 x 16000", "bomb.bmp", TruncatedBmpBomb()},
        {"truncated GIF 16000 x 16000", "bomb.gif", TruncatedGifBomb()},
        {"PNG 100000 x 100000", "huge.png", HugePng()},
    };
    std::printf("%-32s %8s %10s %12s %s\n", "file", "bytes", "time ms", "peak RSS MB", "result");
    int failures = 0;
    for (const Bomb &b : bombs) {
        const QString name = dir.filePath(QLatin1String(b.file));
        QFile f(name);
        if (b.bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(b.bytes) != b.bytes.size())
            return 2;
        f.close();
        int fds[2];
        if (::pipe(fds) != 0)
            return 2;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            ::_exit(LoadInChild(name, fds[1]));
        }
        ::close(fds[1]);
        double ms = -1;
        const bool gotTime = ::read(fds[0], &ms, sizeof ms) == sizeof ms;
        ::close(fds[0]);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 3;
        const bool refused = gotTime && code == 0;
        // Within 2 s and 1.5 GB, or the refusal is no protection.
        const bool ok = refused && ms < 2000 && usage.ru_maxrss < 1536 * 1024;
        failures += ok ? 0 : 1;
        std::printf("%-32s %8lld %10.1f %12.1f %s\n", b.label, static_cast<long long>(b.bytes.size()), ms,
                    usage.ru_maxrss / 1024.0,
                    ok ? "refused" : (code == 1 ? "LOADED" : (refused ? "TOO SLOW OR BIG" : "CRASHED")));
    }
    return failures == 0 ? 0 : 1;
}
