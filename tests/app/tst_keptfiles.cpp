// The real program and the files it keeps of its own: what a killed writer left
// is cleared at start, and its walk cache is never written through a link or
// waited on as a pipe.
#include "TempTree.h"

#include "base/PathHelpers.h"
#include "search/SearchFolder.h"
#include "search/WalkCacheFile.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class TestKeptFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startRemovesTemporariesOfDeadWriters();
    void windowReplacesAnUnsafeCacheFile_data();
    void windowReplacesAnUnsafeCacheFile();
};

namespace
{

// The program on a fresh profile inside the tree.
class Program
{
public:
    explicit Program(const TempTree &tree)
        : config(tree.file(QStringLiteral("config"))), cache(tree.file(QStringLiteral("cache")))
    {
        QDir().mkpath(config);
        QDir().mkpath(cache);
        QDir().mkpath(tree.file(QStringLiteral("home")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), tree.file(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    QString settingsFolder() const { return config + QStringLiteral("/Brackwin/Nembrel"); }
    QString cacheFolder() const { return cache + QStringLiteral("/Nembrel"); }
    // Ended as a logout ends it: the window closes and writes what it keeps.
    bool terminate()
    {
        return ::kill(pid_t(process.processId()), SIGTERM) == 0 && process.waitForFinished(20000) &&
               process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    const QString config;
    const QString cache;
    QProcess process;
};

// The inotify watches the process holds, over all its descriptors.
int inotifyWatches(qint64 pid)
{
    int watches = 0;
    const QString fdinfo = QStringLiteral("/proc/%1/fdinfo").arg(pid);
    for (const QString &fd : QDir(fdinfo).entryList(QDir::Files)) {
        QFile info(fdinfo + QLatin1Char('/') + fd);
        if (info.open(QIODevice::ReadOnly))
            watches += int(info.readAll().count("inotify wd:"));
    }
    return watches;
}

} // namespace

void TestKeptFiles::startRemovesTemporariesOfDeadWriters()
{
    TempTree tree;
    Program program(tree);
    const QString deadSettings =
        tree.write(QStringLiteral("config/Brackwin/Nembrel/.Nembrel.ini.4fz1.tmp"), "x");
    const QString deadCache =
        tree.write(QStringLiteral("cache/Nembrel/.0a1b-tree.walkcache.9q.tmp"), QByteArray(4096, 'c'));
    // A second window writing its settings holds its file's lock.
    const QString live = tree.write(QStringLiteral("config/Brackwin/Nembrel/.Nembrel.ini.l1ve.tmp"), "x");
    const int liveFd = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(liveFd >= 0);
    QCOMPARE(::flock(liveFd, LOCK_EX), 0);
    program.process.start(QStringLiteral(NEMBREL_PROGRAM), {tree.mkdir(QStringLiteral("photos"))});
    QVERIFY2(program.process.waitForStarted(), qPrintable(program.process.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(deadSettings) && !QFileInfo::exists(deadCache), 30000);
    QVERIFY(program.terminate());
    QVERIFY(QFileInfo::exists(live));
    ::close(liveFd);
}

void TestKeptFiles::windowReplacesAnUnsafeCacheFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file of the user's") << "link";
    QTest::newRow("pipe") << "fifo";
}

void TestKeptFiles::windowReplacesAnUnsafeCacheFile()
{
    QFETCH(QString, kind);
    TempTree tree;
    Program program(tree);
    const QString folder = tree.mkdir(QStringLiteral("photos"));
    tree.write(QStringLiteral("photos/garden.jpg"), "x");
    const QString letter = tree.write(QStringLiteral("home/letter.txt"), "Dear Ann");
    struct stat letterBefore = {};
    QCOMPARE(::stat(QFile::encodeName(letter).constData(), &letterBefore), 0);
    QVERIFY(QDir().mkpath(program.cacheFolder()));
    // The window starts without Recurse.
    const QString path = WalkCacheFilePath(program.cacheFolder(),
                                           SearchFolderBytes(JoinPath(folder, QStringLiteral("*.*"))), false);
    if (kind == "link")
        QVERIFY(QFile::link(letter, path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    program.process.start(QStringLiteral(NEMBREL_PROGRAM), {folder});
    QVERIFY2(program.process.waitForStarted(), qPrintable(program.process.errorString()));
    // The walk has ended once the folder is watched twice: by the window and by the walk cache.
    QTRY_VERIFY_WITH_TIMEOUT(inotifyWatches(program.process.processId()) >= 2, 30000);
    QVERIFY(program.terminate());

    const QFileInfo written(path);
    QVERIFY(written.isFile() && !written.isSymLink());
    QCOMPARE(written.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    struct stat letterAfter = {};
    QCOMPARE(::stat(QFile::encodeName(letter).constData(), &letterAfter), 0);
    QCOMPARE(letterAfter.st_ino, letterBefore.st_ino);
    QCOMPARE(TempTree::contents(letter), QByteArray("Dear Ann"));
}

QTEST_GUILESS_MAIN(TestKeptFiles)
#include "tst_keptfiles.moc"
