// The picture commands on an image view, without the editor window around them.
#include "../tst_imageview_support.h"

#include "imaging/editor/commands/FilterCommand.h"
#include "imaging/editor/commands/PictureChange.h"
#include "imaging/editor/commands/PictureTransform.h"
#include "imaging/pixels/ColorCorrections.h"
#include "imaging/pixels/Transforms.h"

#include <new>
#include <optional>

namespace
{
using Area = std::optional<QRect>;

struct Row {
    const char *name;
    EditorCommand command;
    bool wholePicture;
    void (*reference)(QImage &, const Area &);
};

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

void RunHere(const std::function<void()> &work)
{
    work();
}

// Dark left half, bright right half, a pattern over it: every rule has something to change.
QImage Sample()
{
    QImage p = PatternImage(90, 60);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width() / 2; ++x)
            p.setPixel(x, y, qRgb(x % 7 * 9, y % 5 * 11, 40));
    return p;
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
};

void TestPictureCommands::commandMeansItsRule_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("selection");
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
    QVERIFY(!FilterKindFor(r.command).has_value());
    QCOMPARE(transform->wholePicture, r.wholePicture);
    QVERIFY(!transform->what.isEmpty());

    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    const Area area = selection ? Area(QRect(20, 10, 50, 30)) : std::nullopt;
    QImage expected = before;
    r.reference(expected, area);
    QVERIFY(expected != before);

    const TPictureTransformResult result = ApplyPictureTransform(*f.view, *transform, area, RunHere);
    QVERIFY(!result.failure);
    QVERIFY(result.changed);
    QCOMPARE(f.view->Bitmap(), expected);
    QVERIFY(f.view->Modified());
    f.view->FlushBackups();
    QVERIFY(f.view->CanUndo());
    f.view->Undo();
    QCOMPARE(f.view->Bitmap(), before);
}

void TestPictureCommands::failedRuleLeavesViewAsItWas()
{
    ViewFixture f(200, 150);
    const QImage before = Sample();
    f.show(before);
    TPictureTransform transform = *PictureTransformFor(EditorCommand::Negative);
    // The rule changes its copy and then fails part-way.
    transform.apply = [](QImage &p, const Area &) {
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
    QTest::newRow("over a megapixel: aside") << QSize(1100, 1000) << QRect(0, 0, 1100, 1000) << true;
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
    const TWorkRunner runner = [&runs](const std::function<void()> &work) {
        ++runs;
        work();
    };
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

QTEST_MAIN(TestPictureCommands)
#include "tst_picturecommands.moc"
