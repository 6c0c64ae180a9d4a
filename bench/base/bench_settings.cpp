// The settings store on files far larger than ours: parsing, every key looked
// up once, and one write through the file, for 10,000 and 100,000 keys, all in
// one section and spread over sections of ten keys, and a file near the size limit
// with a section for every key. Then what a hand-edited 15 MB file adds to the
// main window's start (its reads) and exit (its writes, gathered into one, and
// for comparison one write a key). Checks what it reads.
#include "app/MainSettings.h"
#include "base/IniDocument.h"
#include "base/IniFile.h"
#include "base/TIniSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace
{
// Processor time of this process: on a busy machine it shows the work, not the wait.
double cpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QByteArray makeFile(int keys, int keysPerSection)
{
    QByteArray text = "; generated\n";
    for (int i = 0; i < keys; ++i) {
        if (i % keysPerSection == 0)
            text += "\n[Section" + QByteArray::number(i / keysPerSection) + "]\n";
        text += "Key" + QByteArray::number(i) + "=value " + QByteArray::number(i) + '\n';
    }
    return text;
}

QString sectionOf(int key, int keysPerSection)
{
    return QStringLiteral("Section%1").arg(key / keysPerSection);
}

bool run(int keys, int keysPerSection, const QString &folder)
{
    const QByteArray text = makeFile(keys, keysPerSection);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMs();
    const IniDocument document(text);
    const double parseCpuMs = cpuMs() - cpuStart;
    const qint64 parseMs = timer.elapsed();

    timer.restart();
    int found = 0;
    for (int i = 0; i < keys; ++i)
        found += document.value(sectionOf(i, keysPerSection), QStringLiteral("KEY%1").arg(i)) ==
                 QStringLiteral("value %1").arg(i);
    const qint64 lookupMs = timer.elapsed();
    if (found != keys) {
        std::printf("FAIL: %d of %d keys read back\n", found, keys);
        return false;
    }

    const QString path = folder + QStringLiteral("/bench.ini");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    IniFile ini(path);
    timer.restart();
    const auto first = ini.value(sectionOf(keys - 1, keysPerSection), QStringLiteral("Key%1").arg(keys - 1));
    const qint64 loadMs = timer.elapsed();
    timer.restart();
    ini.setValue(sectionOf(0, keysPerSection), QStringLiteral("Key0"), QStringLiteral("changed"));
    const qint64 writeMs = timer.elapsed();
    QFile back(path);
    back.open(QIODevice::ReadOnly);
    QByteArray expected = text;
    expected.replace("Key0=value 0\n", "Key0=changed\n");
    if (first != QStringLiteral("value %1").arg(keys - 1) || back.readAll() != expected) {
        std::printf("FAIL: the file did not read or write as expected\n");
        return false;
    }
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%7d keys, %6d per section (%4.1f MB): parse %4lld ms (processor %4.0f ms), "
                "%d look-ups %4lld ms, file read %4lld ms, one write %4lld ms, peak memory so far %ld MB\n",
                keys, keysPerSection, double(text.size()) / (1 << 20), parseMs, parseCpuMs, keys, lookupMs,
                loadMs, writeMs, usage.ru_maxrss / 1024);
    return true;
}
} // namespace

struct StartAndExit {
    double startMs = 0;
    double exitMs = 0;
    double startCpuMs = 0;
    double exitCpuMs = 0;
    bool ok = false;
};

// The main window's settings traffic: at start its placement and every key
// read; at exit its placement and every key written.
StartAndExit mainWindowRun(const QString &path, bool gathered)
{
    StartAndExit result;
    QElapsedTimer timer;
    timer.start();
    double cpuStart = cpuMs();
    MainSettings read;
    {
        TIniSettings settings;
        settings.setIniFileName(path);
        settings.ReadPlacement(QString(), QRect(0, 0, 800, 600), true, QRect(0, 0, 1920, 1080), false);
        read = ReadMainSettings(settings, false);
    }
    result.startMs = double(timer.nsecsElapsed()) / 1e6;
    result.startCpuMs = cpuMs() - cpuStart;

    MainSettings written = read;
    written.folder = QStringLiteral("/home/user/items");
    written.penWidth = read.penWidth + 1;
    written.folderColumnWidth = 321;
    timer.restart();
    {
        TIniSettings settings;
        settings.setIniFileName(path);
        // The reads of the run are long done; only the writes count here.
        settings.readstring(QStringLiteral("Folder"), QString());
        timer.restart();
        cpuStart = cpuMs();
        if (gathered)
            settings.BeginUpdate();
        TWindowPlacement placement;
        placement.normal = QRect(10, 20, 800, 600);
        settings.WritePlacement(QString(), placement, true);
        WriteMainSettings(settings, written, false);
        if (gathered)
            settings.EndUpdate();
        result.exitMs = double(timer.nsecsElapsed()) / 1e6;
        result.exitCpuMs = cpuMs() - cpuStart;
    }
    TIniSettings check;
    check.setIniFileName(path);
    const MainSettings back = ReadMainSettings(check, false);
    // The rest of the file is kept: a key far behind the ones written still reads (the small
    // file has none, and gives the default).
    const QString far =
        check.readstring(QStringLiteral("Key777"), QStringLiteral("value 777"), QStringLiteral("Section77"));
    result.ok = back.folder == written.folder && back.penWidth == written.penWidth &&
                back.folderColumnWidth == 321 && far == QStringLiteral("value 777");
    return result;
}

// A settings file grown by hand to 15 MB: the main window's section at the top
// holds one key, so that every key written at exit goes in before all the rest.
bool handEditedFile(const QString &folder)
{
    QByteArray text = "[Settings]\nFolder=/old\n";
    const QByteArray rest = makeFile(1000000, 10);
    text += rest.left(rest.lastIndexOf('\n', 15 * 1024 * 1024) + 1);
    const QString small = folder + QStringLiteral("/small.ini");
    const QString big = folder + QStringLiteral("/big.ini");
    for (const auto &[path, bytes] :
         {std::pair{small, QByteArray("[Settings]\nFolder=/old\n")}, {big, text}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    const StartAndExit baseline = mainWindowRun(small, true);
    const StartAndExit gathered = mainWindowRun(big, true);
    {
        QFile file(big);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
    }
    const StartAndExit perKey = mainWindowRun(big, false);
    const bool ok = baseline.ok && gathered.ok && perKey.ok;
    std::printf(
        "hand-edited file of %.1f MB, main window: start %.0f ms (processor %.0f ms; small file %.1f ms), "
        "exit %.0f ms (processor %.0f ms; small file %.1f ms) with one write, %.0f ms (processor %.0f ms) "
        "with one write a key%s\n",
        double(text.size()) / (1 << 20), gathered.startMs, gathered.startCpuMs, baseline.startMs,
        gathered.exitMs, gathered.exitCpuMs, baseline.exitMs, perKey.exitMs, perKey.exitCpuMs,
        ok ? "" : " FAIL: the keys did not read back");
    return ok;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    bool ok = folder.isValid();
    for (const int keys : {10000, 100000})
        for (const int perSection : {keys, 10})
            ok = ok && run(keys, perSection, folder.path());
    // A hand-made or hostile file just under the 16 MB the store reads.
    ok = ok && run(400000, 1, folder.path());
    ok = ok && handEditedFile(folder.path());
    return ok ? 0 : 1;
}
