// The colour corrections dialog, opened from the editor's menus and driven with the mouse and
// the keyboard: live preview on the picture or its selection, Reset, OK and Cancel.
#include "EditorFixture.h"

#include "imaging/editor/Tcolorcorrectionsform.h"
#include "imaging/pixels/ColorCorrections.h"
#include "imaging/pixels/PixelMath.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace
{
// Each channel follows its own pattern, so a changed, shifted or swapped pixel shows up in a
// comparison. In a 120 by 90 picture the last pixel (119, 89) gets red 255, green 200 + 20 = 220
// and blue 624 % 256 = 112. Both sides must be at least 2, because the gradients divide by w - 1
// and h - 1.
QImage Photo(int w, int h, QImage::Format format)
{
    QImage img(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y,
                              QColor((x * 255) / (w - 1), (y * 200) / (h - 1) + 20, ((x + y) * 3) % 256));
    return img;
}

// Takes the raw buffer, row padding included, which is stricter than comparing colours. A BGR888
// row 300 pixels wide is 900 bytes, a multiple of four, so no padding bytes enter the comparison
// in the cancel test.
QByteArray Bytes(const QImage &img)
{
    // This constructor copies the data, so the result stays valid after the image is gone.
    return QByteArray(reinterpret_cast<const char *>(img.constBits()), int(img.sizeInBytes()));
}

// Runs steps on the dialog once it shows, as a person would; returns how it closed.
void WhenDialogRuns(EditorFixture &f, const std::function<void(Tcolorcorrectionsform *)> &steps, int *runs)
{
    // The hook keeps its own copies of steps and of the pointer, but whatever steps captured by
    // reference, and the counter itself, must live until the dialog has closed. A failed check
    // inside steps leaves just that lambda; control then comes back here.
    f.editor->ExecModal = [steps, runs](QDialog &d) -> int {
        auto *cc = qobject_cast<Tcolorcorrectionsform *>(&d);
        if (!cc)
            return QDialog::Rejected;
        // Counted after the cast, so a dialog of another type leaves the counter at 0 and the
        // caller's wait for 1 fails.
        ++*runs;
        cc->show();
        if (!QTest::qWaitForWindowExposed(cc))
            return QDialog::Rejected;
        steps(cc);
        // Steps that stopped early, or pressed neither OK nor Cancel, leave the dialog open.
        // Rejecting it here gives the editor a definite result.
        if (cc->isVisible())
            cc->reject();
        return cc->result();
    };
}

// Replaces the spin edit's text by typing.
void Type(QSpinBox *spin, const QString &text)
{
    // The keys go to the line edit inside the spin box. Ctrl+A selects the old text so that the
    // first key replaces it; without that, "200" would be added to the "128" already there. The
    // text arrives key by key, so "-60" passes through "-" and "-6" on its way.
    auto *edit = spin->findChild<QLineEdit *>();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The menu opens on the press, so the release is sent after the item has been clicked. If no menu
// appears this helper goes on without complaint, and the caller notices because its dialog counter
// stays at 0.
void OpenFromImageMenu(EditorFixture &f)
{
    f.press(QPoint(80, 60), Qt::RightButton);
    if (QMenu *menu = OpenMenu())
        QVERIFY(ClickMenuPath(menu, {QStringLiteral("imagecolorcorrectionsitem")}));
    f.release(QPoint(80, 60), Qt::RightButton);
}
} // namespace

// Each test builds its own fixture, so no picture, history or dialog setting carries over from one
// test to the next.
class TestColorCorrections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void slidersAndSpinEdits_data();
    void slidersAndSpinEdits();
    void selectionOnlyChangesTheSelection();
    void cancelRestoresTheBytes_data();
    void cancelRestoresTheBytes();
    void setToDefaults();
};

// One row for each setting. The names are object names looked up in the dialog, start is the value
// expected on opening, and group is the box that must contain the spin edit.
void TestColorCorrections::slidersAndSpinEdits_data()
{
    QTest::addColumn<QString>("spin");
    QTest::addColumn<QString>("track");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("group");
    QTest::newRow("brightness") << "brightspin"
                                << "brighttrack" << -100 << 100 << 0 << "brightcontgb";
    QTest::newRow("contrast") << "contspin"
                              << "conttrack" << -100 << 100 << 0 << "brightcontgb";
    QTest::newRow("red") << "redspin"
                         << "redtrack" << 0 << 255 << 128 << "rgbgb";
    QTest::newRow("green") << "greenspin"
                           << "greentrack" << 0 << 255 << 128 << "rgbgb";
    QTest::newRow("blue") << "bluespin"
                          << "bluetrack" << 0 << 255 << 128 << "rgbgb";
    QTest::newRow("hue") << "huespin"
                         << "huetrack" << -128 << 128 << 0 << "huesatlumgb";
    QTest::newRow("saturation") << "satspin"
                                << "sattrack" << -128 << 128 << 0 << "huesatlumgb";
    QTest::newRow("luminance") << "lumspin"
                               << "lumtrack" << -128 << 128 << 0 << "huesatlumgb";
}

void TestColorCorrections::slidersAndSpinEdits()
{
    QFETCH(QString, spin);
    QFETCH(QString, track);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, start);
    QFETCH(QString, group);
    // A fresh editor and dialog for every row, so the start values are not disturbed by the row
    // before.
    EditorFixture f(Photo(120, 90, QImage::Format_BGR888));
    int runs = 0;
    WhenDialogRuns(
        f,
        [&](Tcolorcorrectionsform *cc) {
            QCOMPARE(cc->windowTitle(), QStringLiteral("Color Corrections"));
            auto *s = cc->findChild<QSpinBox *>(spin);
            auto *t = cc->findChild<QSlider *>(track);
            // Both pointers are used from here on; a missing control ends the steps here instead
            // of crashing the test.
            QVERIFY(s && t);
            QVERIFY(cc->findChild<QWidget *>(group)->isAncestorOf(s));
            QCOMPARE(s->minimum(), minimum);
            QCOMPARE(s->maximum(), maximum);
            QCOMPARE(t->minimum(), minimum);
            QCOMPARE(t->maximum(), maximum);
            QCOMPARE(s->value(), start);
            QCOMPARE(t->value(), start);
            QCOMPARE(t->tickInterval(), 10);
            // Four characters are just enough for the longest values, "-100" and "-128".
            QCOMPARE(s->findChild<QLineEdit *>()->maxLength(), 4);
            QVERIFY(!s->accessibleName().isEmpty() && !t->accessibleName().isEmpty());
            // Typing moves the track bar; the track bar's keys move the spin edit.
            const int typed = (minimum + maximum) / 2 + 7;
            // The 7 keeps the typed value away from the start value, so the track bar has to move:
            // -100 to 100 gives 7, and 0 to 255 gives 127 + 7 = 134 against a start of 128.
            Type(s, QString::number(typed));
            QCOMPARE(t->value(), typed);
            t->setFocus();
            // One page is ten units, so 7 becomes 17 and 134 becomes 144, both still inside their
            // ranges.
            QTest::keyClick(t, Qt::Key_PageUp);
            QCOMPARE(s->value(), typed + 10);
            // End jumps to the top of the range, which shows that the spin edit follows up to the
            // limit as well.
            QTest::keyClick(t, Qt::Key_End);
            QCOMPARE(s->value(), maximum);
            for (const char *button : {"defaultsbtn", "okbtn", "cancelbtn"})
                QVERIFY(
                    !cc->findChild<QPushButton *>(QString::fromLatin1(button))->accessibleName().isEmpty());
        },
        &runs);
    OpenFromImageMenu(f);
    QTRY_COMPARE(runs, 1);
}

void TestColorCorrections::selectionOnlyChangesTheSelection()
{
    const QImage original = Photo(400, 300, QImage::Format_BGR888);
    EditorFixture f(original);
    f.clickTool(f.editor->selectbtn);
    // Filled in while the menu is open and read after the dialog has closed, as is chosen below;
    // both therefore live outside the lambdas.
    QRect selection;
    int runs = 0;
    TColorCorrectionValues chosen;
    WhenDialogRuns(
        f,
        [&](Tcolorcorrectionsform *cc) {
            // Beside the editor's right edge, level with its top, kept wholly on the screen: it
            // is placed before the window system gives it a frame, with room kept for one, so
            // where the screen's edge pulls it back it may stop short of the edge.
            const QRect me = f.editor->frameGeometry();
            const QRect area = cc->screen()->availableGeometry();
            const QRect frame = cc->frameGeometry();
            // The dialog overlaps the editor's right edge by 50 pixels. With an editor at left 100
            // and 800 wide, the wanted left is 850; a frame 400 wide then ends at 1250, which fits
            // a screen 1920 wide but must be pulled left on one 1200 wide.
            const QPoint wanted(me.left() + me.width() - 50, me.top());
            QVERIFY(area.contains(frame));
            if (wanted.x() + frame.width() <= area.left() + area.width())
                QCOMPARE(frame.left(), wanted.x());
            else
                QVERIFY(frame.left() < wanted.x());
            if (wanted.y() + frame.height() <= area.top() + area.height())
                QCOMPARE(frame.top(), wanted.y());
            else
                QVERIFY(frame.top() < wanted.y());

            const QImage shownBefore = f.editor->image->SurfaceImage().copy();
            cc->brighttrack->setFocus();
            // Three pages of ten take brightness from 0 to 30, the value checked below.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(cc->brighttrack, Qt::Key_PageUp);
            // The view shows the change at once.
            QVERIFY(f.editor->image->SurfaceImage() != shownBefore);
            Type(cc->satspin, QStringLiteral("-60"));
            Type(cc->redspin, QStringLiteral("200"));
            // Kept for after the dialog, when the expected picture is worked out from the same
            // values.
            chosen = cc->Values();
            QCOMPARE(chosen.brightness, 30);
            QCOMPARE(chosen.saturation, -60);
            QCOMPARE(chosen.red, 200);
            // The picture itself follows once the settings rest.
            QTRY_VERIFY(!SamePixels(f.editor->Picture(), original));
            QTest::mouseClick(cc->okbtn, Qt::LeftButton);
        },
        &runs);
    // Both hooks must be in place before the drag, since ending the drag opens the menu. The
    // selection is read here because it is no longer active once the command has finished.
    WhenMenuOpens([&](QMenu *menu) {
        selection = f.editor->image->GetSelection();
        ClickMenuPath(menu, {QStringLiteral("colorcorrectionsitem")});
    });
    f.drag(QPoint(60, 40), QPoint(260, 200));
    QTRY_COMPARE(runs, 1);
    QVERIFY(f.editor->Modified());
    QVERIFY(!f.editor->image->SelectionActive());

    // The right and bottom edges are taken as lying just outside the selection. With edges 60 and
    // 260 the area is 200 wide and covers 60 to 259, whereas QRect::width() would give 201.
    const QRect area(selection.left(), selection.top(), selection.right() - selection.left(),
                     selection.bottom() - selection.top());
    QImage expected = original.copy();
    // Computed in one go from the untouched picture and the final values. A match shows that the
    // previews made on the way did not pile up on one another.
    ApplyToSource(expected, DoAllChanges(To32Bit(original), chosen), area);
    QVERIFY(SamePixels(f.editor->Picture(), expected));
    const QImage now = f.editor->Picture().convertToFormat(QImage::Format_RGB32);
    const QImage before = original.convertToFormat(QImage::Format_RGB32);
    // Checked apart from ApplyToSource: if that function spilled over the area, the expected
    // picture would spill in the same way and the comparison above would still pass.
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (!area.contains(x, y) && now.pixel(x, y) != before.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("changed outside the selection at %1,%2").arg(x).arg(y)));

    // OK is one step of the history.
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(SamePixels(f.editor->Picture(), original));
    // A single undo has emptied the history, so the previews left no steps of their own.
    QVERIFY(!f.editor->image->CanUndo());
}

void TestColorCorrections::cancelRestoresTheBytes_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("withSelection");
    QTest::newRow("24-bit, whole picture") << int(QImage::Format_BGR888) << false;
    QTest::newRow("32-bit, whole picture") << int(QImage::Format_ARGB32) << false;
    QTest::newRow("24-bit, selection") << int(QImage::Format_BGR888) << true;
}

void TestColorCorrections::cancelRestoresTheBytes()
{
    QFETCH(int, format);
    QFETCH(bool, withSelection);
    EditorFixture f(Photo(300, 200, QImage::Format(format)));
    // Taken from the editor after loading, not from Photo, so a conversion made on loading would
    // not count as a difference.
    const QImage before = f.editor->image->Bitmap().copy();
    int runs = 0;
    WhenDialogRuns(
        f,
        [&](Tcolorcorrectionsform *cc) {
            cc->huetrack->setFocus();
            QTest::keyClick(cc->huetrack, Qt::Key_PageDown);
            Type(cc->contspin, QStringLiteral("55"));
            // Cancel must come after the preview has reached the picture; otherwise there would be
            // nothing to restore and the test would prove little.
            QTRY_VERIFY(!SamePixels(f.editor->Picture(), before));
            QTest::mouseClick(cc->cancelbtn, Qt::LeftButton);
        },
        &runs);
    if (withSelection) {
        f.clickTool(f.editor->selectbtn);
        WhenMenuOpens([&](QMenu *menu) { ClickMenuPath(menu, {QStringLiteral("colorcorrectionsitem")}); });
        f.drag(QPoint(30, 30), QPoint(200, 150));
    } else {
        OpenFromImageMenu(f);
    }
    QTRY_COMPARE(runs, 1);
    const QImage &after = f.editor->image->Bitmap();
    // Format and size come first, so a restore into another pixel layout is reported as such and
    // not just as differing bytes.
    QCOMPARE(after.format(), before.format());
    QCOMPARE(after.size(), before.size());
    QVERIFY(Bytes(after) == Bytes(before));
    QVERIFY(!f.editor->Modified());
    QVERIFY(!f.editor->image->CanUndo());
}

void TestColorCorrections::setToDefaults()
{
    const QImage original = Photo(200, 150, QImage::Format_BGR888);
    EditorFixture f(original);
    int runs = 0;
    WhenDialogRuns(
        f,
        [&](Tcolorcorrectionsform *cc) {
            // One setting from each of the three groups is moved off its default, so Reset has
            // something to undo in all of them.
            Type(cc->brightspin, QStringLiteral("-40"));
            Type(cc->greenspin, QStringLiteral("10"));
            Type(cc->lumspin, QStringLiteral("90"));
            QTRY_VERIFY(!SamePixels(f.editor->Picture(), original));
            QTest::mouseClick(cc->defaultsbtn, Qt::LeftButton);
            // Read straight after the click, without waiting: Reset has to set the values at once.
            const TColorCorrectionValues v = cc->Values();
            const TColorCorrectionValues defaults;
            QCOMPARE(v.brightness, defaults.brightness);
            QCOMPARE(v.green, defaults.green);
            QCOMPARE(v.luminance, defaults.luminance);
            for (QSpinBox *s : {cc->brightspin, cc->contspin, cc->huespin, cc->satspin, cc->lumspin})
                QCOMPARE(s->value(), 0);
            for (QSpinBox *s : {cc->redspin, cc->greenspin, cc->bluespin})
                QCOMPARE(s->value(), 128);
            QTest::mouseClick(cc->okbtn, Qt::LeftButton);
        },
        &runs);
    OpenFromImageMenu(f);
    QTRY_COMPARE(runs, 1);
    // The defaults still run the whole rule: the tone table maps 127 to 128, and the colours
    // pass through the byte-sized hue, saturation and lightness arithmetic.
    QImage expected = original.copy();
    // std::nullopt stands for the whole picture, where the selection test passes a rectangle.
    ApplyToSource(expected, DoAllChanges(To32Bit(original), TColorCorrectionValues()), std::nullopt);
    QVERIFY(SamePixels(f.editor->Picture(), expected));
    // Guards the comparison above: OK with default values still has to apply the rule, not skip it
    // as a change of nothing.
    QVERIFY(!SamePixels(f.editor->Picture(), original));
}

// The moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestColorCorrections)
#include "tst_colorcorrections.moc"
