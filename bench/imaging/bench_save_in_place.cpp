// Saving a 12-megapixel JPEG's bytes over the picture's own file: the rewrite in place with its
// journal against the bare rewrite it replaced (reserve, write, sync), on the disk the folder
// (the first argument, else the current folder) is on.
#include "BenchSupport.h"

#include "base/FileSystemName.h"
#include "imaging/pixels/RewriteInPlace.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

QByteArray Jpeg(const QImage &img, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "jpeg", quality);
    return bytes;
}

// The rewrite as it was before the journal: the original read into memory, then overwritten.
bool BareRewrite(const QString &name, const QByteArray &bytes)
{
    const int fd = ::open(FsEncode(name).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    QByteArray original(qsizetype(st.st_size), Qt::Uninitialized);
    ok = ok && ::pread(fd, original.data(), size_t(original.size()), 0) == ssize_t(original.size());
    ok = ok && ReplaceContentInPlace(RewriteSystemCalls::System(), fd, bytes, st.st_size) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString where = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir(where + QStringLiteral("/bench-save-XXXXXX"));
    if (!dir.isValid())
        return 1;
    // The pointers of unfinished saves go to a state folder of the run's own.
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path()));
    const QImage photo = CameraLike(4000, 3000);
    const QByteArray a = Jpeg(photo, 90);
    const QByteArray b = Jpeg(photo.mirrored(true, false), 85);
    const QString name = dir.filePath(QStringLiteral("photo.jpg"));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(a) != a.size())
        return 1;
    f.close();

    constexpr int kRounds = 9;
    std::vector<double> bare, journalled;
    bool ok = true;
    for (int i = 0; i < kRounds; ++i) {
        const QByteArray &next = i % 2 ? a : b;
        QElapsedTimer t;
        t.start();
        ok &= BareRewrite(name, next);
        bare.push_back(t.nsecsElapsed() / 1e6);
        const QByteArray &back = i % 2 ? b : a;
        QString error;
        t.restart();
        ok &= RewriteFileInPlace(name, back, error);
        journalled.push_back(t.nsecsElapsed() / 1e6);
        QFile check(name);
        ok &= check.open(QIODevice::ReadOnly) && check.readAll() == back;
    }
    const double before = Median(bare), now = Median(journalled);
    std::printf("save in place of a 4000x3000 JPEG (%lld and %lld bytes) on %s: bare rewrite %.1f ms, "
                "with the journal %.1f ms (%.2fx, +%.1f ms), median of %d; load average %s\n",
                qlonglong(a.size()), qlonglong(b.size()), qPrintable(where), before, now, now / before,
                now - before, kRounds, qPrintable(LoadAverage()));
    return ok ? 0 : 1;
}
