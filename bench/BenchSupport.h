#pragma once

// Pictures and figures the benchmarks share.
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <sys/resource.h>
#include <vector>

// Smooth gradients with some noise, closer to a photograph than pure noise.
inline QImage PhotoLike(int w, int h, quint32 seed = 42)
{
    QImage img(w, h, QImage::Format_BGR888);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(12));
            row[3 * x] = uchar((x * 255 / w + n) & 0xFF);
            row[3 * x + 1] = uchar((y * 255 / h + n) & 0xFF);
            row[3 * x + 2] = uchar(((x + y) * 127 / (w + h) + 64 + n) & 0xFF);
        }
    }
    return img;
}

// Smooth gradients, edges and sensor noise, as a photograph has.
inline QImage CameraLike(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    QRandomGenerator rng(12345);
    for (int y = 0; y < h; ++y) {
        uchar *p = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const bool block = ((x / (w / 8 + 1)) + (y / (h / 6 + 1))) % 3 == 0;
            const int base = block ? 200 : 60;
            const int n = int(rng.bounded(21)) - 10;
            p[x * 3] = uchar(std::clamp(base - x * 80 / w + n, 0, 255));
            p[x * 3 + 1] = uchar(std::clamp(base / 2 + y * 120 / h + n, 0, 255));
            p[x * 3 + 2] = uchar(std::clamp(base + (x + y) * 50 / (w + h) + n, 0, 255));
        }
    }
    return img;
}

// 0 for no samples.
inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The machine's load averages over 1, 5 and 15 minutes, which every timing here depends on.
inline QString LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QStringLiteral("?");
}

// Processor time of the whole process (all threads), in ms: on a shared machine it says more
// than the wall clock.
inline double ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Watches the thread it lives on: the longest gap between two turns of its event loop (also
// of a nested one), which is how long the window could neither paint nor answer.
class StallWatchdog
{
public:
    StallWatchdog()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    // Ms; the last stretch up to now counts too.
    double stop()
    {
        m_timer.stop();
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0;
};
