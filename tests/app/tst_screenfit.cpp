// Every window opens wholly on the screen it opens on, whatever the screen's
// size and scale: the suite runs on a 1920 x 1080 screen, on a 1024 x 600 one,
// on 1600 x 1000 at scale 1.5 and on 3840 x 2160 at scale 2.

#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"
#include "app/TForm1.h"
#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "help/TbwAboutDialog.h"
#include "help/TbwHelpDialog.h"
#include "help/TbwMemoDialog.h"
#include "help/Thelpdialog.h"
#include "help/Tnotesform.h"
#include "imaging/editor/TEditImageForm.h"
#include "imaging/editor/TFilterForm.h"
#include "itemdata/Titemdataform.h"
#include "itemdata/Tupdatelocationsform.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"
#include "search/TSetFileTimeForm.h"

#include <QAction>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

// Nothing in here sets up a screen: size and scale come from the environment the test is started
// in, and the checks compare with whatever screen the window lands on.
class TestScreenFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void windowOpensOnTheScreen_data();
    void windowOpensOnTheScreen();
    void editorOpensOnTheScreen();
    void savedPlacementFromALargerScreen();

private:
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
};

namespace
{
// Opens a window as the program does and tells where it lies (see offScreen).
using Opener = std::function<QString(Prompter &, Platform &, TIniSettings &, std::unique_ptr<QObject> &)>;

// The available area leaves out panels and docks, so a window underneath one counts as off the
// screen.
QRect screenArea(const QWidget *w)
{
    return w->screen()->availableGeometry();
}

// Shows the window when it is not shown yet; empty when its frame lies wholly
// on the screen, else where it lies.
QString offScreen(QWidget *w)
{
    // Lets openers pass on a window pointer unchecked; a null becomes a failure text.
    if (!w)
        return QStringLiteral("no window");
    // Some openers have shown their window already, others hand over one that was only
    // constructed.
    if (!w->isVisible())
        w->show();
    // Position and frame margins can be relied on only after the window system has shown the
    // window.
    if (!QTest::qWaitForWindowExposed(w))
        return QStringLiteral("never shown");
    // The frame includes title bar and borders, so a window whose contents fit can still fail.
    // Touching the edges is allowed: a 1024 x 600 frame at 0,0 lies within an area of that size.
    const QRect frame = w->frameGeometry();
    const QRect area = screenArea(w);
    if (area.contains(frame))
        return QString();
    // Sizes are in scaled units: a 3840 x 2160 screen at scale 2 counts as 1920 x 1080.
    return QStringLiteral("frame %1,%2 %3x%4 off %5x%6 at scale %7")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.width())
        .arg(area.height())
        .arg(w->devicePixelRatioF());
}
} // namespace

void TestScreenFit::init()
{
    // Removes a placement saved by an earlier test, which would otherwise decide where the next
    // window opens.
    QDir(SettingsFolder()).removeRecursively();
    prompter.clear();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
}

void TestScreenFit::windowOpensOnTheScreen_data()
{
    // Each row carries a function that builds one window and gives it to keep at once, so it is
    // destroyed after the test even when the opener returns early.
    QTest::addColumn<Opener>("open");
    QTest::newRow("main window") << Opener([](Prompter &p, Platform &pl, TIniSettings &s, auto &keep) {
        auto *w = new TForm1(p, pl, s, {});
        keep.reset(w);
        return offScreen(w);
    });
    QTest::newRow("item data") << Opener([](Prompter &p, Platform &pl, TIniSettings &, auto &keep) {
        auto *w = new Titemdataform(p, pl);
        keep.reset(w);
        // The form is given an item that exists: opening for writing creates an empty file.
        QFile item(QDir::home().filePath(QStringLiteral("invoice.pdf")));
        if (!item.open(QIODevice::WriteOnly))
            return QStringLiteral("no item file");
        w->filename = item.fileName();
        return offScreen(w);
    });
    QTest::newRow("set time") << Opener([](Prompter &p, Platform &, TIniSettings &, auto &keep) {
        auto *w = new TSetFileTimeForm(p);
        keep.reset(w);
        return offScreen(w);
    });
    QTest::newRow("update tool") << Opener([](Prompter &p, Platform &pl, TIniSettings &, auto &keep) {
        auto *w = new Tupdatelocationsform(p, pl, SettingsFolder());
        keep.reset(w);
        return offScreen(w);
    });
    QTest::newRow("filter dialog") << Opener([](Prompter &p, Platform &pl, TIniSettings &, auto &keep) {
        auto *w = new TFilterForm(p, &pl);
        keep.reset(w);
        return offScreen(w);
    });
    QTest::newRow("help") << Opener([](Prompter &p, Platform &pl, TIniSettings &, auto &keep) {
        auto *help = new TbwHelpDialog(&p, &pl, nullptr);
        keep.reset(help);
        help->HTMLFileName = JoinPath(HelpFolder(), QStringLiteral("nembrel help.html"));
        // Not modal, so that ShowHelp() returns while the window is still open to be measured.
        help->ShowModal = false;
        help->FormWidth = 700;
        // 800 is more than the height of the 1024 x 600 screen and of 1600 x 1000 at scale 1.5,
        // which leaves about 667; there the window has to come out smaller than asked.
        help->FormHeight = 800;
        help->ShowHelp();
        return offScreen(help->Window());
    });
    QTest::newRow("notes") << Opener([](Prompter &p, Platform &pl, TIniSettings &, auto &keep) {
        auto *notes = new TbwMemoDialog(p, pl);
        keep.reset(notes);
        notes->Modal = false;
        // Too wide and too high for those same two screens, while 1920 x 1080 has room for it.
        notes->FormWidth = 1400;
        notes->FormHeight = 900;
        notes->SetText(QStringLiteral("Attic\nCellar\n"));
        notes->Execute();
        return offScreen(notes->Form());
    });
    QTest::newRow("about") << Opener([](Prompter &, Platform &pl, TIniSettings &, auto &keep) {
        auto *about = new TbwAboutDialog(&pl, nullptr);
        keep.reset(about);
        // Stays as the failure text if execute() never gets as far as showing its dialog.
        QString where = QStringLiteral("never run");
        about->ProgramName = QStringLiteral("Nembrel");
        // Takes the place of the modal loop: the dialog is measured inside the call and answered
        // at once, so the test does not block. The hook refers to the local variable, so it is
        // good only until this opener returns.
        about->ExecModal = [&where](QDialog &d) {
            where = offScreen(&d);
            return int(QDialog::Accepted);
        };
        about->execute();
        return where;
    });
}

void TestScreenFit::windowOpensOnTheScreen()
{
    QFETCH(Opener, open);
    // Owns the window until the end of the test, so it is still alive when the result is checked.
    std::unique_ptr<QObject> keep;
    const QString where = open(prompter, platform, *settings, keep);
    QVERIFY2(where.isEmpty(), qPrintable(where));
}

void TestScreenFit::editorOpensOnTheScreen()
{
    TempTree tree;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QVERIFY(picture.save(tree.file(QStringLiteral("photo.png"))));
    TForm1 form(prompter, platform, *settings, {tree.path()});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The listing arrives after the window is shown; row 0 can be selected only once it exists.
    QTRY_COMPARE(form.grid->hitModel()->rowCount(), 1);
    form.grid->selectRowOf(0);
    prompter.clear();
    QString where = QStringLiteral("never opened");
    // Every modal dialog is turned down so that none blocks the test, but only the image editor is
    // measured. If it never comes up, the text set above makes the test fail.
    form.ExecModal = [&](QDialog &dialog) {
        if (qobject_cast<TEditImageForm *>(&dialog))
            where = offScreen(&dialog);
        return int(QDialog::Rejected);
    };
    form.editimageitem->trigger();
    QVERIFY2(where.isEmpty(), qPrintable(where));
}

// A window saved on a larger screen or at a smaller scale comes back cut to
// this screen and wholly on it.
void TestScreenFit::savedPlacementFromALargerScreen()
{
    // Has to be written before the form is made. 3000 x 2000 is larger than any of the screens,
    // the largest being 1920 x 1080 in scaled units, and the negative corner puts it partly off
    // the screen too.
    settings->WritePlacement(QString(), TWindowPlacement{false, QRect(-200, -100, 3000, 2000)}, true);
    TForm1 form(prompter, platform, *settings, {});
    const QString where = offScreen(&form);
    QVERIFY2(where.isEmpty(), qPrintable(where));
}

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
