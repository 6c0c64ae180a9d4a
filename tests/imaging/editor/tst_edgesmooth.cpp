// The edge-preserving smooth of developer mode: the editor hands the picture (or the
// selection) to an external program and takes its result back when the program reports with
// the agreed pair or ends. The program here is a small script written by the test.
#include "EditorFixture.h"

#include "imaging/pixels/ExternalFilterRun.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/pixels/Transforms.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QToolButton>

namespace
{
// The channels climb at different rates and wrap at 256: red is 252 at x = 36 and 3 at x = 37.
// Neighbouring pixels differ clearly, and a mirrored or inverted copy cannot be mistaken for the
// original.
QImage Picture(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return img;
}

// Works on a converted copy, so the caller's picture stays as it is. A pixel of (10, 20, 30)
// becomes (245, 235, 225).
QImage Inverted(const QImage &img)
{
    QImage out = img.convertToFormat(QImage::Format_RGB32);
    out.invertPixels();
    return out;
}

// A stand-in for the filter program: notes its arguments, copies result.png (when the test
// left one) to the output file, tells where the editor listens, and, when the test left a
// file "stay", runs until the test leaves a file "quit".
struct FakeFilterProgram {
    // Holds the script, its notes and the flag files, and is removed with this object, which must
    // therefore outlive the run.
    QTemporaryDir dir;
    QString path;

    // If the script cannot be written, nothing executable is left at path and the tests fail when
    // they wait for its files.
    FakeFilterProgram()
    {
        path = dir.filePath(QStringLiteral("smooth-filter"));
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly))
            return;
        // The order matters to the tests. The arguments and the output are written first, then the
        // server name goes to a side file that is renamed, so "server" appears complete and tells
        // that everything before it is done. "result.png" and "stay" must exist before the start,
        // because the script looks for each of them once. Just %1 is filled in by arg(); the %s
        // parts reach printf unchanged.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "d='%1'\n"
                                    "printf '%s\\n' \"$1\" \"$2\" \"$3\" > \"$d/args\"\n"
                                    "[ -e \"$d/result.png\" ] && cp \"$d/result.png\" \"$2\"\n"
                                    "printf '%s\\n' \"$NEMBREL_FILTER_SERVER\" > \"$d/server.part\"\n"
                                    "mv \"$d/server.part\" \"$d/server\"\n"
                                    "[ -e \"$d/stay\" ] || exit 0\n"
                                    "while [ ! -e \"$d/quit\" ]; do sleep 0.05; done\n")
                         .arg(dir.path())
                         .toUtf8());
        // Closed before anyone runs it: the text must be flushed, and a file still open for
        // writing may be refused for execution.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The script tests for existence alone, so an empty file is enough.
    void touch(const char *name) const
    {
        QFile f(file(name));
        (void)f.open(QIODevice::WriteOnly);
    }
    // Empty as long as the script has not written its note; trimming drops the newline added by
    // printf.
    QString server() const
    {
        QFile f(file("server"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
};

// The item sits one level down, so the path names the submenu first. As the check returns from
// this helper alone, the tests confirm the start by waiting for a prompt or for the script's
// files.
void RunFromImageMenu(EditorFixture &f)
{
    f.press(QPoint(40, 30), Qt::RightButton);
    if (QMenu *menu = OpenMenu())
        QVERIFY(ClickMenuPath(menu, {QStringLiteral("T2"), QStringLiteral("imageedgepreservingsmoothitem")}));
    f.release(QPoint(40, 30), Qt::RightButton);
}

// Sends one line to the editor as a program would and waits until the editor has read it
// (it closes the connection after one message).
bool Send(const QString &server, const QByteArray &line)
{
    // True means that the editor closed the connection, so the caller may check at once what the
    // message did. False means that no connection came about within 5 seconds or that it stayed
    // open for 10.
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(line);
    socket.flush();
    // The editor lives in this same process and needs the event loop to accept and read. qWaitFor
    // keeps that loop running, where a blocking wait on the socket would hold the editor up.
    return QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 10000);
}
} // namespace

// The tests steer the script through its flag files: with "stay" a message can arrive while the
// program still runs, without it the program's end is all the editor gets.
class TestEdgeSmooth : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void missingProgram_data();
    void missingProgram();
    void wrongMessagesAreIgnoredUntilTheProgramEnds_data();
    void wrongMessagesAreIgnoredUntilTheProgramEnds();
    void agreedMessageWritesIntoTheSelection();
    void programEndsWithoutOutput();
    void resultArrivingDuringATransformIsAppliedAfterIt();
};

void TestEdgeSmooth::missingProgram_data()
{
    QTest::addColumn<bool>("besideTheProgram");
    QTest::newRow("given program") << false;
    QTest::newRow("beside the program") << true;
}

void TestEdgeSmooth::missingProgram()
{
    QFETCH(bool, besideTheProgram);
    const QImage original = Picture(120, 90);
    EditorFixture f(original);
    f.editor->setSmoothing(true);
    QTemporaryDir dir;
    // In the second case FilterProgram is left alone, so the editor's own default path is what
    // gets tested.
    const QString program = besideTheProgram ? TEditImageForm::DefaultFilterProgram()
                                             : dir.filePath(QStringLiteral("no-such-filter"));
    if (!besideTheProgram)
        f.editor->FilterProgram = program;
    // The test means something only if neither path exists, so this is settled before the command
    // runs.
    QVERIFY(!QFileInfo::exists(program));
    RunFromImageMenu(f);
    QTRY_COMPARE(f.prompter.calls.size(), 1);
    QCOMPARE(f.prompter.last().kind, QStringLiteral("info"));
    QCOMPARE(f.prompter.last().text, QStringLiteral("Filtering program not found"));
    QCOMPARE(f.prompter.last().detail, program);
    // The path is checked before anything is started, so the platform has recorded no call.
    QVERIFY(f.platform.calls.isEmpty());
    QVERIFY(SamePixels(f.editor->Picture(), original));
    QVERIFY(!f.editor->Modified());
}

// The first three rows spoil one part of the agreed line each; the others keep off its form, with
// an extra word, with numbers not written in decimal, or with 200 bytes that have no line end.
void TestEdgeSmooth::wrongMessagesAreIgnoredUntilTheProgramEnds_data()
{
    QTest::addColumn<QByteArray>("line");
    using namespace FilterDone;
    QTest::newRow("pair swapped") << Line(kMessage, kSecond, kFirst);
    QTest::newRow("first value wrong") << Line(kMessage, kFirst + 1, kSecond);
    QTest::newRow("other message") << Line(kMessage + 1, kFirst, kSecond);
    QTest::newRow("extra word") << QByteArray(Line(kMessage, kFirst, kSecond).trimmed() + " 7\n");
    QTest::newRow("in hex") << QByteArray("0x406 0x4E4D4252 0x534D5448\n");
    QTest::newRow("noise") << QByteArray(200, 'x');
}

void TestEdgeSmooth::wrongMessagesAreIgnoredUntilTheProgramEnds()
{
    QFETCH(QByteArray, line);
    const QImage original = Picture(120, 90);
    EditorFixture f(original);
    f.editor->setSmoothing(true);
    FakeFilterProgram program;
    f.editor->FilterProgram = program.path;
    const QImage result = Inverted(original);
    // In place before the start, so the script copies it to the output file right away. A wrongly
    // accepted message would then find a usable result and change the picture.
    QVERIFY(result.save(program.file("result.png")));
    program.touch("stay");
    RunFromImageMenu(f);
    // Once this file exists the arguments are noted and the output is copied, so the checks below
    // do not race the script.
    QTRY_VERIFY(QFileInfo::exists(program.file("server")));

    // Started without a shell: the program with the input, the output and the method word.
    QCOMPARE(f.platform.kinds(), QStringList{QStringLiteral("child")});
    const QStringList args = f.platform.calls.first().args;
    QCOMPARE(args.size(), 4);
    QCOMPARE(args[0], program.path);
    QCOMPARE(QFileInfo(args[1]).fileName(), QStringLiteral("inputfile_____pb.png"));
    QCOMPARE(QFileInfo(args[2]).fileName(), QStringLiteral("outputfile_____pb.png"));
    QCOMPARE(QFileInfo(args[1]).absolutePath(), QFileInfo(args[2]).absolutePath());
    QCOMPARE(args[3], QStringLiteral("dummy"));
    // PNG keeps every pixel, so the input file can be compared exactly.
    QVERIFY(SamePixels(QImage(args[1]), original));
    QCOMPARE(program.server(), f.editor->FilterServerName());

    QVERIFY(Send(program.server(), line));
    // The result is lying ready and the message has been read, so an unchanged picture shows that
    // the message was refused, not that it came too early.
    QVERIFY(SamePixels(f.editor->Picture(), original));
    QVERIFY(!f.editor->Modified());
    QVERIFY(f.prompter.calls.isEmpty());

    // The program's end completes the run.
    program.touch("quit");
    // The script looks for "quit" every 0.05 seconds, and the editor then has to notice the exit,
    // hence the wait.
    QTRY_VERIFY(f.editor->Modified());
    QVERIFY(SamePixels(f.editor->Picture(), result));
    QVERIFY(f.prompter.calls.isEmpty());
    // An empty server name marks the run as over.
    QVERIFY(f.editor->FilterServerName().isEmpty());
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(SamePixels(f.editor->Picture(), original));
    QVERIFY(!f.editor->image->CanUndo());
}

void TestEdgeSmooth::agreedMessageWritesIntoTheSelection()
{
    const QImage original = Picture(300, 200);
    EditorFixture f(original);
    f.editor->setSmoothing(true);
    FakeFilterProgram program;
    f.editor->FilterProgram = program.path;
    // Keeps the program alive, so that it is the message and not the program's end that brings the
    // result in.
    program.touch("stay");
    f.clickTool(f.editor->selectbtn);
    QRect selection;
    bool clicked = false;
    // Set before the drag, which opens the menu when it ends.
    WhenMenuOpens([&](QMenu *menu) {
        selection = f.editor->image->GetSelection();
        clicked = ClickMenuPath(menu, {QStringLiteral("T1"), QStringLiteral("edgepreservingsmoothitem")});
    });
    // The program's result must be in place before it reports; the selection decides its size.
    const QRect area(QPoint(40, 30), QPoint(199, 149));
    // Cut from the same place as the selection. The two corner points are inclusive, so the area
    // is 160 by 120 pixels: 40 to 199 across and 30 to 149 down.
    const QImage result = Inverted(original.copy(area));
    QVERIFY(result.save(program.file("result.png")));
    f.drag(QPoint(40, 30), QPoint(200, 150));
    QVERIFY(clicked);
    QTRY_VERIFY(QFileInfo::exists(program.file("server")));
    const QRect used(selection.left(), selection.top(), selection.right() - selection.left(),
                     selection.bottom() - selection.top());
    // Confirms that the drag selected the area the result was made for; with another size the
    // comparison further down would mean nothing.
    QCOMPARE(used, area);
    QVERIFY(SamePixels(QImage(f.platform.calls.first().args[1]), original.copy(area)));
    // The selection is already gone while the program still runs, so the editor has to remember by
    // itself where the result belongs.
    QVERIFY(!f.editor->image->SelectionActive());

    QVERIFY(Send(program.server(),
                 FilterDone::Line(FilterDone::kMessage, FilterDone::kFirst, FilterDone::kSecond)));
    QTRY_VERIFY(f.editor->Modified());
    // Built pixel by pixel: (0, 0) of the result lands on (40, 30) of the picture, and everything
    // outside the area keeps its old colour.
    QImage expected = original.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            expected.setPixel(area.left() + x, area.top() + y, result.pixel(x, y));
    QVERIFY(SamePixels(f.editor->Picture(), expected));

    // The program ending afterwards changes nothing more.
    program.touch("quit");
    QTRY_VERIFY(f.editor->FilterServerName().isEmpty());
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(SamePixels(f.editor->Picture(), original));
    // One undo empties the history, so the message and the later exit together made a single step.
    QVERIFY(!f.editor->image->CanUndo());
    QVERIFY(f.prompter.calls.isEmpty());
}

void TestEdgeSmooth::programEndsWithoutOutput()
{
    const QImage original = Picture(120, 90);
    EditorFixture f(original);
    f.editor->setSmoothing(true);
    FakeFilterProgram program;
    f.editor->FilterProgram = program.path;
    // Neither "stay" nor "result.png" was left, so the script notes its arguments and exits with
    // 0. The missing output has to count as a failure although the exit code reports success.
    RunFromImageMenu(f);
    QTRY_COMPARE(f.prompter.texts(), QStringList{QStringLiteral("Error processing smooth filter")});
    // Shows that the program did run, so the message is about its result and not about a program
    // that was not found.
    QVERIFY(QFileInfo::exists(program.file("args")));
    QVERIFY(SamePixels(f.editor->Picture(), original));
    QVERIFY(!f.editor->Modified());
    QVERIFY(!f.editor->image->CanUndo());
}

void TestEdgeSmooth::resultArrivingDuringATransformIsAppliedAfterIt()
{
    const QImage original = Picture(120, 90);
    EditorFixture f(original);
    f.editor->setSmoothing(true);
    FakeFilterProgram program;
    f.editor->FilterProgram = program.path;
    // A mirrored copy differs from both the original and its negative, so the three states checked
    // below cannot be confused.
    const QImage result = original.mirrored(true, false);
    QVERIFY(result.save(program.file("result.png")));
    program.touch("stay");
    RunFromImageMenu(f);
    QTRY_VERIFY(QFileInfo::exists(program.file("server")));

    // The program reports just as Negative is chosen: its message is waiting when the
    // transform takes its undo copy and runs.
    QLocalSocket socket;
    f.press(QPoint(40, 30), Qt::RightButton);
    QMenu *menu = OpenMenu();
    QVERIFY(menu);
    QVERIFY(ClickMenuPath(menu, {QStringLiteral("T2")}));
    QMenu *transforms = nullptr;
    // The submenu is fetched by its object name so that the last click can be made on it directly,
    // after the message has been sent.
    for (QAction *a : menu->actions())
        if (a->objectName() == QStringLiteral("T2"))
            transforms = a->menu();
    QVERIFY(transforms);
    QTRY_VERIFY(transforms->isVisible());
    socket.connectToServer(program.server());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(FilterDone::Line(FilterDone::kMessage, FilterDone::kFirst, FilterDone::kSecond));
    // Waits on the socket itself instead of running the test's event loop, so the message is still
    // unread when the menu item is clicked.
    QVERIFY(socket.waitForBytesWritten(5000));
    QVERIFY(ClickMenuPath(transforms, {QStringLiteral("N9")}));
    f.release(QPoint(40, 30), Qt::RightButton);

    // The result comes after the transform, as a step of its own.
    QTRY_VERIFY(f.editor->FilterServerName().isEmpty());
    // The result was made from the original, so it replaces the negative instead of being inverted
    // as well.
    QTRY_VERIFY(SamePixels(f.editor->Picture(), result));
    QVERIFY(f.prompter.calls.isEmpty());
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    // Two undos walk back through both steps in turn: first to the negative, then to the original.
    // Had the result been applied before or inside the transform, this middle state would be
    // missing.
    QTRY_VERIFY(SamePixels(f.editor->Picture(), Inverted(original)));
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(SamePixels(f.editor->Picture(), original));
    QVERIFY(!f.editor->image->CanUndo());
    // Lets the script leave its waiting loop.
    program.touch("quit");
}

QTEST_MAIN(TestEdgeSmooth)
#include "tst_edgesmooth.moc"
