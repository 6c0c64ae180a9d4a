/*
 * Drives the main window's preview pane with simulated keys and mouse events, and checks what the
 * pane shows, how it shares the width with the grid and what a later window restores. Each test
 * fills a temporary folder with generated files, opens a window on it through listedForm and then
 * works on the pane that belongs to that window. The pane follows the selection with a delay, so
 * the tests wait for its fields or its pictureShown signal before they compare. Stored settings
 * are removed before each test, so a window inherits state just from windows closed earlier in the
 * same test.
 */
#include "ListedForm.h"
#include "RecordingPlatform.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"
#include "app/TForm1.h"
#include "app/TFormPreview.h"
#include "app/TPaneHandle.h"
#include "app/TPreviewLoader.h"
#include "app/TPreviewPane.h"
#include "app/TPreviewPicture.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "imaging/pixels/PreviewPicture.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <memory>

namespace
{

// Encodes a single-colour image in memory, so that a test can tell by colour alone which file's
// picture is on screen. Quality 90 keeps the JPEG losses small enough for near() to accept them.
QByteArray picture(QColor colour, const char *format = "PNG", QSize size = QSize(320, 240))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// A null image gives an invalid colour, which near() refuses. Without that, a missing picture
// would read as black, since an invalid QColor has zero in its channels.
QColor middle(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Each channel may be off by up to 15: 255 against 240 passes, 255 against 239 does not. The
// validity test covers the first argument, so the measured colour goes there and the expected one
// second.
bool near(QColor a, QColor b)
{
    return a.isValid() && qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 &&
           qAbs(a.blue() - b.blue()) < 16;
}

} // namespace

class TestMainPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void f3AndTheButtonToggleThePaneAndItIsRestored();
    void draggedEdgeSetsTheWidthAndTheGridKeepsRoom();
    void arrowingDownShowsEachRow();
    void rowsPassedAreNeverDecodedOrShown();
    void tabReachesThePaneAndF3BringsTheFocusBack();
    void editedNoteShowsAtOnce();

private:
    std::unique_ptr<TForm1> listedForm(const QString &folder);
    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
};

// Qt Test calls this before each test function, and once per data row. The folder goes first, so
// that the new settings object finds nothing stored by the test before.
void TestMainPreview::init()
{
    QDir(SettingsFolder()).removeRecursively();
    prompter.clear();
    platform.calls.clear();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName("Nembrel");
}

// The result can be null, which is why callers verify it before they touch the window.
std::unique_ptr<TForm1> TestMainPreview::listedForm(const QString &folder)
{
    return OpenListedForm(prompter, platform, *settings, folder);
}

// Opens three windows in turn on the same stored settings. The first closes with the pane open and
// the second must start that way; the second closes with it hidden and the third must start
// hidden. Both states are thus shown to be stored, not just the default.
void TestMainPreview::f3AndTheButtonToggleThePaneAndItIsRestored()
{
    TempTree tree;
    tree.write("photo.png", picture(Qt::green));
    {
        auto form = listedForm(tree.path());
        QVERIFY(form);
        TPreviewPane *pane = form->preview->pane();
        // Measured while the pane is hidden; this is the width that the grid and the pane later
        // have to divide between them.
        const int fullWidth = form->grid->width();
        QVERIFY(!pane->isVisible());
        QVERIFY(!form->previewbtn->isChecked());
        QCOMPARE(form->previewbtn->text(), QStringLiteral("Preview"));

        QTest::keyClick(form->finded, Qt::Key_F3);
        QVERIFY(pane->isVisible());
        QVERIFY(form->previewbtn->isChecked());
        // Beside the grid, which gave way for it.
        QVERIFY(form->grid->width() < fullWidth);
        QVERIFY(pane->x() > form->grid->x() + form->grid->width());
        QCOMPARE(pane->y(), form->grid->y());
        QCOMPARE(pane->height(), form->grid->height());
        // The pane's right edge must fall where the grid's right edge was, so the two together
        // take no more room than the grid did alone.
        QCOMPARE(pane->x() + pane->width(), form->grid->x() + fullWidth);

        QTest::mouseClick(form->previewbtn, Qt::LeftButton);
        QVERIFY(!pane->isVisible());
        QVERIFY(!form->previewbtn->isChecked());
        QCOMPARE(form->grid->width(), fullWidth);

        QTest::mouseClick(form->previewbtn, Qt::LeftButton);
        QVERIFY(pane->isVisible());
        form->close();
    }
    auto again = listedForm(tree.path());
    QVERIFY(again);
    QVERIFY(again->preview->pane()->isVisible());
    QVERIFY(again->previewbtn->isChecked());
    QTest::keyClick(again->grid, Qt::Key_F3);
    QVERIFY(!again->preview->pane()->isVisible());
    again->close();
    auto third = listedForm(tree.path());
    QVERIFY(third);
    QVERIFY(!third->preview->pane()->isVisible());
    QVERIFY(prompter.calls.isEmpty());
}

// The handle stands at the pane's left edge, so a move to the left widens the pane by the same
// distance and narrows the grid.
void TestMainPreview::draggedEdgeSetsTheWidthAndTheGridKeepsRoom()
{
    TempTree tree;
    tree.write("photo.png", picture(Qt::green));
    int width = 0;
    {
        auto form = listedForm(tree.path());
        QVERIFY(form);
        QTest::keyClick(form->grid, Qt::Key_F3);
        TPaneHandle *handle = form->preview->handle();
        TPreviewPane *pane = form->preview->pane();
        QVERIFY(handle->isVisible());
        const int before = pane->width();
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        // A move event names no button as changed but lists the left one as held, which is how Qt
        // describes a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(grip - QPoint(100, 0)),
                         handle->mapToGlobal(QPointF(grip - QPoint(100, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(100, 0));
        QCOMPARE(pane->width(), before + 100);
        // Handle, pane and grid must touch without gaps after the drag, so the pane's gain is
        // taken from the grid.
        QCOMPARE(handle->x() + handle->width(), pane->x());
        QCOMPARE(form->grid->x() + form->grid->width(), handle->x());
        width = pane->width();

        // Dragged far to the left, the grid keeps a usable width.
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        // 5000 pixels to the left is far more than the grid has to give, so the limit has to stop
        // the pane from growing.
        QMouseEvent far(QEvent::MouseMove, QPointF(grip - QPoint(5000, 0)),
                        handle->mapToGlobal(QPointF(grip - QPoint(5000, 0))), Qt::NoButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(handle, &far);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip);
        QVERIFY(form->grid->width() >= TFormPreview::MinimumGridWidth);
        // Back to the width kept before, to see it restored.
        form->preview->setWidth(width);
        form->close();
    }
    auto again = listedForm(tree.path());
    QVERIFY(again);
    // The width comes from the settings that the first window stored when it closed; that window
    // is destroyed at the end of its block, before this one opens.
    QCOMPARE(again->preview->pane()->width(), width);
}

// Covers one file for each outcome: a PNG, a JPEG, a JPEG that cannot be decoded, a PDF whose
// picture and note lie in the data folder, and a text file with neither.
void TestMainPreview::arrowingDownShowsEachRow()
{
    TempTree tree;
    tree.write("photo.png", picture(Qt::green));
    tree.write("shot.jpg", picture(Qt::blue, "JPG"));
    tree.write("broken.jpg", "this is not a JPEG");
    tree.write("manual.pdf", "%PDF-1.4");
    // The picture and the note belong to manual.pdf through the shared base name "manual". The
    // "Loc:" line must end up in the location field and not in the note text.
    tree.write("___itemdata___/manual.jpg", picture(Qt::red, "JPG"));
    tree.write("___itemdata___/manual.txt", "came with the drill\r\nLoc:Shed\r\n");
    tree.write("notes.txt", "plain");
    // An invalid colour means that no picture is expected; the loop below chooses its checks by
    // it.
    const QMap<QString, QColor> expected{{"photo.png", Qt::green},
                                         {"shot.jpg", Qt::blue},
                                         {"broken.jpg", QColor()},
                                         {"manual.pdf", Qt::red},
                                         {"notes.txt", QColor()}};
    auto form = listedForm(tree.path());
    QVERIFY(form);
    // Seven files were written, but the two in the data folder must not be listed, which leaves
    // five rows.
    QTRY_COMPARE(form->grid->model()->rowCount(), 5);
    QTest::keyClick(form->finded, Qt::Key_F3);
    TPreviewPane *pane = form->preview->pane();
    // Has to be attached before the first row is selected, or the signal for that row could be
    // missed and the first wait would run out.
    QSignalSpy shown(pane, &TPreviewPane::pictureShown);
    // Down from the search box selects the first row; Down in the grid the next ones.
    QTest::keyClick(form->finded, Qt::Key_Down);
    // The order of the rows is not assumed. Expected values are looked up by file name, and five
    // different names at the end prove that each file had its turn.
    QSet<QString> seen;
    for (int row = 0; row < 5; ++row) {
        if (row > 0)
            QTest::keyClick(form->grid, Qt::Key_Down);
        QCOMPARE(form->grid->selectedRow(), row);
        const QString path = form->grid->selectedPath();
        // Looks at the path in the latest signal and not at the number of signals, so an extra one
        // does no harm. The fields are read after this, when the pane has reached the selected
        // row.
        QTRY_VERIFY(!shown.isEmpty() && shown.last().at(0).toString() == path);
        const QString name = QFileInfo(path).fileName();
        seen << name;
        QCOMPARE(pane->previewnameed->text(), name);
        const QColor colour = expected.value(name);
        if (colour.isValid()) {
            QVERIFY2(near(middle(pane->previewpicture->picture()), colour), qPrintable(name));
        } else {
            QVERIFY(pane->previewpicture->picture().isNull());
            QCOMPARE(pane->previewpicture->text(), QStringLiteral("No preview"));
        }
        QCOMPARE(pane->previewlocationed->text(), name == "manual.pdf" ? QStringLiteral("Shed") : QString());
        QCOMPARE(pane->previewnotememo->toPlainText(),
                 name == "manual.pdf" ? QStringLiteral("came with the drill") : QString());
    }
    QCOMPARE(seen.size(), 5);
    // An undecodable file is no error to report.
    QVERIFY(prompter.calls.isEmpty());
}

// Runs through twelve rows faster than their pictures can be decoded. The hues lie 30 degrees
// apart, so neighbours differ by far more than near() allows: hue 0 has no green, hue 30 has about
// half.
void TestMainPreview::rowsPassedAreNeverDecodedOrShown()
{
    TempTree tree;
    for (int i = 0; i < 12; ++i)
        tree.write(QStringLiteral("picture%1.png").arg(i, 2, 10, QLatin1Char('0')),
                   picture(QColor::fromHsv(i * 30, 255, 255)));
    auto form = listedForm(tree.path());
    QVERIFY(form);
    QTRY_COMPARE(form->grid->model()->rowCount(), 12);
    QTest::keyClick(form->grid, Qt::Key_F3);
    TPreviewPane *pane = form->preview->pane();
    // A slow picture decoder that cannot be stopped: each picture takes 150 ms, far longer than
    // the keys come.
    std::atomic<int> decodes{0};
    // The function refers to the local counter, so no decode may still be running when the test
    // ends. The wait for the loader to be idle further down sees to that.
    pane->loader()->setDecodeFunction(
        [&](const QString &path, const QSize &box, QImage &image, QString &error, const std::atomic<bool> *) {
            ++decodes;
            QThread::msleep(150);
            return DecodePreviewPicture(path, box, image, error);
        });
    int shownForAnotherRow = 0;
    // Compares with the selection at the moment of the signal, so a late picture for a row already
    // left behind is counted even if the right one replaces it afterwards.
    connect(pane, &TPreviewPane::pictureShown, this, [&](const QString &path) {
        if (path != form->grid->selectedPath())
            ++shownForAnotherRow;
    });
    form->grid->setFocus();
    QTest::keyClick(form->grid, Qt::Key_Home);
    // Home selects row 0 and eleven Downs lead to row 11. The pauses add up to 220 ms, little more
    // than one decode, while decoding all twelve pictures one after another would take 1800 ms.
    for (int row = 1; row < 12; ++row) {
        QTest::keyClick(form->grid, Qt::Key_Down);
        QTest::qWait(20);
    }
    QCOMPARE(form->grid->selectedRow(), 11);
    const QString last = form->grid->selectedPath();
    QTRY_COMPARE(pane->previewnameed->text(), QFileInfo(last).fileName());
    QTRY_VERIFY(!pane->previewpicture->picture().isNull());
    QTRY_VERIFY(!pane->loader()->busy());
    QCOMPARE(shownForAnotherRow, 0);
    // Most rows passed were never decoded at all.
    QVERIFY2(decodes < 8, qPrintable(QString::number(decodes)));
    // The number in the file name gives the colour, whatever the sort order: "picture11" without
    // its first seven letters is 11, hence hue 330.
    const QColor lastColour = QColor::fromHsv(QFileInfo(last).baseName().mid(7).toInt() * 30, 255, 255);
    QVERIFY(near(middle(pane->previewpicture->picture()), lastColour));
}

void TestMainPreview::tabReachesThePaneAndF3BringsTheFocusBack()
{
    TempTree tree;
    tree.write("photo.png", picture(Qt::green));
    auto form = listedForm(tree.path());
    QVERIFY(form);
    QTest::keyClick(form->finded, Qt::Key_F3);
    TPreviewPane *pane = form->preview->pane();
    form->grid->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form->grid);
    QTest::keyClick(form->grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pane->previewnameed);
    QStringList visited;
    // The name is noted before Tab is pressed, so the first entry is the field reached by the Tab
    // from the grid. The sixth Tab leaves the pane, and the check after the list shows where it
    // lands.
    for (int i = 0; i < 6; ++i) {
        visited << QApplication::focusWidget()->accessibleName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"Name", "Location", "Size", "Created", "Modified", "Note"}));
    QCOMPARE(QApplication::focusWidget(), form->foldered);
    // Hiding the pane while one of its own fields has the focus must hand the focus to the grid,
    // so that the keyboard still has a place to work from.
    pane->previewnotememo->setFocus();
    QTest::keyClick(pane->previewnotememo, Qt::Key_F3);
    QVERIFY(!pane->isVisible());
    QCOMPARE(QApplication::focusWidget(), form->grid);
}

void TestMainPreview::editedNoteShowsAtOnce()
{
    TempTree tree;
    const QString path = tree.write("drill.pdf", "%PDF");
    auto form = listedForm(tree.path());
    QVERIFY(form);
    QTest::keyClick(form->grid, Qt::Key_F3);
    QTest::keyClick(form->finded, Qt::Key_Down);
    TPreviewPane *pane = form->preview->pane();
    // Once the name is shown the pane has caught up with the selection, so the empty location
    // checked next is a true starting point and not a field still to be filled.
    QTRY_COMPARE(pane->previewnameed->text(), QStringLiteral("drill.pdf"));
    QCOMPARE(pane->previewlocationed->text(), QString());
    // Ctrl+A: the associated data window, whose OK saves a note with a location.
    int dialogs = 0;
    // Takes the place of running the dialog: it writes the note file itself and answers Accepted,
    // as if the user had saved. The selected row stays the same, so the pane has to reload without
    // a change of selection.
    form->ExecModal = [&](QDialog &) {
        ++dialogs;
        tree.write("___itemdata___/drill.txt", "18 V\r\nLoc:Garage\r\n");
        return int(QDialog::Accepted);
    };
    QTest::keyClick(form->grid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(dialogs, 1);
    QTRY_COMPARE(pane->previewlocationed->text(), QStringLiteral("Garage"));
    QCOMPARE(pane->previewnotememo->toPlainText(), QStringLiteral("18 V"));
    QCOMPARE(pane->previewnameed->text(), QFileInfo(path).fileName());
}

// The tests need widgets, so the generated main creates a QApplication. The moc file is included
// because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestMainPreview)
#include "tst_mainpreview.moc"
