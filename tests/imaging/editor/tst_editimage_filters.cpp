// The editor's six filter dialogs, opened from its menus and driven with keys and clicks.
#include "EditorFixture.h"

#include "base/TBMDSpinEdit.h"
#include "imaging/editor/TFilterForm.h"
#include "imaging/pixels/EditorFilters.h"
#include "imaging/pixels/KernelFilters.h"
#include "imaging/pixels/Transforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

#include <atomic>
#include <cstring>

namespace
{

// Gradients, edges and a little noise, so every filter changes something.
QImage PhotoLike(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    // The seed is fixed and unsigned overflow wraps in a defined way, so each call with the same
    // size gives the same picture.
    quint32 seed = 7;
    for (int y = 0; y < h; ++y) {
        uchar *p = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Taking the bits from 16 up modulo 31 gives 0 to 30, so the noise runs from -15 to
            // 15. The same n goes to all three channels of a pixel.
            const int n = int((seed >> 16) % 31) - 15;
            // Tiles are 20 by 15 pixels and every third one along a row or column is a block: x =
            // 40, y = 15 gives 2 + 1 = 3, a block, while x = 20, y = 0 gives 1, which is not.
            const bool block = ((x / 20) + (y / 15)) % 3 == 0;
            // Clamping comes before the cast because the sums leave the byte range: in a block at
            // x = 159 with n = 15 it is 200 + 79 + 15 = 294, which would wrap to 38 instead of
            // staying at 255.
            p[x * 3] = uchar(std::clamp((block ? 200 : 40) + x / 2 + n, 0, 255));
            p[x * 3 + 1] = uchar(std::clamp(60 + y + n, 0, 255));
            p[x * 3 + 2] = uchar(std::clamp((block ? 90 : 220) - x / 3 + n, 0, 255));
        }
    }
    return img;
}

// Same layout, size and bytes, row by row.
bool SameBytes(const QImage &a, const QImage &b)
{
    if (a.format() != b.format() || a.size() != b.size())
        return false;
    // Only the bytes that hold pixels are compared, 160 * 24 / 8 = 480 for a 24-bit row of 160.
    // Padding at the end of a scan line may differ between equal pictures and is left out.
    const qsizetype row = qsizetype(a.width()) * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(row)) != 0)
            return false;
    return true;
}

// Returns a reference to the picture the editor holds now, so a test that needs the state before
// an edit must keep its own QImage.
const QImage &ShownPicture(const EditorFixture &f)
{
    return std::as_const(*f.editor->image).Bitmap();
}

// Runs the dialog for real, with steps played inside its modal loop; a dialog still open when
// the steps are done (a failed check) is cancelled, so the test never hangs.
void PlayInDialog(EditorFixture &f, const std::function<void(TFilterForm &)> &steps, int *opened = nullptr)
{
    // The hook runs later, when a menu item opens the dialog, so steps is captured by value. What
    // steps itself refers to, and the counter behind opened, must still exist then. Calling
    // PlayInDialog again replaces the steps for the next dialog.
    f.editor->ExecModal = [steps, opened](QDialog &d) {
        auto *form = qobject_cast<TFilterForm *>(&d);
        if (!form) {
            // qFail only records the failure and does not leave the function, so the hook goes on
            // to return Rejected without showing the other dialog.
            QTest::qFail("not the filter dialog", __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        if (opened)
            ++*opened;
        // The timer is queued before exec() starts and fires inside its event loop. With form as
        // context object, the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, form, [form, steps] {
            // A failing QTRY_VERIFY returns from the function around it. The small lambda limits
            // that to itself, so the steps and the closing code below still run.
            [&] { QTRY_VERIFY(form->isVisible()); }();
            steps(*form);
            // Steps that clicked OK or Cancel have already hidden the form, and rejecting it again
            // would overwrite its result.
            if (form->isVisible())
                form->reject();
        });
        return form->exec();
    };
}

// Opens the image context menu with a right click and runs the item at the end of path.
bool RunFromImageMenu(EditorFixture &f, const QStringList &path)
{
    f.press(QPoint(40, 40), Qt::RightButton);
    QMenu *menu = OpenMenu();
    // ClickMenuPath returns only after the chosen action has run, modal dialog included, so
    // callers can check the outcome straight after this helper. A menu that did not open gives
    // false.
    const bool ran = menu && ClickMenuPath(menu, path);
    f.release(QPoint(40, 40), Qt::RightButton);
    return ran;
}

// Selects area with the select tool and runs an item of the selection menu.
bool RunFromSelectionMenu(EditorFixture &f, QPoint from, QPoint to, const QStringList &path)
{
    if (!f.editor->selectbtn->isChecked())
        f.clickTool(f.editor->selectbtn);
    bool clicked = false;
    // This has to be set up before the drag, because finishing the drag is what opens the menu. If
    // no menu appears, clicked stays false and the caller's QVERIFY fails.
    WhenMenuOpens([&](QMenu *menu) { clicked = ClickMenuPath(menu, path); });
    f.drag(from, to);
    return clicked;
}

// These paths are for the image menu, with the outermost entry first. The selection menu has
// entries of its own under T1, and the tests that use it spell them out.
const QStringList kMedianPath{QStringLiteral("T2"), QStringLiteral("imagenoiseremovalitem"),
                              QStringLiteral("imagemedianitem")};
const QStringList kDegrainPath{QStringLiteral("T2"), QStringLiteral("imagenoiseremovalitem"),
                               QStringLiteral("imagedegrainitem")};
const QStringList kSharpenDialogPath{QStringLiteral("T2"), QStringLiteral("imagesharpenitem"),
                                     QStringLiteral("imagesharpendialogitem")};
const QStringList kPosterizePath{QStringLiteral("T2"), QStringLiteral("imageposterizeitem")};

// Waits until the preview shows the filter of the dialog's settings as they are now.
void WaitForPreview(TFilterForm &d, TFilterKind kind)
{
    // The expected picture is computed here directly, from the settings at the moment of the call.
    // The settings must therefore stay as they are until the wait ends.
    const QImage expected =
        ApplyEditorFilter(kind, d.SourceImage(), d.setting1se->Value(), d.setting2se->Value());
    // A failure here leaves only this helper. The calling steps carry on, although the test is
    // already marked as failed.
    QVERIFY(!expected.isNull());
    // Both conditions are needed. A stopped timer does not mean that the new result has arrived,
    // and a matching picture may be an older result while a change is still waiting for the timer.
    QTRY_VERIFY(!d.Timer1->isActive() && SamePixels(d.FilteredImage(), expected));
}

void TypeSetting(TBMDSpinEdit *se, const QString &text)
{
    // Ctrl+A selects the old number so that typing replaces it: 5 typed over 7 must give 5, not 75
    // or 57.
    se->setFocus();
    QTest::keyClick(se, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(se, text);
}

} // namespace

// Each test installs its steps with PlayInDialog first and then opens the dialog from a menu, a
// call that comes back once the dialog is closed. A check that fails inside the steps leaves only
// the steps, so the tests look at the outcome, or at a flag or counter, afterwards. A slot ending
// in _data supplies the rows for the test of the same name.
class TestEditImageFilters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dialogsShowTheirSettings_data();
    void dialogsShowTheirSettings();
    void autoProofCarriesToTheNextDialogOfTheSameEditor();
    void cancelAfterPreviewsRestoresThePicture_data();
    void cancelAfterPreviewsRestoresThePicture();
    void okWritesTheFilterOfTheFinalSettings_data();
    void okWritesTheFilterOfTheFinalSettings();
    void sharpenSettingTenIsRadiusOne();
    void selectionIsFilteredInPlace();
    void typedValueBelowTheRangeRunsWithTheMinimum();
    void previewPanesZoomAndPanTogether();
    void failingFilterGivesNoPreviewAndOkWritesNothing();
    void cancelKeepsTheReducedCopiesOfThePicture();
};

void TestEditImageFilters::dialogsShowTheirSettings_data()
{
    // The values in each row below must follow the order of these columns, while QFETCH finds them
    // by name.
    QTest::addColumn<bool>("fromSelection");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label1");
    QTest::addColumn<int>("min1");
    QTest::addColumn<int>("max1");
    QTest::addColumn<int>("start1");
    QTest::addColumn<bool>("second"); // the Y distance of the median, 2 .. 20 from 3
    QTest::addColumn<QString>("help");
    QTest::newRow("degrain") << false << kDegrainPath << "Degrain"
                             << "Box size" << 0 << 100 << 7 << false
                             << "The Degrain filter is used to remove noise from an image.";
    QTest::newRow("median") << false << kMedianPath << "Median"
                            << "X distance" << 2 << 20 << 3 << true
                            << "The Meidan filter is used to remove noise from an image.";
    QTest::newRow("sharpen") << false << kSharpenDialogPath << "Sharpen"
                             << "Radius" << 4 << 50 << 10 << false
                             << "The Sharpen filter is used to sharpen edges.";
    // This row and the next open their dialogs from the selection menu, so fromSelection is true
    // and the path starts with T1.
    QTest::newRow("pixelate")
        << true
        << QStringList{QStringLiteral("T1"), QStringLiteral("bluritem"), QStringLiteral("pixelateitem")}
        << "Pixelate"
        << "Box size" << 3 << 150 << 18 << false
        << "The Pixelate filter adds noise to the image. It can be used to hide identities";
    QTest::newRow("gaussian")
        << true
        << QStringList{QStringLiteral("T1"), QStringLiteral("bluritem"), QStringLiteral("gaussianitem")}
        << "Gaussian blur"
        << "Radius" << 1 << 50 << 6 << false
        << "The Gaussian blur filter adds noise to the image. It can be used to hide identities.";
    QTest::newRow("posterize")
        << false << kPosterizePath << "Posterize"
        << "Amount" << 3 << 200 << 50 << false
        << "The posterize filter is used to simplify and contrast an image. \r\n\r\nIt can "
           "help to turn an image to grayscale before applying this filter.";
}

void TestEditImageFilters::dialogsShowTheirSettings()
{
    QFETCH(bool, fromSelection);
    QFETCH(QStringList, path);
    QFETCH(QString, title);
    QFETCH(QString, label1);
    QFETCH(int, min1);
    QFETCH(int, max1);
    QFETCH(int, start1);
    QFETCH(bool, second);
    QFETCH(QString, help);
    EditorFixture f(PhotoLike(160, 120));
    // Counts the dialogs opened. Without it, a menu item that opens nothing would pass, since none
    // of the checks in the steps would run.
    int opened = 0;
    PlayInDialog(
        f,
        [&](TFilterForm &d) {
            QCOMPARE(d.windowTitle(), title);
            QCOMPARE(d.setting1label->text(), label1);
            QVERIFY(d.setting1se->isVisible());
            QCOMPARE(d.setting1se->MinValue(), double(min1));
            QCOMPARE(d.setting1se->MaxValue(), double(max1));
            QCOMPARE(d.setting1se->Value(), double(start1));
            // The second setting is there only for the median row. For the other filters both the
            // edit and its label must be hidden.
            QCOMPARE(d.setting2se->isVisible(), second);
            QCOMPARE(d.setting2label->isVisible(), second);
            if (second) {
                QCOMPARE(d.setting2label->text(), QStringLiteral("Y distance"));
                QCOMPARE(d.setting2se->MinValue(), 2.0);
                QCOMPARE(d.setting2se->MaxValue(), 20.0);
                QCOMPARE(d.setting2se->Value(), 3.0);
            }
            QVERIFY(!d.methodcb->isVisible());
            QVERIFY(d.autoproofcb->isVisible());
            QVERIFY(!d.autoproofcb->isChecked());
            QTest::mouseClick(d.helpbtn, Qt::LeftButton);
            // The fixture is new for each row, so the click on Help must account for the only
            // prompt recorded.
            QCOMPARE(f.prompter.calls.size(), 1);
            QCOMPARE(f.prompter.last().kind, QStringLiteral("info"));
            // The whole text is compared, line breaks included: the filter's own help, then two
            // carriage returns and the hint on zooming that all six dialogs share.
            QCOMPARE(
                f.prompter.last().text,
                help + QStringLiteral("\r\rZoom in or out by using the scroll wheel on your mouse, and when "
                                      "zoomed-in you can drag the image around, or use the scroll bars."));
            QTest::mouseClick(d.cancelbtn, Qt::LeftButton);
        },
        &opened);
    // The drag from (20, 20) to (120, 90) stays inside the 160 by 120 picture, so the selection is
    // a real part of it.
    const bool ran = fromSelection ? RunFromSelectionMenu(f, QPoint(20, 20), QPoint(120, 90), path)
                                   : RunFromImageMenu(f, path);
    QVERIFY(ran);
    QCOMPARE(opened, 1);
}

void TestEditImageFilters::autoProofCarriesToTheNextDialogOfTheSameEditor()
{
    EditorFixture f(PhotoLike(160, 120));
    // Collects the state of the check box as each dialog opens, before any click changes it.
    QList<bool> offered;
    PlayInDialog(f, [&](TFilterForm &d) {
        offered << d.autoproofcb->isChecked();
        QTest::mouseClick(d.autoproofcb, Qt::LeftButton);
        QVERIFY(d.AutoProof());
        WaitForPreview(d, TFilterKind::Median);
        // OK is what stores the choice in the editor, as the check of FSavAutoproof after the
        // dialog shows.
        QTest::mouseClick(d.okbtn, Qt::LeftButton);
    });
    QVERIFY(RunFromImageMenu(f, kMedianPath));
    QCOMPARE(f.editor->FSavAutoproof, true);

    // The next dialog of this editor offers it again; Cancel there keeps the choice made with OK.
    PlayInDialog(f, [&](TFilterForm &d) {
        offered << d.autoproofcb->isChecked();
        QTest::mouseClick(d.cancelbtn, Qt::LeftButton);
    });
    QVERIFY(RunFromImageMenu(f, kDegrainPath));
    PlayInDialog(f, [&](TFilterForm &d) {
        offered << d.autoproofcb->isChecked();
        QTest::mouseClick(d.okbtn, Qt::LeftButton);
    });
    QVERIFY(RunFromImageMenu(f, kPosterizePath));
    // The first dialog starts unchecked, the second has the choice confirmed by OK, and the third
    // still has it although the second was cancelled.
    QCOMPARE(offered, (QList<bool>{false, true, true}));

    // A new editor starts without it.
    EditorFixture other(PhotoLike(160, 120));
    // Starts as true so that the last check fails if the dialog never opens and the steps never
    // set it.
    bool offeredByNew = true;
    PlayInDialog(other, [&](TFilterForm &d) {
        offeredByNew = d.autoproofcb->isChecked();
        QTest::mouseClick(d.cancelbtn, Qt::LeftButton);
    });
    QVERIFY(RunFromImageMenu(other, kMedianPath));
    QVERIFY(!offeredByNew);
}

void TestEditImageFilters::cancelAfterPreviewsRestoresThePicture_data()
{
    QTest::addColumn<bool>("fromSelection");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("whole picture") << false << false;
    QTest::newRow("selection") << true << false;
    QTest::newRow("picture with transparency") << false << true;
}

void TestEditImageFilters::cancelAfterPreviewsRestoresThePicture()
{
    QFETCH(bool, fromSelection);
    QFETCH(bool, alpha);
    QImage picture = PhotoLike(160, 120);
    if (alpha) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, [&] {
                    QColor c = picture.pixelColor(x, y);
                    // Alpha runs through the whole range: 0 at (0, 0), 255 at (85, 0) and 0 again
                    // at (85, 1). The picture thus has clear, partly clear and solid pixels to
                    // restore.
                    c.setAlpha((x * 3 + y) % 256);
                    return c;
                }());
    }
    EditorFixture f(picture);
    // The deep copy keeps the original bytes apart from whatever the proofs do to the editor's
    // picture.
    const QImage before = ShownPicture(f).copy();
    // Counts the rounds that passed all their checks. Fewer than 3 at the end means that the steps
    // stopped early.
    int previewsSeen = 0;
    PlayInDialog(f, [&](TFilterForm &d) {
        QTest::mouseClick(d.autoproofcb, Qt::LeftButton);
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(d.setting1se, Qt::Key_Up);
            // The dialog's preview and the editor's proof are waited for one after the other,
            // since the picture in the editor need not change at the same moment.
            WaitForPreview(d, TFilterKind::Posterize);
            // Auto-proof shows the preview in the editor's picture.
            QTRY_VERIFY(!SameBytes(ShownPicture(f), before));
            ++previewsSeen;
        }
        QTest::mouseClick(d.cancelbtn, Qt::LeftButton);
    });
    const QStringList path =
        fromSelection ? QStringList{QStringLiteral("T1"), QStringLiteral("posterizeitem")} : kPosterizePath;
    QVERIFY(fromSelection ? RunFromSelectionMenu(f, QPoint(30, 20), QPoint(130, 100), path)
                          : RunFromImageMenu(f, path));
    QCOMPARE(previewsSeen, 3);
    // Comparing bytes also covers the format, so a restored picture that looks right but was
    // converted on the way would fail.
    QVERIFY(SameBytes(ShownPicture(f), before));
    // Previews must leave no trace after Cancel: no modified state, no undo step and no active
    // selection, even in the row that began with one.
    QVERIFY(!f.editor->Modified());
    QVERIFY(!f.editor->image->CanUndo());
    QVERIFY(!f.editor->image->SelectionActive());
}

void TestEditImageFilters::okWritesTheFilterOfTheFinalSettings_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    // Each typed value lies inside its setting's range, such as 5 within 0 to 100 here, so it is
    // used as typed and not moved to a limit.
    QTest::newRow("degrain") << kDegrainPath << int(TFilterKind::Degrain) << "5";
    QTest::newRow("median") << kMedianPath << int(TFilterKind::Median) << "4";
    QTest::newRow("sharpen") << kSharpenDialogPath << int(TFilterKind::Sharpen) << "25";
    QTest::newRow("posterize, large step") << kPosterizePath << int(TFilterKind::Posterize) << "120";
    QTest::newRow("posterize") << kPosterizePath << int(TFilterKind::Posterize) << "9";
}

void TestEditImageFilters::okWritesTheFilterOfTheFinalSettings()
{
    QFETCH(QStringList, path);
    QFETCH(int, kind);
    QFETCH(QString, typed);
    EditorFixture f(PhotoLike(160, 120));
    const QImage before = ShownPicture(f).copy();
    double s1 = 0, s2 = 0;
    PlayInDialog(f, [&](TFilterForm &d) {
        // Waiting for the first preview makes the timer idle, so the active timer seen further
        // down can only come from the typing.
        WaitForPreview(d, TFilterKind(kind));
        // Enter straight after typing: OK does not wait for the settings to settle by itself.
        TypeSetting(d.setting1se, typed);
        // Shows that the preview is still out of date when Enter arrives. OK then has to filter
        // with the new value and not take over the last preview.
        QVERIFY(d.Timer1->isActive());
        // The settings are read before Enter closes the dialog, because the expected picture is
        // computed after the menu call has returned.
        s1 = d.setting1se->Value();
        s2 = d.setting2se->Value();
        QTest::keyClick(d.setting1se, Qt::Key_Return);
    });
    QVERIFY(RunFromImageMenu(f, path));
    QCOMPARE(s1, typed.toDouble());
    const QImage expected = ApplyEditorFilter(TFilterKind(kind), before, s1, s2);
    // Guards the next check: if the filter changed nothing, an OK that wrote nothing would pass as
    // well.
    QVERIFY(!SamePixels(expected, before));
    QVERIFY(SameBytes(ShownPicture(f), expected));
    QVERIFY(f.editor->Modified());
    // One undo step brings the picture back as it was.
    QVERIFY(f.editor->image->CanUndo());
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    f.editor->image->FlushBackups();
    QTRY_VERIFY(SamePixels(ShownPicture(f), before));
}

void TestEditImageFilters::sharpenSettingTenIsRadiusOne()
{
    const QImage picture = PhotoLike(160, 120);
    EditorFixture f(picture);
    PlayInDialog(f, [&](TFilterForm &d) {
        QCOMPARE(d.setting1se->Value(), 10.0);
        WaitForPreview(d, TFilterKind::Sharpen);
        QTest::mouseClick(d.okbtn, Qt::LeftButton);
    });
    QVERIFY(RunFromImageMenu(f, kSharpenDialogPath));
    TUnsharpMaskFilter unsharp;
    // The dialog's starting value of 10 stands for a radius of 1.0, so the filter run directly
    // with that radius must give the same pixels.
    unsharp.SetRadius(1.0f);
    QImage direct;
    QVERIFY(unsharp.Apply(direct, picture));
    QVERIFY(!SamePixels(direct, picture));
    QVERIFY(SamePixels(ShownPicture(f), direct));
    // The same as the editor's plain "Sharpen", which is radius 1 too.
    QImage sharpened = picture;
    // SharpenPicture works in place. Writing to the copy detaches it, so picture keeps the source
    // pixels.
    QVERIFY(SharpenPicture(sharpened));
    QVERIFY(SamePixels(ShownPicture(f), sharpened));
}

void TestEditImageFilters::selectionIsFilteredInPlace()
{
    const QImage picture = PhotoLike(160, 120);
    EditorFixture f(picture);
    QRect area;
    PlayInDialog(f, [&](TFilterForm &d) {
        // No setting is typed, so the dialog runs with its starting values, 3 for both distances.
        // The comparison below uses the same two numbers.
        WaitForPreview(d, TFilterKind::Median);
        QTest::mouseClick(d.okbtn, Qt::LeftButton);
    });
    QVERIFY(RunFromSelectionMenu(
        f, QPoint(30, 20), QPoint(130, 100),
        {QStringLiteral("T1"), QStringLiteral("noiseremovalitem"), QStringLiteral("medianitem")}));
    QVERIFY(!f.editor->image->SelectionActive());
    const QImage &after = ShownPicture(f);
    // The changed pixels lie in one rectangle, which is the filtered part of the source.
    int l = after.width(), t = after.height(), r = -1, b = -1;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != picture.pixel(x, y)) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    // The bounds start inverted, at 160, 120, -1 and -1, so this fails when no pixel has changed.
    QVERIFY(r > l && b > t);
    area = QRect(QPoint(l, t), QPoint(r, b));
    // A change that spans the picture's full width or height would mean that more than the
    // selection was filtered.
    QVERIFY(area.width() < picture.width() && area.height() < picture.height());
    // The selection was cut out, filtered on its own (its border sees black) and put back.
    bool matched = false;
    // Pixels at the selection's edge may come out of the filter unchanged, which makes the found
    // rectangle smaller than the real cut. Up to two pixels are added on each side: a corner found
    // at (31, 21) becomes (30, 20) with grow = 1. Clipping keeps the cut inside the picture.
    for (int grow = 0; grow <= 2 && !matched; ++grow) {
        const QRect cut = area.adjusted(-grow, -grow, grow, grow).intersected(picture.rect());
        const QImage expected = MedianBitmap(picture.copy(cut), 3, 3);
        matched = SamePixels(after.copy(cut), expected);
    }
    QVERIFY(matched);
}

void TestEditImageFilters::typedValueBelowTheRangeRunsWithTheMinimum()
{
    EditorFixture f(PhotoLike(160, 120));
    bool checked = false;
    PlayInDialog(f, [&](TFilterForm &d) {
        WaitForPreview(d, TFilterKind::Pixelate);
        TypeSetting(d.setting1se, QStringLiteral("1"));
        // Value() already reports the minimum of 3 while the typed text is 1.
        QCOMPARE(d.setting1se->Value(), 3.0);
        WaitForPreview(d, TFilterKind::Pixelate);
        // WaitForPreview takes its expectation from Value(), so this check fixes the block size to
        // 3 independently of the control.
        QVERIFY(SamePixels(d.FilteredImage(), PixelateBitmap(d.SourceImage(), 3)));
        QTest::mouseClick(d.okbtn, Qt::LeftButton);
        // After OK the edit also shows the corrected number. The form can still be read here
        // because its exec() returns only after these steps.
        QCOMPARE(d.setting1se->findChild<QLineEdit *>()->text(), QStringLiteral("3"));
        // Reached only if every comparison above held.
        checked = true;
    });
    QVERIFY(RunFromSelectionMenu(
        f, QPoint(10, 10), QPoint(150, 110),
        {QStringLiteral("T1"), QStringLiteral("bluritem"), QStringLiteral("pixelateitem")}));
    QVERIFY(checked);
    QVERIFY(f.editor->Modified());
}

void TestEditImageFilters::previewPanesZoomAndPanTogether()
{
    EditorFixture f(PhotoLike(600, 400));
    PlayInDialog(f, [&](TFilterForm &d) {
        WaitForPreview(d, TFilterKind::Median);
        QWidget *right = d.image2->image;
        const QPoint at = right->rect().center();
        const double fitted = d.image2->ZoomPercent();
        for (int notch = 0; notch < 3; ++notch) {
            // An angle delta of 120 is one notch of an ordinary wheel, and a positive value turns
            // it forward, which zooms in here.
            QWheelEvent wheel(at, right->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(d.image2, &wheel);
        }
        QVERIFY(d.image2->ZoomPercent() > fitted);
        // The wheel events went only to image2, so an equal zoom in image1 shows that the panes
        // are linked.
        QCOMPARE(d.image1->ZoomPercent(), d.image2->ZoomPercent());
        // The label cuts off the fraction: a zoom of 87.9 would read 87%.
        QCOMPARE(d.ZoomText(), QStringLiteral(" Zoom: %1%").arg(int(d.image1->ZoomPercent())));
        // Dragging the left picture pans the right one along.
        QWidget *left = d.image1->image;
        const QPoint from = left->rect().center();
        const int x0 = d.image1->HorzScrollBar()->Position();
        const int y0 = d.image1->VertScrollBar()->Position();
        QTest::mousePress(left, Qt::LeftButton, Qt::NoModifier, from);
        // The mouse moves in six steps from the centre to 60 pixels left and 48 up, and the button
        // is released at that last point.
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(left, from - QPoint(10 * i, 8 * i));
        QTest::mouseRelease(left, Qt::LeftButton, Qt::NoModifier, from - QPoint(60, 48));
        // One moved axis is enough. Without this check, two panes that both stood still would pass
        // the comparisons below.
        QVERIFY(d.image1->HorzScrollBar()->Position() != x0 || d.image1->VertScrollBar()->Position() != y0);
        QCOMPARE(d.image2->HorzScrollBar()->Position(), d.image1->HorzScrollBar()->Position());
        QCOMPARE(d.image2->VertScrollBar()->Position(), d.image1->VertScrollBar()->Position());
        QCOMPARE(d.image2->XScrollPos(), d.image1->XScrollPos());
        QCOMPARE(d.image2->YScrollPos(), d.image1->YScrollPos());
        QTest::mouseClick(d.cancelbtn, Qt::LeftButton);
    });
    QVERIFY(RunFromImageMenu(f, kMedianPath));
}

void TestEditImageFilters::failingFilterGivesNoPreviewAndOkWritesNothing()
{
    EditorFixture f(PhotoLike(160, 120));
    const QImage before = ShownPicture(f).copy();
    // The filter fails for one posterize step, as one short of memory would.
    const int failing = 4;
    // The count is atomic because the worker thread raises it while the test reads it from its own
    // thread.
    std::atomic<int> failures{0};
    f.editor->FilterFunction = [&failures](int kind, const QImage &source, double s1, double s2) {
        // The setting arrives as a double and is rounded before comparing. Other values go to the
        // real filter, so WaitForPreview still works for them.
        if (qRound(s1) == failing) {
            ++failures; // counted on the worker
            return QImage();
        }
        return ApplyEditorFilter(TFilterKind(kind), source, s1, s2);
    };
    bool previewGone = false, proofGone = false;
    PlayInDialog(f, [&](TFilterForm &d) {
        QTest::mouseClick(d.autoproofcb, Qt::LeftButton);
        QTest::keyClick(d.setting1se, Qt::Key_Down);
        WaitForPreview(d, TFilterKind::Posterize);
        QTRY_VERIFY(!SameBytes(ShownPicture(f), before)); // a good setting shows its proof
        // The value 4 is above the minimum of 3, so it reaches the filter unchanged.
        // WaitForPreview cannot be used after this, since its direct call of the filter would
        // succeed for 4.
        TypeSetting(d.setting1se, QString::number(failing));
        // The failed setting shows the picture unfiltered, in the dialog and in the editor.
        QTRY_VERIFY(!d.Timer1->isActive() && SamePixels(d.FilteredImage(), d.SourceImage()));
        previewGone = true;
        QTRY_VERIFY(SameBytes(ShownPicture(f), before));
        proofGone = true;
        QTest::mouseClick(d.okbtn, Qt::LeftButton);
    });
    QVERIFY(RunFromImageMenu(f, kPosterizePath));
    QVERIFY(previewGone);
    QVERIFY(proofGone);
    // Proves that the failing branch was really taken, and that the unfiltered picture did not
    // come from somewhere else.
    QVERIFY(failures > 0);
    QVERIFY(SameBytes(ShownPicture(f), before));
    QVERIFY(!f.editor->Modified());
    QVERIFY(!f.editor->image->CanUndo());
    // The user learns that OK changed nothing.
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("plain")});
    QVERIFY(f.prompter.last().text.contains(QStringLiteral("not changed")));
}

void TestEditImageFilters::cancelKeepsTheReducedCopiesOfThePicture()
{
    // Shown fitted at less than half its size, the picture is painted from a reduced copy.
    EditorFixture f(PhotoLike(1600, 1200));
    // A plain QImage copy shares the data and keeps the cacheKey that the cache looks up. A deep
    // copy() would get a new key and the check below would fail.
    const QImage before = ShownPicture(f);
    const ReducedPictureCache &cache = f.editor->image->ReducedPictures();
    QVERIFY(cache.Holds(before.cacheKey()));
    // Stays at -1 if the steps end early, which the check after the dialog catches.
    int builtBeforeCancel = -1;
    PlayInDialog(f, [&](TFilterForm &d) {
        QTest::mouseClick(d.autoproofcb, Qt::LeftButton);
        // More previews than the view keeps pictures' copies of.
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(d.setting1se, Qt::Key_Up);
            WaitForPreview(d, TFilterKind::Posterize);
            QTRY_VERIFY(ShownPicture(f).cacheKey() != before.cacheKey());
        }
        // The original must have left the live cache by now, otherwise finding its copies after
        // Cancel would prove nothing.
        QVERIFY(!cache.Holds(before.cacheKey()));
        builtBeforeCancel = cache.LevelsBuilt();
        QTest::mouseClick(d.cancelbtn, Qt::LeftButton);
    });
    QVERIFY(RunFromImageMenu(f, kPosterizePath));
    // An equal key means that Cancel put back the very same image data and not just an equal
    // picture.
    QCOMPARE(ShownPicture(f).cacheKey(), before.cacheKey());
    // Painting the restored picture takes its old copies; nothing is averaged again.
    f.editor->image->DoPaint(nullptr);
    QVERIFY(builtBeforeCancel >= 0);
    // An unchanged count together with the cache holding the key again means that the old levels
    // were brought back and not rebuilt.
    QCOMPARE(cache.LevelsBuilt(), builtBeforeCancel);
    QVERIFY(cache.Holds(before.cacheKey()));
}

QTEST_MAIN(TestEditImageFilters)
#include "tst_editimage_filters.moc"
