/*
 * Runs programs, turns desktop entries into command lines, uses the clipboard, nests the busy
 * cursor and pumps events, checking each result with Qt Test. The cases build their own objects,
 * so what they share is process-wide state: the clipboard, the override cursor and PATH, which a
 * case has to leave usable for the next one. Launch errors come back as text, with an empty string
 * for success. Table-driven cases take their rows from the slot with the same name plus _data and
 * read the columns with QFETCH.
 */
#include "TempTree.h"
#include "base/DesktopEntry.h"
#include "base/DesktopPlatform.h"
#include "base/MessagePump.h"
#include "base/PictureMimeData.h"
#include "base/THourglass.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTimer>
#include <QtTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runAndWaitKeepsTheWindowAnswering();
    void runAndWaitReportsAProgramThatCannotStart();
    void elevatedRunsAreRefused();
    void shellOpenMissingFile();
    // Qt Test finds the rows by name: the slot ending in _data runs first and fills the table,
    // then its partner runs once per row. Renaming one of a pair means renaming the other.
    void desktopEntryProgram_data();
    void desktopEntryProgram();
    void desktopEntryCommand_data();
    void desktopEntryCommand();
    void terminalCommandFindsTheEmulator();
    void filesOnTheClipboardCanBePasted();
    void textOnTheClipboard();
    void clipboardPictureComesEncoded_data();
    void clipboardPictureComesEncoded();
    void hourglassNests();
    void pumpProcessesEventsForTheWholeTime();
};

void TestPlatform::runAndWaitKeepsTheWindowAnswering()
{
    DesktopPlatform platform;
    bool tickedWhileWaiting = false;
    // The timer can only fire if events are processed inside RunAndWait. It is due after 50 ms,
    // well within the 0.4 s that the script sleeps.
    QTimer::singleShot(50, [&] { tickedWhileWaiting = true; });
    TempTree tree;
    // The quoted script has to reach sh as a single argument after -c; split at its blanks, it
    // would never get to the touch. The name done is relative, so it shows which working folder
    // was used.
    const QString error = platform.RunAndWait("/bin/sh", "-c \"sleep 0.4; touch done\"", false, tree.path());
    QCOMPARE(error, QString());
    QVERIFY(tickedWhileWaiting);
    // It returned only after the program had finished its work, in the given folder.
    QVERIFY(QFileInfo::exists(tree.file("done")));
}

void TestPlatform::runAndWaitReportsAProgramThatCannotStart()
{
    DesktopPlatform platform;
    QVERIFY(!platform.RunAndWait("/nonexistent/program", QString(), false, QString()).isEmpty());
}

void TestPlatform::elevatedRunsAreRefused()
{
    DesktopPlatform platform;
    // The flag for an elevated run is the third argument here and the fourth in ShellOpen. The
    // program itself is harmless and needs no rights, so the error points to the flag.
    QVERIFY(!platform.RunAndWait("/bin/true", QString(), true, QString()).isEmpty());
    QVERIFY(!platform.ShellOpen("/bin/true", QString(), QString(), true).isEmpty());
}

void TestPlatform::shellOpenMissingFile()
{
    DesktopPlatform platform;
    TempTree tree;
    QVERIFY(!platform.ShellOpen(tree.file("missing.txt"), QString(), QString(), false).isEmpty());
}

void TestPlatform::desktopEntryProgram_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("program");
    QTest::newRow("plain") << QByteArray("[Desktop Entry]\nName=Viewer\nExec=eog %U\n") << "eog";
    QTest::newRow("quoted path") << QByteArray("[Desktop Entry]\nExec=\"/opt/My Viewer/bin/view\" --new %f\n")
                                 << "/opt/My Viewer/bin/view";
    // A parser that took the first Exec line in the data would answer "other"; the key counts only
    // inside [Desktop Entry].
    QTest::newRow("action section ignored")
        << QByteArray("[Desktop Action new]\nExec=other\n[Desktop Entry]\nExec=main %f\n") << "main";
    QTest::newRow("no exec") << QByteArray("[Desktop Entry]\nName=x\n") << "";
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00Exec=") << "";
}

void TestPlatform::desktopEntryProgram()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, program);
    QString error;
    const QStringList command = LaunchCommandFor(ParseDesktopEntry(entry), QStringLiteral("/apps/v.desktop"),
                                                 QStringLiteral("/d/a.txt"), {}, &error);
    // value(0) gives an empty string for an empty list, so a refused entry matches the rows whose
    // program is "".
    QCOMPARE(command.value(0), program);
    // Either a command or an error comes back, never both and never neither.
    QCOMPARE(error.isEmpty(), !program.isEmpty());
}

void TestPlatform::desktopEntryCommand_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("command"); // empty: refused
    // The blank shows whether the path is split into arguments, and the percent sign whether text
    // that was filled in is searched for codes again.
    const QString file = QStringLiteral("/data/My Files/report 100%.pdf");
    // The same path as a URL: each blank becomes %20 and the percent sign %25.
    const QString url = QStringLiteral("file:///data/My%20Files/report%20100%25.pdf");
    const QStringList term{QStringLiteral("/usr/bin/x-terminal-emulator"), QStringLiteral("-e")};
    QTest::newRow("env with settings") << QByteArray("[Desktop Entry]\nExec=env GDK_BACKEND=x11 viewer %U\n")
                                       << file << QStringList{"env", "GDK_BACKEND=x11", "viewer", url};
    // The @@u and @@ markers pass through untouched; only the %u between them is replaced.
    QTest::newRow("flatpak") << QByteArray("[Desktop Entry]\nExec=/usr/bin/flatpak run --branch=stable "
                                           "--file-forwarding org.x.Viewer @@u %u @@\n")
                             << file << QStringList{"/usr/bin/flatpak",
                                                    "run",
                                                    "--branch=stable",
                                                    "--file-forwarding",
                                                    "org.x.Viewer",
                                                    "@@u",
                                                    url,
                                                    "@@"};
    QTest::newRow("file list") << QByteArray("[Desktop Entry]\nExec=edit --new-window %F\n") << file
                               << QStringList{"edit", "--new-window", file};
    // The code is replaced inside its argument, which stays one argument although the path
    // contains a blank.
    QTest::newRow("file inside an argument") << QByteArray("[Desktop Entry]\nExec=tool --input=%f\n") << file
                                             << QStringList{"tool", "--input=" + file};
    // After C++ unescaping, each inner quote has two backslashes before it. Unescaping the value
    // leaves one, and the quoting rule then turns that and the quote into a plain quote. 100%%
    // becomes 100%.
    QTest::newRow("quoting and escapes")
        << QByteArray("[Desktop Entry]\nExec=\"/opt/My App/run\" \"a \\\\\"b\\\\\" c\" 100%% %f\n") << file
        << QStringList{"/opt/My App/run", "a \"b\" c", "100%", file};
    // %i grows into two arguments, --icon and the icon's name; %c gives the Name value and %k the
    // path of the entry that the test passes in.
    QTest::newRow("icon name and entry")
        << QByteArray("[Desktop Entry]\nName=View\nIcon=view\nExec=v %i %c %k %f\n") << file
        << QStringList{"v", "--icon", "view", "View", "/apps/v.desktop", file};
    // The dropped codes leave no empty arguments behind.
    QTest::newRow("deprecated codes dropped")
        << QByteArray("[Desktop Entry]\nExec=v %d %m %f\n") << file << QStringList{"v", file};
    QTest::newRow("no file code gets the file") << QByteArray("[Desktop Entry]\nExec=viewer --fullscreen\n")
                                                << file << QStringList{"viewer", "--fullscreen", file};
    QTest::newRow("terminal application") << QByteArray("[Desktop Entry]\nExec=vim %F\nTerminal=true\n")
                                          << file << term + QStringList{"vim", file};
    // Replacing %f in first place would run the user's document as a program, so the entry is
    // refused.
    QTest::newRow("the file is never the program")
        << QByteArray("[Desktop Entry]\nExec=%f\n") << file << QStringList();
    QTest::newRow("unknown code") << QByteArray("[Desktop Entry]\nExec=v %z %f\n") << file << QStringList();
    QTest::newRow("unclosed quote") << QByteArray("[Desktop Entry]\nExec=\"v %f\n") << file << QStringList();
    QTest::newRow("blank exec") << QByteArray("[Desktop Entry]\nExec=  \n") << file << QStringList();
}

void TestPlatform::desktopEntryCommand()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, file);
    QFETCH(QStringList, command);
    QString error;
    // The terminal prefix is offered for each row, so the rows without Terminal=true also show
    // that it is left out when not asked for.
    const QStringList built =
        LaunchCommandFor(ParseDesktopEntry(entry), QStringLiteral("/apps/v.desktop"), file,
                         {QStringLiteral("/usr/bin/x-terminal-emulator"), QStringLiteral("-e")}, &error);
    QCOMPARE(built, command);
    QCOMPARE(error.isEmpty(), !command.isEmpty());
    // Without a terminal emulator a terminal application cannot be started.
    if (ParseDesktopEntry(entry).terminal) {
        QVERIFY(LaunchCommandFor(ParseDesktopEntry(entry), QString(), file, {}, &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("terminal")));
    }
}

void TestPlatform::terminalCommandFindsTheEmulator()
{
    TempTree tree;
    const QString emulator = tree.write(QStringLiteral("bin/x-terminal-emulator"), "#!/bin/sh\n");
    QVERIFY(QFile::setPermissions(emulator, QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray savedPath = qgetenv("PATH");
    // With only this folder in PATH, an emulator installed on the machine cannot be found instead.
    qputenv("PATH", QFile::encodeName(tree.file(QStringLiteral("bin"))));
    const QStringList command = TerminalCommand();
    // Restored before the comparison, since a failing QCOMPARE returns at once and would leave the
    // later tests with the short PATH.
    qputenv("PATH", savedPath);
    QCOMPARE(command, (QStringList{emulator, QStringLiteral("-e")}));
}

void TestPlatform::filesOnTheClipboardCanBePasted()
{
    DesktopPlatform platform;
    TempTree tree;
    const QString file = tree.write("report [Info].pdf", "x");
    platform.CopyFilesToClipboard({file});
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QVERIFY(data->hasUrls());
    QCOMPARE(data->urls().constFirst().toLocalFile(), file);
    // This format starts with a line naming the action, followed by the URLs; file managers use it
    // to tell a copy from a cut.
    QVERIFY(data->data("x-special/gnome-copied-files").startsWith("copy\nfile://"));
    QCOMPARE(platform.ClipboardFiles(), QStringList{file});
}

void TestPlatform::textOnTheClipboard()
{
    DesktopPlatform platform;
    platform.CopyTextToClipboard("/data/a b.txt");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/data/a b.txt"));
}

void TestPlatform::clipboardPictureComesEncoded_data()
{
    QTest::addColumn<QStringList>("formats"); // offered, in this order, each with its own bytes
    QTest::addColumn<QString>("taken");       // empty: no encoded picture
    QTest::newRow("png") << QStringList{"image/png"} << "image/png";
    // PNG is offered last and still taken: the preference for it outranks the order of the
    // formats.
    QTest::newRow("png before the others")
        << QStringList{"image/bmp", "image/jpeg", "image/png"} << "image/png";
    QTest::newRow("another image type") << QStringList{"text/plain", "image/bmp"} << "image/bmp";
    // The image/ prefix alone is not enough; the type must also be one that can be read.
    QTest::newRow("a type no reader knows") << QStringList{"image/x-unheard-of"} << QString();
    QTest::newRow("no picture") << QStringList{"text/plain"} << QString();
}

void TestPlatform::clipboardPictureComesEncoded()
{
    QFETCH(QStringList, formats);
    QFETCH(QString, taken);
    auto *data = new QMimeData;
    // Each format carries its own name in its bytes, so the comparison shows which one was picked.
    for (const QString &format : formats)
        data->setData(format, "bytes of " + format.toLatin1());
    QCOMPARE(EncodedPictureFromMimeData(data),
             taken.isEmpty() ? QByteArray() : "bytes of " + taken.toLatin1());

    DesktopPlatform platform;
    // The clipboard takes ownership of data, so it is not deleted here. It may be used only until
    // the next copy replaces it.
    QGuiApplication::clipboard()->setMimeData(data);
    QCOMPARE(platform.ClipboardPictureData(), EncodedPictureFromMimeData(data));
    // A picture copied in this program is Qt's own decoded one: no encoded form to read.
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    platform.CopyImageToClipboard(picture);
    QVERIFY(platform.ClipboardPictureData().isEmpty());
    QCOMPARE(platform.ClipboardImage().size(), QSize(7, 5));
}

void TestPlatform::hourglassNests()
{
    THourglass hourglass;
    // Needs an empty cursor stack, so earlier tests must not leave an override cursor behind.
    QVERIFY(!QGuiApplication::overrideCursor());
    hourglass.On();
    hourglass.On();
    QCOMPARE(hourglass.Count, 2);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    hourglass.Off();
    // One Off against two On calls: the count is 1 and the cursor stays.
    QVERIFY(QGuiApplication::overrideCursor());
    hourglass.Off();
    QVERIFY(!QGuiApplication::overrideCursor());
    hourglass.Off(); // never below zero
    QCOMPARE(hourglass.Count, 0);
    hourglass.On();
    hourglass.On();
    // Drops both levels at once, from 2 to 0, where Off would need two calls.
    hourglass.ForceOff();
    QCOMPARE(hourglass.Count, 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        THourglass scoped;
        // Goes on when constructed and off at the end of the block. It is declared after scoped
        // and therefore destroyed before it.
        HourglassScope busy(scoped);
        QVERIFY(QGuiApplication::overrideCursor());
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestPlatform::pumpProcessesEventsForTheWholeTime()
{
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QElapsedTimer clock;
    clock.start();
    PumpMessagesFor(120);
    QVERIFY(clock.elapsed() >= 120);
    // About twelve ticks fit into 120 ms; asking for two leaves room for a slow machine.
    QVERIFY(ticks >= 2);
    // Zero still processes what is pending once.
    bool ran = false;
    // A queued call runs only when events are processed, so ran stays false unless the pump makes
    // a pass.
    QMetaObject::invokeMethod(
        this, [&] { ran = true; }, Qt::QueuedConnection);
    PumpMessagesFor(0);
    QVERIFY(ran);
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
