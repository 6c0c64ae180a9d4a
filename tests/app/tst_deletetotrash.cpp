#include "GridRows.h"
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"

#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "base/FileSystemName.h"
#include "base/TIniSettings.h"
#include "base/Trash.h"
#include "search/TFolderWatcher.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// Delete through the real command in a profile that has never had a desktop:
// HOME without ~/.local/share, the search folder as the working folder, and
// files on other file systems that the test mounts where it may.
class TestDeleteToTrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void deleteGoesToATrash_data();
    void deleteGoesToATrash();

private:
    // Mounts a file system of the kind at a new folder; empty when that cannot be done here.
    QString mount(const QString &kind);
    void makeForm(const QString &folder);
    bool select(const QString &name);

    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QTemporaryDir> mounts;
    QStringList mounted;
    QString workingFolder;
};

namespace
{

QString home()
{
    return QString::fromLocal8Bit(qgetenv("HOME"));
}

QString write(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return path;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

void TestDeleteToTrash::init()
{
    prompter.clear();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
    workingFolder = QDir::currentPath();
}

void TestDeleteToTrash::cleanup()
{
    form.reset();
    QDir::setCurrent(workingFolder);
    for (const QString &point : std::as_const(mounted))
        QProcess::execute(QStringLiteral("umount"), {point});
    mounted.clear();
    mounts.reset();
}

QString TestDeleteToTrash::mount(const QString &kind)
{
    if (::geteuid() != 0)
        return QString();
    if (!mounts)
        mounts = std::make_unique<QTemporaryDir>();
    const QString point = mounts->filePath(kind);
    QDir().mkpath(point);
    QProcess run;
    if (kind == QLatin1String("tmpfs")) {
        run.start(QStringLiteral("mount"),
                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("none"), point});
    } else {
        // A small ext4 file system in a file, as a USB stick would be.
        const QString image = mounts->filePath(QStringLiteral("disk.img"));
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024))
            return QString();
        file.close();
        if (QProcess::execute(QStringLiteral("mkfs.ext4"),
                              {QStringLiteral("-q"), QStringLiteral("-F"), image}) != 0)
            return QString();
        run.start(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, point});
    }
    if (!run.waitForFinished() || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return QString();
    mounted.prepend(point);
    return point;
}

void TestDeleteToTrash::makeForm(const QString &folder)
{
    form = std::make_unique<TForm1>(prompter, platform, *settings, QStringList{folder});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(form->search->notify1()->isStarted() && !form->searching);
    if (!form->recursecb->isChecked()) {
        QTest::mouseClick(form->recursecb, Qt::LeftButton, {}, QPoint(4, form->recursecb->height() / 2));
        QTRY_VERIFY(form->recursecb->isChecked() && !form->searching);
    }
    prompter.clear();
}

bool TestDeleteToTrash::select(const QString &name)
{
    return SelectRowNamed(*form->grid, name) >= 0;
}

void TestDeleteToTrash::deleteGoesToATrash_data()
{
    QTest::addColumn<QString>("place");    // "home", "ext4" or "tmpfs"
    QTest::addColumn<bool>("withData");    // the file has a note
    QTest::addColumn<bool>("clash");       // a file of that name is in the trash already
    QTest::addColumn<QString>("trashDir"); // relative to the place's top; empty: deleted for good
    QTest::newRow("home trash made where missing") << "home" << false << false << ".local/share/Trash";
    QTest::newRow("data files too") << "home" << true << false << ".local/share/Trash";
    QTest::newRow("name clash in the trash") << "home" << false << true << ".local/share/Trash";
    QTest::newRow("second file system") << "ext4" << true << false << ".Trash-%1";
    QTest::newRow("no trash: for good, and said") << "tmpfs" << true << false << "";
}

void TestDeleteToTrash::deleteGoesToATrash()
{
    QFETCH(QString, place);
    QFETCH(bool, withData);
    QFETCH(bool, clash);
    QFETCH(QString, trashDir);
    // A profile without a desktop's folders: the trash has to be made.
    for (const char *left : {"/.local", "/items", "/old"})
        QDir(home() + QLatin1String(left)).removeRecursively();
    QVERIFY(!QFileInfo::exists(home() + QStringLiteral("/.local/share")));
    QString top = home();
    if (place != QLatin1String("home")) {
        top = mount(place);
        if (top.isEmpty())
            QSKIP("A file system cannot be mounted here (needs root, mount and mkfs.ext4)");
    }
    const QString folder = top + QStringLiteral("/items");
    const QString path = write(folder + QStringLiteral("/b.txt"), "b");
    write(folder + QStringLiteral("/a.txt"), "a");
    const QString note =
        withData ? write(folder + QStringLiteral("/___itemdata___/b.txt"), "note") : QString();
    if (clash)
        QVERIFY(MoveToTrash(write(home() + QStringLiteral("/old/b.txt"), "earlier")));
    // The search folder is the working folder: a wrong fall-back would put the file back in the list.
    QVERIFY(QDir::setCurrent(folder));
    makeForm(folder);
    QVERIFY(select(QStringLiteral("b.txt")));

    form->renaming = true; // the result is checked before the folder is listed again
    prompter.answer(true);
    prompter.answer(true);
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+D")));
    QCOMPARE(prompter.texts().first(), QStringLiteral("Are you sure you want to delete this file?"));
    // The question says before anything happens where the file goes.
    const QString forGood =
        QStringLiteral("\r\n\r\nThere is no trash for this location: the file will be deleted for good.");
    QCOMPARE(prompter.calls.first().detail, trashDir.isEmpty() ? path + forGood : path);
    QCOMPARE(prompter.calls.size(), withData ? 2 : 1);
    QVERIFY(!QFileInfo::exists(path));
    if (withData)
        QVERIFY(!QFileInfo::exists(note));
    // Nothing lands beside the working folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             withData ? QStringList({QStringLiteral("___itemdata___"), QStringLiteral("a.txt")})
                      : QStringList{QStringLiteral("a.txt")});
    form->renaming = false;

    if (trashDir.isEmpty()) {
        QVERIFY(!QFileInfo::exists(home() + QStringLiteral("/.local/share/Trash/files/b.txt")));
        return;
    }
    const QString trash =
        top + QLatin1Char('/') + QString(trashDir).replace(QLatin1String("%1"), QString::number(::getuid()));
    QFileInfo trashInfo(trash);
    QVERIFY(trashInfo.isDir());
    QVERIFY(!(trashInfo.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)));
    QStringList trashed;
    for (const QFileInfo &info :
         QDir(trash + QStringLiteral("/files")).entryInfoList(QDir::Files, QDir::Name))
        trashed << info.fileName() + QLatin1Char('=') + QString::fromLatin1(contents(info.filePath()));
    QStringList expected{QStringLiteral("b.txt=b")};
    if (clash)
        expected = QStringList{QStringLiteral("b.2.txt=b"), QStringLiteral("b.txt=earlier")};
    if (withData)
        expected = QStringList{QStringLiteral("b.2.txt=note"), QStringLiteral("b.txt=b")};
    QCOMPARE(trashed, expected);
    QVERIFY(QFileInfo::exists(trash + QStringLiteral("/info/b.txt.trashinfo")));
    QVERIFY(contents(trash + QStringLiteral("/info/b.txt.trashinfo")).contains("[Trash Info]"));
}

int main(int argc, char **argv)
{
    // Before anything reads them: a fresh HOME with no ~/.local/share, and no XDG_DATA_HOME.
    QTemporaryDir freshHome;
    if (!freshHome.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(freshHome.path()));
    qunsetenv("XDG_DATA_HOME");
    QApplication app(argc, argv);
    TestDeleteToTrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deletetotrash.moc"
