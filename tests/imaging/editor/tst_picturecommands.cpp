// The picture commands on an image view, without the editor window around them.
#include "../tst_imageview_support.h"

#include "imaging/editor/commands/ColorCorrectionCommand.h"
#include "imaging/editor/commands/FilterCommand.h"
#include "imaging/editor/commands/FilterRuns.h"
#include "imaging/editor/commands/PictureChange.h"
#include "imaging/editor/commands/PictureInsertCommand.h"
#include "imaging/editor/commands/PictureTransform.h"
#include "imaging/pixels/ColorCorrections.h"
#include "imaging/pixels/PictureInsert.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/pixels/Transforms.h"

#include <QPainter>
#include <QSemaphore>

#include <atomic>
#include <new>
#include <optional>
#include <stdexcept>

namespace
{
using Area = std::optional<QRect>;

// One command with the rule it stands for. The rule is a plain function pointer, which a lambda
// converts to only if it captures nothing.
struct Row {
    const char *name;
    EditorCommand command;
    bool wholePicture;
    void (*reference)(QImage &, const Area &);
};

// Each reference calls the pixel function directly, so the expected picture does not depend on the
// command lookup under test. The two rotations ignore the area and are marked as whole-picture
// commands.
const Row kRows[] = {
    {"grayscale", EditorCommand::Grayscale, false, [](QImage &p, const Area &a) { GrayscaleImage(p, a); }},
    {"negative", EditorCommand::Negative, false, [](QImage &p, const Area &a) { NegativeImage(p, a); }},
    {"flip", EditorCommand::FlipHorizontally, false, [](QImage &p, const Area &a) { FlipImage(p, a); }},
    {"rotate left", EditorCommand::RotateLeft, true, [](QImage &p, const Area &) { RotateLeft(p); }},
    {"rotate right", EditorCommand::RotateRight, true, [](QImage &p, const Area &) { RotateRight(p); }},
    {"sharpen", EditorCommand::Sharpen, false, [](QImage &p, const Area &a) { SharpenPicture(p, a); }},
    {"sharpen more", EditorCommand::SharpenMore, false,
     [](QImage &p, const Area &a) { SharpenMorePicture(p, a); }},
    {"smooth", EditorCommand::Smooth, false, [](QImage &p, const Area &a) { SmoothPicture(p, a); }},
    {"exposure", EditorCommand::AutoAdjustExposure, false,
     [](QImage &p, const Area &a) { AutoAdjustExposure(p, a); }},
    {"enhance", EditorCommand::AutoEnhance, false,
     [](QImage &p, const Area &a) { AutoEnhance(p, false, a); }},
    {"enhance more", EditorCommand::AutoEnhanceMore, false,
     [](QImage &p, const Area &a) { AutoEnhance(p, true, a); }},
};

// A runner that does the work on the spot, so the result is complete when the command returns and
// the test needs no waiting.
void RunHere(const std::function<void()> &work)
{
    work();
}

// Dark left half, bright right half, a pattern over it: every rule has something to change.
QImage Sample()
{
    // The left 45 columns are overwritten with dark values: red reaches 6 * 9 = 54, green 4 * 11 =
    // 44, and blue stays at 40. The right half keeps the pattern.
    QImage p = PatternImage(90, 60);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width() / 2; ++x)
            p.setPixel(x, y, qRgb(x % 7 * 9, y % 5 * 11, 40));
    return p;
}

// Runs nothing: the work fails before it starts, as it would short of memory.
void RunNowhere(const std::function<void()> &)
{
    throw std::bad_alloc();
}

// The view's picture and its history untouched.
void VerifyAsItWas(ViewFixture &f, const QImage &before)
{
    // A failed check in a helper like this records the failure but returns only from the helper,
    // so the calling test runs on to its next line.
    QCOMPARE(f.view->Bitmap(), before);
    QVERIFY(!f.view->Modified());
    // The flush comes before the question, so that a backup still waiting to be stored would be
    // counted too.
    f.view->FlushBackups();
    QVERIFY(!f.view->CanUndo());
}

// Shows the change, marks the view modified and takes one undo step back to before.
void VerifyOneStepBack(ViewFixture &f, const QImage &expected, const QImage &before)
{
    QCOMPARE(f.view->Bitmap(), expected);
    QVERIFY(f.view->Modified());
    f.view->FlushBackups();
    QVERIFY(f.view->CanUndo());
    f.view->Undo();
    QCOMPARE(f.view->Bitmap(), before);
    // No second step may remain: a command that stored two would pass the picture check and fail
    // here.
    QVERIFY(!f.view->CanUndo());
}

QImage Pasted(const QImage &picture, const QImage &part, const QPoint &at)
{
    QImage out = picture.copy();
    QPainter p(&out);
    // Source mode replaces the pixels outright. The default mode would blend a part that has
    // transparency with what lies below it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(at, part);
    return out;
}

// The selection lies wholly inside the 90 by 60 sample and spans columns 20 to 69, so it crosses
// the border between the dark and the bright half at 45.
const QRect kSelection(20, 10, 50, 30);

// Several settings are moved at once, so the result differs clearly from the one the untouched
// settings give.
TColorCorrectionValues Warmer()
{
    TColorCorrectionValues v;
    v.brightness = 25;
    v.contrast = -10;
    v.red = 170;
    v.hue = 12;
    v.saturation = 30;
    return v;
}
} // namespace

class TestPictureCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandMeansItsRule_data();
    void commandMeansItsRule();
    void failedRuleLeavesViewAsItWas();
    void otherCommandsAreNoTransforms_data();
    void otherCommandsAreNoTransforms();
    void filterCommandsOpenTheirFilter_data();
    void filterCommandsOpenTheirFilter();
    void changeInPlaceOrAside_data();
    void changeInPlaceOrAside();
    void changeThatChangesNothing_data();
    void changeThatChangesNothing();
    void failedChangeLeavesViewAsItWas();

    void filterCommandWritesItsFilter_data();
    void filterCommandWritesItsFilter();
    void filterProofsAreNoSteps();
    void filterThatFailsOrGivesNothing_data();
    void filterThatFailsOrGivesNothing();
    void filterRunsHandOverOnlyTheNewest();
    void droppedFilterRunsHandOverNothing_data();
    void droppedFilterRunsHandOverNothing();

    void colorCorrectionsWriteTheirRule_data();
    void colorCorrectionsWriteTheirRule();
    void colorCorrectionsShownAreNotWorkedOutAgain();
    void colorCorrectionsWithNoSettingMoved();
    void failedColorCorrectionsLeaveViewAsItWas();

    void insertPutsThePictureInTheSelection_data();
    void insertPutsThePictureInTheSelection();
    void insertOfNothing();
    void failedInsertLeavesViewAsItWas();
};

void TestPictureCommands::commandMeansItsRule_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("selection");
    // Rows of the table are passed by index, which needs no registered type. Every command runs
    // twice, and the rotations have to give the same turned picture with an area as without one.
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        QTest::addRow("%s, whole picture", kRows[i].name) << i << false;
        QTest::addRow("%s, selection", kRows[i].name) << i << true;
    }
}

// The view shows the command's rule applied to its picture (or area), marked modified, with
// one undo step back to the picture it had.
void TestPictureCommands::commandMeansItsRule()
{
    QFETCH(int, row);
    QFETCH(bool, selection);
    const Row &r = kRows[row];
    const auto transform = PictureTransformFor(r.command);
    QVERIFY(transform.has_value());
    // A command belongs to the transforms or to the filters, not to both. The filter test further
    // down checks the other direction.
    QVERIFY(!FilterKindFor(r.command).has_value());
    QCOMPARE(transform->wholePicture, r.wholePicture);
    QVERIFY(!transform->what.isEmpty());

    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    const Area area = selection ? Area(QRect(20, 10, 50, 30)) : std::nullopt;
    QImage expected = before;
    r.reference(expected, area);
    // A rule with no effect on this sample would make the comparison with the view meaningless.
    QVERIFY(expected != before);

    const TPictureTransformResult result = ApplyPictureTransform(*f.view, *transform, area, RunHere);
    QVERIFY(!result.failure);
    QVERIFY(result.changed);
    VerifyOneStepBack(f, expected, before);
}

void TestPictureCommands::failedRuleLeavesViewAsItWas()
{
    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    // A real transform is copied and only its rule exchanged, so the rest of the path is the one a
    // menu command takes.
    TPictureTransform transform = *PictureTransformFor(EditorCommand::Negative);
    // The rule changes its copy and then fails part-way.
    transform.apply = [](QImage &p, const Area &) {
        // The red fill comes before the throw on purpose: if the rule worked on the view's own
        // picture, the red would still be there afterwards.
        p.fill(Qt::red);
        throw std::bad_alloc();
    };
    const TPictureTransformResult result = ApplyPictureTransform(*f.view, transform, std::nullopt, RunHere);
    QVERIFY(result.failure);
    QVERIFY(!result.changed);
    QCOMPARE(f.view->Bitmap(), before);
    QVERIFY(!f.view->Modified());
    f.view->FlushBackups();
    QVERIFY(!f.view->CanUndo());
}

// These commands open a dialog or the help, so looking them up as an immediate transform must give
// nothing.
void TestPictureCommands::otherCommandsAreNoTransforms_data()
{
    QTest::addColumn<EditorCommand>("command");
    QTest::newRow("colour corrections") << EditorCommand::ColorCorrections;
    QTest::newRow("edge-preserving smooth") << EditorCommand::EdgePreservingSmooth;
    QTest::newRow("degrain dialog") << EditorCommand::Degrain;
    QTest::newRow("sharpen dialog") << EditorCommand::SharpenDialog;
    QTest::newRow("help") << EditorCommand::Help;
}

void TestPictureCommands::otherCommandsAreNoTransforms()
{
    QFETCH(EditorCommand, command);
    QVERIFY(!PictureTransformFor(command).has_value());
}

void TestPictureCommands::filterCommandsOpenTheirFilter_data()
{
    QTest::addColumn<EditorCommand>("command");
    // The expected kind is carried as an int and compared as one, so the column needs no type of
    // its own for TFilterKind.
    QTest::addColumn<int>("kind");
    QTest::newRow("degrain") << EditorCommand::Degrain << int(TFilterKind::Degrain);
    QTest::newRow("median") << EditorCommand::MedianFilter << int(TFilterKind::Median);
    QTest::newRow("sharpen dialog") << EditorCommand::SharpenDialog << int(TFilterKind::Sharpen);
    QTest::newRow("pixelate") << EditorCommand::Pixelate << int(TFilterKind::Pixelate);
    QTest::newRow("gaussian blur") << EditorCommand::GaussianBlur << int(TFilterKind::GaussianBlur);
    QTest::newRow("posterize") << EditorCommand::Posterize << int(TFilterKind::Posterize);
}

void TestPictureCommands::filterCommandsOpenTheirFilter()
{
    QFETCH(EditorCommand, command);
    QFETCH(int, kind);
    const auto filter = FilterKindFor(command);
    QVERIFY(filter.has_value());
    QCOMPARE(int(*filter), kind);
    QVERIFY(!PictureTransformFor(command).has_value());
}

void TestPictureCommands::changeInPlaceOrAside_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("touched");
    QTest::addColumn<bool>("aside");
    QTest::newRow("small area: in place") << QSize(90, 60) << QRect(10, 10, 20, 20) << false;
    QTest::newRow("anywhere: aside") << QSize(90, 60) << QRect() << true;
    // 1100 * 1000 is 1,100,000 pixels, while the small area above has 20 * 20 = 400.
    QTest::newRow("over a megapixel: aside") << QSize(1100, 1000) << QRect(0, 0, 1100, 1000) << true;
    // What counts is the part inside the picture: of 2000 by 2000 pixels from (80, 50) on, a 90 by
    // 60 picture holds just 10 by 10. Measured unclipped, this row would go aside.
    QTest::newRow("mostly outside the picture: in place")
        << QSize(90, 60) << QRect(80, 50, 2000, 2000) << false;
}

// Either way the view shows the changed picture, with an undo step back to the old one.
void TestPictureCommands::changeInPlaceOrAside()
{
    QFETCH(QSize, size);
    QFETCH(QRect, touched);
    QFETCH(bool, aside);
    ViewFixture f(200, 150);
    const QImage before = PatternImage(size.width(), size.height());
    f.show(before);
    int runs = 0;
    // Work done aside goes through the runner and a change in place does not, so the count tells
    // which way was taken.
    const TWorkRunner runner = [&runs](const std::function<void()> &work) {
        ++runs;
        work();
    };
    // The painted pixel has to lie inside both the announced area and the picture. A null area
    // means the change may fall anywhere, so a fixed spot is used; otherwise it is the clipped
    // area's top left corner, such as (80, 50) in the last row.
    const QRect spot =
        touched.isNull() ? QRect(30, 20, 5, 5) : (touched & before.rect()).adjusted(0, 0, -1, -1);
    const auto paint = [spot](QImage &p) {
        p.setPixel(spot.topLeft(), qRgb(1, 2, 3));
        return true;
    };
    const TPictureChangeResult result = ChangePicture(*f.view, touched, runner, paint);
    QVERIFY(!result.failure);
    QVERIFY(result.changed);
    QCOMPARE(runs, aside ? 1 : 0);
    // The copy shares its pixels with before until paint writes to it. QImage then detaches it, so
    // before stays good for the check after the undo.
    QImage expected = before;
    paint(expected);
    QCOMPARE(f.view->Bitmap(), expected);
    f.view->SetModified(true);
    f.view->FlushBackups();
    QVERIFY(f.view->CanUndo());
    f.view->Undo();
    QCOMPARE(f.view->Bitmap(), before);
}

void TestPictureCommands::changeThatChangesNothing_data()
{
    QTest::addColumn<QRect>("touched");
    QTest::newRow("in place") << QRect(10, 10, 20, 20);
    QTest::newRow("aside") << QRect();
}

// The undo step is taken all the same; the picture stays.
void TestPictureCommands::changeThatChangesNothing()
{
    QFETCH(QRect, touched);
    ViewFixture f(200, 150);
    const QImage before = PatternImage(90, 60);
    f.show(before);
    // The changed flag of the result follows the false returned here. Unlike a change that throws,
    // which leaves no step behind, this one keeps its undo step.
    const TPictureChangeResult result =
        ChangePicture(*f.view, touched, RunHere, [](QImage &) { return false; });
    QVERIFY(!result.failure);
    QVERIFY(!result.changed);
    QCOMPARE(f.view->Bitmap(), before);
    f.view->FlushBackups();
    QVERIFY(f.view->CanUndo());
}

void TestPictureCommands::failedChangeLeavesViewAsItWas()
{
    ViewFixture f(200, 150);
    const QImage before = PatternImage(90, 60);
    f.show(before);
    // The return type has to be written out: the body only throws, so it would be deduced as void
    // and not fit a change that returns bool.
    const TPictureChangeResult result = ChangePictureAside(*f.view, RunHere, [](QImage &p) -> bool {
        p.fill(Qt::red);
        throw std::bad_alloc();
    });
    QVERIFY(result.failure);
    QVERIFY(!result.changed);
    QCOMPARE(f.view->Bitmap(), before);
    f.view->FlushBackups();
    QVERIFY(!f.view->CanUndo());
}

void TestPictureCommands::filterCommandWritesItsFilter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("setting1");
    QTest::addColumn<double>("setting2");
    QTest::addColumn<bool>("selection");
    // Of the four filters only the median is given a second setting; the others get 0 there.
    const struct {
        const char *name;
        TFilterKind kind;
        double s1, s2;
    } filters[] = {
        {"posterize", TFilterKind::Posterize, 6, 0},
        {"pixelate", TFilterKind::Pixelate, 7, 0},
        {"median", TFilterKind::Median, 3, 4},
        {"gaussian blur", TFilterKind::GaussianBlur, 3, 0},
    };
    for (const auto &f : filters) {
        QTest::addRow("%s, whole picture", f.name) << int(f.kind) << f.s1 << f.s2 << false;
        QTest::addRow("%s, selection", f.name) << int(f.kind) << f.s1 << f.s2 << true;
    }
}

// The filtered picture, or the filtered selection put back in its place, with one undo step.
void TestPictureCommands::filterCommandWritesItsFilter()
{
    QFETCH(int, kind);
    QFETCH(double, setting1);
    QFETCH(double, setting2);
    QFETCH(bool, selection);
    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    const TFilterKind k = TFilterKind(kind);
    QImage expected = ApplyEditorFilter(k, before, setting1, setting2);
    if (selection) {
        // The selection is cut out first and filtered alone, so a filter that looks at neighbours
        // sees the cut edge and not the pixels beyond it. Filtering the whole picture and copying
        // the area out could give other values along the border.
        const QImage part = ApplyEditorFilter(k, before.copy(kSelection), setting1, setting2);
        expected = Pasted(before, part.convertToFormat(before.format()), kSelection.topLeft());
    }
    QVERIFY(expected != before);

    // A null rectangle stands for the whole picture, and the command's source then has the full
    // size.
    TFilterCommand command(*f.view, selection ? kSelection : QRect());
    QCOMPARE(command.Selection(), selection ? kSelection : QRect());
    QCOMPARE(command.Source().size(), selection ? kSelection.size() : before.size());
    int runs = 0;
    const TWorkRunner counted = [&runs](const std::function<void()> &work) {
        ++runs;
        work();
    };
    const TPictureChangeResult result = command.Apply(TFilterSettings{k, setting1, setting2}, counted);
    QVERIFY(!result.failure);
    QVERIFY(result.changed);
    // The filter goes through the runner exactly once, for a selection as well as for the whole
    // picture.
    QCOMPARE(runs, 1);
    VerifyOneStepBack(f, expected, before);
}

// Proofs come and go in the view; only Apply takes an undo step, back to the picture the
// command started from rather than the last proof.
void TestPictureCommands::filterProofsAreNoSteps()
{
    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    // The key identifies the pixel data and changes when an image detaches. Reading it through
    // const access makes sure that the reading itself does not detach the picture.
    const qint64 key = std::as_const(*f.view).Bitmap().cacheKey();
    TFilterCommand command(*f.view, kSelection);
    // Work returns a function that does the filtering, and the second pair of parentheses runs it
    // at once on this thread.
    const auto coarse = command.Work({TFilterKind::Pixelate, 9, 0}, command.Source())();
    const auto fine = command.Work({TFilterKind::Pixelate, 4, 0}, command.Source())();
    QVERIFY(coarse->HasResult() && fine->HasResult());
    // The two proofs must differ, or the last check could not tell the applied result from the
    // proof left in the view.
    QVERIFY(coarse->composed != fine->composed);

    command.ShowProof(*coarse);
    QCOMPARE(f.view->Bitmap(), coarse->composed);
    command.Restore();
    QCOMPARE(std::as_const(*f.view).Bitmap().cacheKey(), key); // the very picture, not a copy
    QCOMPARE(f.view->Bitmap(), before);
    // The proof is put back so that Apply starts with a foreign picture in the view. That is the
    // case where a careless undo step would store the proof.
    command.ShowProof(*coarse);
    QVERIFY(!f.view->Modified());
    f.view->FlushBackups();
    QVERIFY(!f.view->CanUndo());

    // This form of Apply takes a finished output, so it needs neither settings nor a runner.
    const TPictureChangeResult result = command.Apply(*fine);
    QVERIFY(result.changed);
    VerifyOneStepBack(f, fine->composed, before);
}

// Only the first two ways count as failures. An empty picture or one of the wrong size is dropped
// quietly, with no change and no failure reported.
void TestPictureCommands::filterThatFailsOrGivesNothing_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("failure");
    QTest::newRow("the work cannot start") << 0 << true;
    QTest::newRow("the filter throws") << 1 << true;
    QTest::newRow("the filter gives nothing") << 2 << false;
    QTest::newRow("the filter gives another size") << 3 << false;
}

// After a proof was shown: the picture goes back as it was, with no undo step.
void TestPictureCommands::filterThatFailsOrGivesNothing()
{
    QFETCH(int, way);
    QFETCH(bool, failure);
    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    TFilterCommand command(*f.view, QRect());
    // With a proof in the view, leaving the picture alone is not enough: Apply has to take the
    // proof away again in all four cases.
    command.ShowProof(*command.Work({TFilterKind::Posterize, 5, 0}, command.Source())());
    QVERIFY(f.view->Bitmap() != before);

    // For way 0 this filter is never reached, because the runner throws before it calls the work.
    const TFilterFunction filter = [way](int, const QImage &source, double, double) -> QImage {
        if (way == 1)
            throw std::runtime_error("the filter gave up");
        // The sample is 90 by 60, so a 10 by 10 result cannot take its place.
        if (way == 3)
            return source.copy(0, 0, 10, 10);
        return QImage();
    };
    const TPictureChangeResult result = command.Apply(
        {TFilterKind::Posterize, 5, 0}, way == 0 ? TWorkRunner(RunNowhere) : TWorkRunner(RunHere), filter);
    QCOMPARE(bool(result.failure), failure);
    QVERIFY(!result.changed);
    VerifyAsItWas(f, before);
}

namespace
{
// Filter runs whose work waits at a gate and gives a picture as wide as the setting it was
// made with; what they hand over and when they are busy is written down.
struct GatedRuns {
    TFilterRuns runs;
    // The work may run on another thread while the test reads and writes these two numbers, hence
    // the atomics.
    std::atomic<int> setting{0};
    std::atomic<int> started{0};
    // The gate starts with no permits, so every run blocks until the test lets it through.
    QSemaphore gate;
    bool fail = false;
    QList<int> delivered;
    QList<bool> busy;

    GatedRuns()
    {
        runs.MakeWork = [this]() -> TFilterRuns::Work {
            // The setting is read when the work is made and kept by value, as is fail. Changing
            // either afterwards does not reach a run that already has its work.
            const int s = setting.load();
            return [this, s, fail = fail] {
                // The count goes up before the wait, so the test can tell that a run has begun and
                // is now held at the gate.
                ++started;
                gate.acquire();
                if (fail)
                    throw std::bad_alloc();
                auto out = std::make_shared<TFilterOutput>();
                // The width marks which run a picture came from: a run made with setting 4 gives
                // an image 4 pixels wide. A setting of 0 would give a null image.
                out->filtered = QImage(s, 1, QImage::Format_RGB32);
                out->filtered.fill(Qt::white);
                out->composed = out->filtered;
                return out;
            };
        };
        runs.OnBusy = [this](bool on) { busy.append(on); };
        QObject::connect(&runs, &TFilterRuns::delivered, &runs,
                         [this](const std::shared_ptr<TFilterOutput> &out) {
                             // An output without a result is written down as -1, which no real
                             // width can be.
                             delivered.append(out->HasResult() ? out->filtered.width() : -1);
                         });
    }
};
} // namespace

// Requests made while a run goes on wait for it; of them only the newest runs, with the
// settings as they are when it starts, and only its result is handed over.
void TestPictureCommands::filterRunsHandOverOnlyTheNewest()
{
    GatedRuns g;
    g.setting = 1;
    g.runs.Request();
    // The first run has to be under way before more is requested. Otherwise the later requests
    // might replace it and not wait behind it.
    QTRY_COMPARE(g.started.load(), 1);
    g.setting = 2;
    g.runs.Request();
    g.setting = 3;
    g.runs.Request();
    g.setting = 4; // the settings by the time the waiting run starts
    // One permit is for the run being held and one for the single run that replaces both waiting
    // requests.
    g.gate.release(2);
    g.runs.WaitUntilIdle();
    QCOMPARE(g.started.load(), 2);
    // The first run finished with width 1 but was out of date by then, so it does not appear. The
    // 4 shows that the waiting run read its setting at its start and not when it was requested, at
    // 2 or 3.
    QCOMPARE(g.delivered, QList<int>{4});
    QVERIFY(g.runs.Current());
    QCOMPARE(g.runs.Current()->filtered.width(), 4);
    QVERIFY(!g.runs.Failure());
    // Busy goes on once and off once, with no flicker between the two runs.
    QCOMPARE(g.busy, (QList<bool>{true, false}));
}

void TestPictureCommands::droppedFilterRunsHandOverNothing_data()
{
    QTest::addColumn<bool>("fail");
    QTest::addColumn<bool>("drop");
    QTest::newRow("dropped while running") << false << true;
    QTest::newRow("failed") << true << false;
}

// A dropped run is not handed over; a failed one is, without a result: neither is current.
void TestPictureCommands::droppedFilterRunsHandOverNothing()
{
    QFETCH(bool, fail);
    QFETCH(bool, drop);
    GatedRuns g;
    // The flag is set before the request, since the work takes its copy when it is made.
    g.fail = fail;
    g.setting = 5;
    g.runs.Request();
    // Dropping is tested on a run already at the gate, not on one that has yet to begin.
    QTRY_COMPARE(g.started.load(), 1);
    if (drop)
        g.runs.Drop();
    // Even a dropped run is still waiting at the gate and needs its permit to come to an end.
    g.gate.release();
    // The end of the busy state marks the run as over, so the lists are compared only after it.
    QTRY_COMPARE(g.busy, (QList<bool>{true, false}));
    QCOMPARE(g.delivered, drop ? QList<int>{} : QList<int>{-1});
    QVERIFY(!g.runs.Current());
    // Dropping is not an error: the failure is set for the run that threw and stays empty for the
    // dropped one.
    QCOMPARE(bool(g.runs.Failure()), fail);
}

void TestPictureCommands::colorCorrectionsWriteTheirRule_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<int>("format");
    QTest::newRow("24-bit, whole picture") << false << int(QImage::Format_BGR888);
    QTest::newRow("24-bit, selection") << true << int(QImage::Format_BGR888);
    QTest::newRow("32-bit, whole picture") << false << int(QImage::Format_ARGB32);
    QTest::newRow("32-bit, selection") << true << int(QImage::Format_ARGB32);
}

// The rule on a 32-bit copy, written back in the picture's own layout, with one undo step.
void TestPictureCommands::colorCorrectionsWriteTheirRule()
{
    QFETCH(bool, selection);
    QFETCH(int, format);
    ViewFixture f(200, 150);
    const QImage before = Sample().convertToFormat(QImage::Format(format));
    f.show(before);
    const std::optional<QRect> area = selection ? std::optional(kSelection) : std::nullopt;
    QImage expected = before.copy();
    // The correction is worked out for the whole picture, and the area limits only what is written
    // back. The selected pixels therefore get the same values as they would in a full correction.
    ApplyToSource(expected, DoAllChanges(To32Bit(before), Warmer()), area);
    // The 32-bit copy is a working format; the picture itself must come out in the layout it had.
    QCOMPARE(expected.format(), before.format());
    QVERIFY(expected != before);

    TColorCorrectionCommand command(*f.view, area);
    const TPictureChangeResult result = command.Apply(Warmer(), RunHere);
    QVERIFY(!result.failure);
    QVERIFY(result.changed);
    VerifyOneStepBack(f, expected, before);
}

// A result the dialog has shown already is taken as it is, not worked out again.
void TestPictureCommands::colorCorrectionsShownAreNotWorkedOutAgain()
{
    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    TColorCorrectionCommand command(*f.view, std::nullopt);
    const QImage shown = command.Work(Warmer())();
    command.ShowResult(Warmer(), shown);
    QVERIFY(command.Shows(Warmer()));
    QVERIFY(!command.Shows(TColorCorrectionValues()));
    // This runner throws when used, so an Apply without a failure proves that nothing was
    // calculated again.
    const TPictureChangeResult result = command.Apply(Warmer(), RunNowhere);
    QVERIFY(!result.failure);
    QVERIFY(result.changed);
    // Equal keys mean the view took over the very image that was shown, with no copy in between.
    QCOMPARE(std::as_const(*f.view).Bitmap().cacheKey(), shown.cacheKey());
    VerifyOneStepBack(f, shown, before);
}

// OK before any setting moved: the picture as it was (even the neutral settings change it),
// with the undo step taken all the same.
void TestPictureCommands::colorCorrectionsWithNoSettingMoved()
{
    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    TColorCorrectionCommand command(*f.view, std::nullopt);
    QVERIFY(command.Show(Warmer(), RunHere).changed); // a result shown while the settings moved
    QVERIFY(f.view->Bitmap() != before);
    // No settings means keeping the original. The result shown before is taken away without any
    // work, so the throwing runner is not touched.
    const TPictureChangeResult result = command.Apply(std::nullopt, RunNowhere);
    QVERIFY(!result.failure);
    QVERIFY(!result.changed);
    // Expected and previous picture are the same here, yet the view has to be marked modified and
    // hold one step, even though the result reports no change.
    VerifyOneStepBack(f, before, before);
}

void TestPictureCommands::failedColorCorrectionsLeaveViewAsItWas()
{
    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    TColorCorrectionCommand command(*f.view, kSelection);
    // The neutral settings are shown first, and as the next check proves, even they alter the
    // pixels. There is thus something to take back when Apply fails.
    QVERIFY(command.Show(TColorCorrectionValues(), RunHere).changed);
    QVERIFY(f.view->Bitmap() != before);
    // The settings differ from those shown, so the result at hand cannot be reused and the work
    // has to be started.
    const TPictureChangeResult result = command.Apply(Warmer(), RunNowhere);
    QVERIFY(result.failure);
    QVERIFY(!result.changed);
    // After the failure the command must forget what it had shown, or a later Apply could take a
    // result that is no longer in the view.
    QVERIFY(!command.Shows(TColorCorrectionValues()));
    VerifyAsItWas(f, before);
    QCOMPARE(command.Original(), before);
}

void TestPictureCommands::insertPutsThePictureInTheSelection_data()
{
    QTest::addColumn<QSize>("inserted");
    QTest::addColumn<QRect>("area");
    // Scaled to fit, 40 by 10 becomes 20 by 5 in this selection and leaves bands above and below.
    // In the next row 12 by 30 already has the full height and leaves bands at the sides.
    QTest::newRow("wide picture, tall selection") << QSize(40, 10) << QRect(30, 5, 20, 40);
    QTest::newRow("tall picture, wide selection") << QSize(12, 30) << QRect(10, 20, 60, 30);
    // The selection runs to 110 by 80 on a picture of 90 by 60, so part of the inserted picture is
    // cut off.
    QTest::newRow("selection past the edge") << QSize(30, 30) << QRect(70, 40, 40, 40);
}

// The picture scaled to fit the selection, centred, with one undo step.
void TestPictureCommands::insertPutsThePictureInTheSelection()
{
    QFETCH(QSize, inserted);
    QFETCH(QRect, area);
    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    QImage picture(inserted, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(200, 10 + 7 * x % 200, 5 * y % 256));
    QImage expected = before.copy();
    QVERIFY(InsertPictureIntoSelection(expected, picture, area));
    QVERIFY(expected != before);
    // Outside the fitted box nothing changes.
    const QRect box = FitRect(picture.size(), area) & before.rect();
    // Each row must leave some of its selection uncovered or outside the picture, or the check for
    // untouched surroundings would show nothing about the fitting.
    QVERIFY(box.width() < area.width() || box.height() < area.height() || !before.rect().contains(area));
    // Pasting the original box back over the result must restore the old picture completely, which
    // holds only if no pixel outside the box was altered.
    QCOMPARE(Pasted(expected, before.copy(box), box.topLeft()), before);

    const TPictureChangeResult result = InsertPictureIntoView(*f.view, picture, area, RunHere);
    QVERIFY(!result.failure);
    QVERIFY(result.changed);
    VerifyOneStepBack(f, expected, before);
}

// A picture with nothing in it: the undo step is taken, nothing changes.
void TestPictureCommands::insertOfNothing()
{
    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    const TPictureChangeResult result = InsertPictureIntoView(*f.view, QImage(), kSelection, RunHere);
    QVERIFY(!result.failure);
    QVERIFY(!result.changed);
    QCOMPARE(f.view->Bitmap(), before);
    // The step exists although the view is not marked modified, unlike colour corrections
    // confirmed with no setting moved, which do mark it.
    QVERIFY(!f.view->Modified());
    f.view->FlushBackups();
    QVERIFY(f.view->CanUndo());
}

void TestPictureCommands::failedInsertLeavesViewAsItWas()
{
    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    // The picture itself is valid and would change the selection, so the failure can come only
    // from the runner.
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const TPictureChangeResult result = InsertPictureIntoView(*f.view, picture, kSelection, RunNowhere);
    QVERIFY(result.failure);
    QVERIFY(!result.changed);
    VerifyAsItWas(f, before);
}

QTEST_MAIN(TestPictureCommands)
#include "tst_picturecommands.moc"
