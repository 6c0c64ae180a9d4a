// Every command whose work runs away from the window's thread, made to fail there: the user
// is told in words, the picture and the undo history stay as they were, and the window goes on
// working.
#include "EditorFixture.h"

#include "TempTree.h"
#include "base/THourglass.h"
#include "imaging/editor/TFilterForm.h"
#include "imaging/editor/Tcolorcorrectionsform.h"

#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <new>
#include <stdexcept>

namespace
{

// Something for every command to change: gradients in all three channels, no symmetry.
QImage Gradients(int w, int h)
{
    // Red and green run from 0 to 255 across and down. At 300 by 220 the last pixel has blue 299 *
    // 219 / 37 = 1769, and 1769 % 256 = 233. Both sides must be at least 2, because of the
    // divisions by w - 1 and h - 1.
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, QColor(x * 255 / (w - 1), y * 255 / (h - 1), (x * y / 37) % 256));
    return img;
}

// What a command asks for before its work can start. The test prepares File and Clipboard itself;
// the two dialog values need no preparation there, because PlayDialogs answers both kinds of
// dialog whenever they open. The value travels through the data table as an int.
enum class Input { None, File, Clipboard, ColorDialog, FilterDialog };

// The dialogs run for real: a slider moved and OK for the colour corrections, OK for a filter.
void PlayDialogs(EditorFixture &f)
{
    f.editor->ExecModal = [](QDialog &d) -> int {
        if (auto *cc = qobject_cast<Tcolorcorrectionsform *>(&d)) {
            cc->show();
            if (!QTest::qWaitForWindowExposed(cc))
                return QDialog::Rejected;
            // Moves brightness off its default first, so OK has a visible change to apply.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(cc->brighttrack, Qt::Key_PageUp);
            QTest::mouseClick(cc->okbtn, Qt::LeftButton);
            if (cc->isVisible())
                cc->reject();
            return cc->result();
        }
        auto *form = qobject_cast<TFilterForm *>(&d);
        if (!form)
            return QDialog::Rejected;
        // exec() blocks until the form closes, so the click has to be queued beforehand and runs
        // inside the form's own event loop. With form as the context object, the call is dropped
        // if the form is gone.
        QTimer::singleShot(0, form, [form] {
            // The inner lambda catches the return hidden in QTRY_VERIFY. If the form does not show
            // in time, the lines below still run and can close it, so exec() is not left waiting.
            [&] { QTRY_VERIFY(form->isVisible()); }();
            QTest::mouseClick(form->okbtn, Qt::LeftButton);
            if (form->isVisible())
                form->reject();
        });
        return form->exec();
    };
}

// Runs the item at the end of path from the image menu, or from the selection menu over a
// selection made with the select tool.
bool RunCommand(EditorFixture &f, bool onSelection, const QStringList &path)
{
    // True means that the menu item was found and clicked, not that its work succeeded; callers
    // wait for the outcome themselves.
    if (!onSelection) {
        f.press(QPoint(40, 40), Qt::RightButton);
        QMenu *menu = OpenMenu();
        const bool ran = menu && ClickMenuPath(menu, path);
        f.release(QPoint(40, 40), Qt::RightButton);
        return ran;
    }
    // The test calls this several times on one editor, so the tool is clicked only when it is not
    // already chosen.
    if (!f.editor->selectbtn->isChecked())
        f.clickTool(f.editor->selectbtn);
    bool clicked = false;
    // The hook has to be set before the drag that opens the menu. If no menu comes up, clicked
    // stays false.
    WhenMenuOpens([&](QMenu *menu) { clicked = ClickMenuPath(menu, path); });
    f.drag(QPoint(50, 40), QPoint(250, 180));
    return clicked;
}

} // namespace

class TestEditImageFailures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failedWorkIsReportedAndChangesNothing_data();
    void failedWorkIsReportedAndChangesNothing();
};

void TestEditImageFailures::failedWorkIsReportedAndChangesNothing_data()
{
    QTest::addColumn<bool>("onSelection");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<int>("input");
    QTest::addColumn<bool>("outOfMemory");
    QTest::addColumn<QString>("message");
    // Most rows fail for lack of memory, hence the default. A row that passes false gets the other
    // exception, and its message must then end with that exception's own text.
    auto row = [](const char *name, bool onSelection, const QStringList &path, Input input,
                  const char *message, bool outOfMemory = true) {
        QTest::newRow(name) << onSelection << path << int(input) << outOfMemory << QString::fromUtf8(message);
    };
    const QString t2 = QStringLiteral("T2"), t1 = QStringLiteral("T1");
    row("grayscale", false, {t2, "imagegrayscaleitem"}, Input::None,
        "Not enough memory to make the picture grayscale.");
    row("negative", true, {t1, "negativeitem"}, Input::None, "Not enough memory to make the negative.");
    row("flip", false, {t2, "imagefliphorz"}, Input::None, "Not enough memory to flip the picture.");
    row("rotate left", false, {t2, "imagerotateleftitem"}, Input::None,
        "Not enough memory to rotate the picture.");
    // The part after the colon is the text thrown by the fault below, so this row shows that the
    // cause of an ordinary error reaches the user.
    row("rotate right", false, {t2, "imagerotaterightitem"}, Input::None,
        "Could not rotate the picture: the codec gave up.", false);
    row("sharpen", false, {t2, "imagesharpenitem", "imagesharpennormal"}, Input::None,
        "Not enough memory to sharpen the picture.");
    row("sharpen more", true, {t1, "sharpenitem", "sharpenmoreitem"}, Input::None,
        "Not enough memory to sharpen the picture.");
    row("smooth", false, {t2, "imagesmoothitem"}, Input::None, "Not enough memory to smooth the picture.");
    row("auto adjust", false, {t2, "imageautoadjustitem"}, Input::None,
        "Not enough memory to adjust the exposure.");
    row("auto enhance", true, {t1, "autoenhanceitem"}, Input::None,
        "Not enough memory to enhance the picture.");
    row("auto enhance more", false, {t2, "imageautoenhancemoreitem"}, Input::None,
        "Not enough memory to enhance the picture.");
    row("insert image", true, {"insertimageitem"}, Input::File, "Not enough memory to insert the picture.");
    row("paste image", true, {"pasteimageintoselectionitem"}, Input::Clipboard,
        "Not enough memory to insert the picture.");
    // Changes that may reach the whole picture run away from the window's thread as well.
    row("speech bubble", true, {"S1", "speechbubbleitem", "speechbubbleleftitem"}, Input::None,
        "Not enough memory to change the picture.");
    row("highlight", true, {"highlightitem"}, Input::None, "Not enough memory to highlight the selection.");
    row("color corrections", false, {"imagecolorcorrectionsitem"}, Input::ColorDialog,
        "Not enough memory to apply the color corrections.");
    row("color corrections on the selection", true, {"colorcorrectionsitem"}, Input::ColorDialog,
        "Not enough memory to apply the color corrections.");
    row("filter dialog", false, {t2, "imagesharpenitem", "imagesharpendialogitem"}, Input::FilterDialog,
        "Not enough memory to apply the filter.");
    row("filter dialog on the selection", true, {t1, "bluritem", "gaussianitem"}, Input::FilterDialog,
        "Could not apply the filter: the codec gave up.", false);
}

void TestEditImageFailures::failedWorkIsReportedAndChangesNothing()
{
    QFETCH(bool, onSelection);
    QFETCH(QStringList, path);
    QFETCH(int, input);
    QFETCH(bool, outOfMemory);
    QFETCH(QString, message);
    TempTree tree;
    // One flat colour that stands out from the gradients, so inserting it changes the picture
    // visibly in the run without the fault.
    QImage inserted(120, 90, QImage::Format_RGB32);
    inserted.fill(QColor(20, 200, 90));
    const QString insertedFile = tree.file(QStringLiteral("inserted.png"));
    QVERIFY(inserted.save(insertedFile, "png"));

    const QImage original = Gradients(300, 220);
    EditorFixture f(original);
    PlayDialogs(f);
    if (Input(input) == Input::Clipboard)
        f.platform.clipboardImage = inserted;
    // One step in the history already: a rectangle drawn into a selection.
    QVERIFY(RunCommand(f, true, {"S1", "rectangleitem", "rectangleoutlineitem"}));
    QVERIFY(f.editor->Modified());
    const QImage before = f.editor->Picture();
    QVERIFY(!SamePixels(before, original));

    // Called in place of a real failure in the work. std::bad_alloc is not a std::runtime_error,
    // so the two cases take the editor through different messages.
    f.editor->FaultInWork = [outOfMemory] {
        if (outOfMemory)
            throw std::bad_alloc();
        throw std::runtime_error("the codec gave up");
    };
    if (Input(input) == Input::File)
        f.prompter.answer(insertedFile);
    // Forgets the prompts of the preparation, so the count below covers the failing command alone.
    f.prompter.calls.clear();
    QVERIFY2(RunCommand(f, onSelection, path), qPrintable(path.join(QLatin1Char('/'))));

    // One message, in words.
    QTRY_VERIFY(!f.prompter.calls.isEmpty() && f.prompter.last().kind == QStringLiteral("plain"));
    // Other kinds of prompt, such as the question for a file name, may come first; just the plain
    // messages are counted.
    QCOMPARE(f.prompter.kinds().count(QStringLiteral("plain")), 1);
    QCOMPARE(f.prompter.last().text, message);
    QVERIFY(SamePixels(f.editor->Picture(), before));
    QVERIFY(!f.editor->image->SelectionActive());
    // The wait cursor is counted, so 0 shows that the failing path gave back every one it had
    // taken.
    QCOMPARE(THourglass::instance().Count, 0);
    // The history holds the rectangle and nothing more.
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY(SamePixels(f.editor->Picture(), original));
    // One undo reaches the original and empties the history. An undo copy left behind by the
    // failed command would still be there.
    QVERIFY(!f.editor->image->CanUndo());
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // Redo brings the rectangle back, so the step survived the failure in both directions.
    QTRY_VERIFY(SamePixels(f.editor->Picture(), before));

    // The window goes on working: the same command, without the fault, changes the picture.
    f.editor->FaultInWork = nullptr;
    f.prompter.calls.clear();
    // The file question comes up again in the second run and needs its own answer.
    if (Input(input) == Input::File)
        f.prompter.answer(insertedFile);
    QVERIFY(RunCommand(f, onSelection, path));
    QTRY_VERIFY(!SamePixels(f.editor->Picture(), before));
    QCOMPARE(f.prompter.kinds().count(QStringLiteral("plain")), 0);
    QTest::keyClick(f.editor.get(), Qt::Key_Z, Qt::ControlModifier);
    // The successful run added a step of its own, and undoing it leads back to the picture with
    // the rectangle.
    QTRY_VERIFY(SamePixels(f.editor->Picture(), before));
}

QTEST_MAIN(TestEditImageFailures)
#include "tst_editimage_failures.moc"
