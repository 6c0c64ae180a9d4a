// The transforms that change the picture at once, reached through the editor's own context
// menus, and the editor's built-in help.
#include "EditorFixture.h"

#include "base/THourglass.h"
#include "imaging/pixels/ColorCorrections.h"
#include "imaging/pixels/Transforms.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <optional>

namespace
{
using Rule = std::function<void(QImage &, const std::optional<QRect> &)>;

// A picture in which every transform leaves a mark: no symmetry, smooth and sharp changes,
// colours of every hue, values from 0 to 255.
QImage Colourful(int w, int h)
{
    // The three channels are built separately so that mirroring, turning or blurring the picture
    // cannot give the same pixels back. QImage::Format_BGR888 holds 24 bits a pixel with no alpha.
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 lets the last column reach full red: at width 160, x = 159 gives
            // 159 * 255 / 159 = 255. A width or height of 1 would divide by zero, so both must be
            // at least 2.
            const int r = x * 255 / (w - 1);
            // Stripes 17 pixels wide add 90 to every other band, which gives sharp edges on top of
            // the smooth ramp. Sums past 255 wrap: on the bottom row 255 + 90 = 345 becomes 89.
            const int g = (y * 255 / (h - 1) + ((x / 17) % 2) * 90) % 256;
            // The extra 120 applies only right of the first third and in the upper half, so left
            // and right, and top and bottom, stay different.
            const int b = ((x * y) / 40 + (x > w / 3 && y < h / 2 ? 120 : 0)) % 256;
            img.setPixelColor(x, y, QColor(r, g, b));
        }
    return img;
}

} // namespace

// The macro lets a Rule travel through a test data column. It specialises a Qt template and so has
// to stand in the global namespace, between the two unnamed ones.
Q_DECLARE_METATYPE(Rule)

class TestEditImageTransforms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholePictureItems_data();
    void wholePictureItems();
    void selectionItems_data();
    void selectionItems();
    void helpOpensTheEditorHelpBesideTheEditor_data();
    void helpOpensTheEditorHelpBesideTheEditor();
    void helpOfTheOpenerComesFirst();
};

namespace
{
// Both data functions call this first, because QTest needs the columns before any row. The rows
// hold transforms that can work on the whole picture or on an area; the rotations, which take no
// area, are added by the whole-picture test alone.
void AddRows()
{
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<Rule>("rule");
    // The Rule parameter turns each generic lambda into the column's type. Streaming a bare lambda
    // would not match the declared column.
    auto row = [](const char *name, const char *submenu, const char *item, Rule rule) {
        QTest::newRow(name) << QString::fromLatin1(submenu) << QString::fromLatin1(item) << rule;
    };
    row("grayscale", "", "grayscale", [](QImage &p, const auto &a) { GrayscaleImage(p, a); });
    row("negative", "", "negative", [](QImage &p, const auto &a) { NegativeImage(p, a); });
    row("flip", "", "fliphorz", [](QImage &p, const auto &a) { FlipImage(p, a); });
    row("sharpen", "sharpen", "sharpennormal", [](QImage &p, const auto &a) { SharpenPicture(p, a); });
    row("sharpen more", "sharpen", "sharpenmore", [](QImage &p, const auto &a) { SharpenMorePicture(p, a); });
    row("smooth", "", "smooth", [](QImage &p, const auto &a) { SmoothPicture(p, a); });
    row("auto adjust", "", "autoadjust", [](QImage &p, const auto &a) { AutoAdjustExposure(p, a); });
    row("auto enhance", "", "autoenhance", [](QImage &p, const auto &a) { AutoEnhance(p, false, a); });
    row("auto enhance more", "", "autoenhancemore",
        [](QImage &p, const auto &a) { AutoEnhance(p, true, a); });
}
} // namespace

void TestEditImageTransforms::wholePictureItems_data()
{
    AddRows();
    // The rule is wrapped in Rule by hand here, since this row does not pass through the helper in
    // AddRows.
    QTest::newRow("rotate left") << QString() << QStringLiteral("rotateleft")
                                 << Rule([](QImage &p, const auto &) { RotateLeft(p); });
    QTest::newRow("rotate right") << QString() << QStringLiteral("rotateright")
                                  << Rule([](QImage &p, const auto &) { RotateRight(p); });
}

// Expected pixels come from calling the transform directly, and the editor has to reach the same
// ones through its menu. With no selection drawn, the rule gets nullopt and covers the whole
// picture.
void TestEditImageTransforms::wholePictureItems()
{
    QFETCH(QString, submenu);
    QFETCH(QString, item);
    QFETCH(Rule, rule);
    const QImage original = Colourful(160, 120);
    EditorFixture f(original);
    QImage expected = original.copy();
    rule(expected, std::nullopt);
    // If the rule left this picture alone, the pixel comparison further down would also pass for a
    // menu item that did nothing.
    QVERIFY(!SamePixels(expected, original));

    // The image menu's items carry the "image" prefix (and "sharpen" stays "imagesharpenitem").
    QStringList path{QStringLiteral("T2")};
    if (!submenu.isEmpty())
        path << QStringLiteral("image") + submenu + QStringLiteral("item");
    // Three items do not follow the prefix-and-suffix pattern and are spelled out. The rest are
    // composed: "sharpen more" gives T2/imagesharpenitem/imagesharpenmoreitem, "grayscale" gives
    // T2/imagegrayscaleitem.
    path << (item == QStringLiteral("sharpennormal") ? QStringLiteral("imagesharpennormal")
             : item == QStringLiteral("fliphorz")    ? QStringLiteral("imagefliphorz")
             : item == QStringLiteral("negative")    ? QStringLiteral("N9")
                                                  : QStringLiteral("image") + item + QStringLiteral("item"));
    // The right press brings up the menu, so the menu is looked up and clicked before the matching
    // release is sent.
    f.press(QPoint(80, 60), Qt::RightButton);
    QMenu *menu = OpenMenu();
    QVERIFY(menu);
    QVERIFY2(ClickMenuPath(menu, path), qPrintable(path.join(QLatin1Char('/'))));
    f.release(QPoint(80, 60), Qt::RightButton);

    // The check polls while events are processed, as the change need not be finished when the
    // click returns.
    QTRY_VERIFY(f.editor->Modified());
    QVERIFY(SamePixels(f.editor->Picture(), expected));
    QVERIFY(f.prompter.calls.isEmpty());
    // Whatever raised the count during the work must have lowered it again by now.
    QCOMPARE(THourglass::instance().Count, 0);
    // A turned picture is fitted to the view again.
    if (item.startsWith(QStringLiteral("rotate")))
        QCOMPARE(f.editor->image->ZoomAmount(), f.editor->image->FittedZoom());
    // The panel follows the new size, so a turned 160 by 120 picture must read " 120 x 160 px".
    QCOMPARE(f.editor->PanelText(0),
             QStringLiteral(" %1 x %2 px").arg(expected.width()).arg(expected.height()));

    // One undo brings the picture back as it was.
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(SamePixels(f.editor->Picture(), original));
    // Nothing left to undo after one step proves that the command took exactly one.
    QVERIFY(!f.editor->image->CanUndo());
}

void TestEditImageTransforms::selectionItems_data()
{
    AddRows();
}

// Drawing a selection opens its own menu, so the item is clicked from a handler that runs while
// the drag is still in progress. The handler has to be registered before the drag starts.
void TestEditImageTransforms::selectionItems()
{
    QFETCH(QString, submenu);
    QFETCH(QString, item);
    QFETCH(Rule, rule);
    const QImage original = Colourful(400, 300);
    EditorFixture f(original);
    f.clickTool(f.editor->selectbtn);
    QStringList path{QStringLiteral("T1")};
    if (!submenu.isEmpty())
        path << submenu + QStringLiteral("item");
    path << item + QStringLiteral("item");
    QRect selection;
    bool clicked = false;
    WhenMenuOpens([&](QMenu *menu) {
        // The selection is read before the click, because the command clears it, as the
        // SelectionActive check below shows.
        selection = f.editor->image->GetSelection();
        clicked = ClickMenuPath(menu, path);
    });
    f.drag(QPoint(60, 40), QPoint(260, 200));
    QVERIFY2(clicked, qPrintable(path.join(QLatin1Char('/'))));
    QTRY_VERIFY(f.editor->Modified());
    QVERIFY(!f.editor->image->SelectionActive());

    // The rule over the selection as the editor treats it: half-open.
    const QRect area(selection.left(), selection.top(), selection.right() - selection.left(),
                     selection.bottom() - selection.top());
    // QRect::right() is left + width - 1, so the area is one pixel narrower and lower than the
    // QRect itself: a width of 200 becomes 199. The bounds make sure the drag selected a sizeable
    // part and the comparisons below are not empty.
    QVERIFY(area.width() > 100 && area.height() > 80);
    QImage expected = original.copy();
    rule(expected, area);
    QVERIFY(SamePixels(f.editor->Picture(), expected));
    // Nothing outside the selection changed; inside, something did.
    const QImage now = f.editor->Picture().convertToFormat(QImage::Format_RGB32);
    // Both pictures go to the same 32-bit format, so that equal colours compare as equal pixel
    // values.
    const QImage before = original.convertToFormat(QImage::Format_RGB32);
    bool outsideSame = true, insideChanged = false;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) {
            const bool same = now.pixel(x, y) == before.pixel(x, y);
            if (area.contains(x, y))
                insideChanged |= !same;
            else
                outsideSame &= same;
        }
    QVERIFY(outsideSame);
    QVERIFY(insideChanged);

    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(SamePixels(f.editor->Picture(), original));
}

void TestEditImageTransforms::helpOpensTheEditorHelpBesideTheEditor_data()
{
    QTest::addColumn<bool>("fromButton");
    QTest::addColumn<int>("editorLeft");
    QTest::newRow("button, room on the right") << true << 0;
    QTest::newRow("menu, room on the right") << false << 0;
    // The huge position is cut back below to 300 pixels from the right edge of the screen,
    // whatever its width.
    QTest::newRow("button, near the right edge") << true << 100000;
}

void TestEditImageTransforms::helpOpensTheEditorHelpBesideTheEditor()
{
    QFETCH(bool, fromButton);
    QFETCH(int, editorLeft);
    EditorFixture f;
    QList<TEditImageForm::THelpRequest> requests;
    // The viewer is replaced by one that records the request, so the test can inspect what would
    // be opened.
    f.editor->HelpViewer = [&](const TEditImageForm::THelpRequest &r) { requests << r; };
    const QRect area = f.editor->screen()->availableGeometry();
    f.editor->move(std::min(editorLeft, area.right() - 300), area.top() + 10);
    // A window system may apply a move late, and the help position is worked out from the editor's
    // frame, so the test waits for the move first.
    QTRY_VERIFY(f.editor->frameGeometry().left() <= std::min(editorLeft, area.right() - 300));
    if (fromButton) {
        f.editor->setShowHelpButton(true);
        QTest::mouseClick(f.editor->helpbtn, Qt::LeftButton);
    } else {
        f.press(QPoint(80, 60), Qt::RightButton);
        QMenu *menu = OpenMenu();
        QVERIFY(menu);
        QVERIFY(ClickMenuPath(menu, {QStringLiteral("helpitem")}));
        f.release(QPoint(80, 60), Qt::RightButton);
    }
    QCOMPARE(requests.size(), 1);
    const TEditImageForm::THelpRequest &r = requests.first();
    QCOMPARE(QFileInfo(r.fileName).fileName(), QStringLiteral("ImageEditorHelp.html"));
    QVERIFY2(QFileInfo::exists(r.fileName), qPrintable(r.fileName));
    QCOMPARE(r.title, QStringLiteral("Image Editor Help"));
    QCOMPARE(r.geometry.size(), QSize(800, 900));
    const QRect me = f.editor->frameGeometry();
    const int beside = me.left() + me.width() - 20;
    const int rightmost = area.left() + area.width() - 800;
    // The help overlaps the editor's frame by 20 pixels, unless its 800 pixels would run off the
    // screen. On a screen 1920 wide, a 600 wide editor at 0 gives 580; at 1619 it gives 2199,
    // which does not fit, so the left edge becomes 1120.
    QCOMPARE(r.geometry.left(), beside + 800 > area.left() + area.width() ? rightmost : beside);
    // The help is centred vertically: on 1080 usable rows it starts 90 below the top. On fewer
    // than 900 rows the offset turns negative.
    QCOMPARE(r.geometry.top(), area.top() + (area.height() - 900) / 2);
    QVERIFY(f.prompter.calls.isEmpty());
}

// With both handlers set, the opener's OnHelp takes the click and the built-in viewer is not
// asked.
void TestEditImageTransforms::helpOfTheOpenerComesFirst()
{
    EditorFixture f;
    int viewer = 0, own = 0;
    f.editor->HelpViewer = [&](const TEditImageForm::THelpRequest &) { ++viewer; };
    f.editor->OnHelp = [&] { ++own; };
    f.editor->setShowHelpButton(true);
    QTest::mouseClick(f.editor->helpbtn, Qt::LeftButton);
    QCOMPARE(own, 1);
    QCOMPARE(viewer, 0);
}

QTEST_MAIN(TestEditImageTransforms)
#include "tst_editimage_transforms.moc"
