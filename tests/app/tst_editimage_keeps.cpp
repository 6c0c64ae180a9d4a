// A photo edited from the results grid or in the item data dialog keeps what it carries:
// camera data, colour profile, orientation made upright, coding, depth and format.
#include "../imaging/editor/EditorFixture.h"
#include "GridRows.h"
#include "PhotoFixtures.h"
#include "RecordingPlatform.h"
#include "EditorGestures.h"
#include "ScriptedPrompter.h"
#include "TempTree.h"

#include "app/TForm1.h"
#include "app/TFormSearch.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "imaging/editor/TEditImageForm.h"
#include "imaging/pixels/JpegWriter.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"
#include "itemdata/ItemDataStore.h"
#include "itemdata/Titemdataform.h"
#include "search/TFolderWatcher.h"
#include "search/TResultsGrid.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace
{

// Each value needs its own case in MakeFixture, since a value without one falls through to its
// final return false and the test stops at QVERIFY. The data table carries these values as int.
enum class Fixture {
    Camera,
    Sideways,
    Fine444,
    Progressive,
    Grey,
    Cmyk,
    Deep,
    Palette,
    PngText,
    PngNamedJpg,
    Truncated
};

// 64 × 48, the left half red and the right half blue (upright: top red, bottom blue once an
// orientation 6 turns it).
QImage Halves()
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // Only the left 32 columns are overwritten, so the blue of the fill stays in columns 32 to 63.
    // The two colours let a test tell from the pixels alone which way up a picture was saved.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x)
            img.setPixel(x, y, qRgb(255, 0, 0));
    return img;
}

// A plain pale picture, so that a black stroke stands out from every part of it. The format sets
// the depth or colour model that the encoder is given: RGB32, Grayscale8 or RGBX64.
QImage Light(QImage::Format format = QImage::Format_RGB32)
{
    QImage img(64, 48, format);
    img.fill(QColor(220, 220, 220));
    return img;
}

// Empty bytes count as a failure, so an encoder that returned nothing cannot leave an empty
// fixture behind. The file is closed when f goes out of scope, before a caller such as MakeFixture
// adds camera data to it by path.
bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return !bytes.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Makes the fixture at path; false when it could not be made as it should be.
bool MakeFixture(Fixture kind, const QString &path)
{
    using namespace photo;
    QImage img = Light();
    switch (kind) {
    case Fixture::Camera:
        // The colour space has to be on the image before Encode, because the image is all that
        // Encode gets to take the profile from.
        img.setColorSpace(QColorSpace::fromIccProfile(Icc()));
        if (!Write(path, Encode(img, "jpeg", 92)))
            return false;
        // The camera data goes into the finished file, so it can only follow a successful Write.
        // Orientation 1 means that the stored pixels are upright already.
        AddCameraData(path, 1);
        return true;
    case Fixture::Sideways:
        img = Halves();
        img.setColorSpace(QColorSpace::fromIccProfile(Icc()));
        if (!Write(path, Encode(img, "jpeg", 92)))
            return false;
        // Orientation 6 asks a viewer for a quarter turn clockwise. The stored 64 × 48 picture is
        // then seen as 48 × 64, with its red left half on top.
        AddCameraData(path, 6);
        return true;
    case Fixture::Fine444: {
        JpegWriteOptions o;
        o.quality = 92;
        // With a factor of 1 both ways, luma is no finer than chroma, which is 4:4:4. A saver that
        // fell back to the usual halved chroma would show up as a factor of 2.
        o.lumaH = o.lumaV = 1;
        return Write(path, WriteJpeg(img, o));
    }
    case Fixture::Cmyk: {
        JpegWriteOptions o;
        o.quality = 92;
        o.cmyk = true;
        return Write(path, WriteJpeg(img, o));
    }
    case Fixture::Progressive:
        return Write(path, Encode(img, "jpeg", 80, true));
    case Fixture::Grey:
        return Write(path, Encode(Light(QImage::Format_Grayscale8), "jpeg", 92));
    case Fixture::Deep:
        return Write(path, Encode(Light(QImage::Format_RGBX64), "png"));
    case Fixture::Palette: {
        // One byte per pixel indexes a table of two colours, and fill(0) makes every pixel white.
        // Black is not in the table, so the stroke brings in a colour that the palette lacks,
        // while the row still expects a palette PNG.
        QImage palette(64, 48, QImage::Format_Indexed8);
        palette.setColorTable({qRgb(255, 255, 255), qRgb(0, 128, 0)});
        palette.fill(0);
        return Write(path, Encode(palette, "png"));
    }
    case Fixture::PngText:
        img.setColorSpace(QColorSpace::fromIccProfile(Icc()));
        // Texts set on the image are written by the PNG encoder as text chunks. The test reads the
        // same two keys back with QImageReader.
        img.setText(QStringLiteral("Title"), QStringLiteral("Harbour"));
        img.setText(QStringLiteral("Author"), QStringLiteral("A. Walker"));
        if (!Write(path, Encode(img, "png")))
            return false;
        AddCameraData(path, 1);
        return true;
    case Fixture::PngNamedJpg:
        return Write(path, Encode(img, "png"));
    case Fixture::Truncated: {
        // Cut halfway through the coded pixels, as an interrupted copy leaves a file.
        const QByteArray whole = Encode(Halves(), "jpeg", 92);
        const qsizetype scan = whole.indexOf("\xFF\xDA");
        // FF DA marks the start of the coded scan; the headers before it stay whole, so the file
        // still opens as a JPEG. With the marker at 600 in a file of 1000 bytes, 600 + 400 / 2 =
        // 800 bytes are kept. Without a marker indexOf gives -1 and the fixture counts as not
        // made.
        return scan > 0 && Write(path, whole.left(scan + (whole.size() - scan) / 2));
    }
    }
    return false;
}

} // namespace

class TestEditImageKeeps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void savedFileKeepsWhatItCarried_data();
    void savedFileKeepsWhatItCarried();
    void damagedFileIsToldOf();
    void itemPictureKeepsThePhotosData_data();
    void itemPictureKeepsThePhotosData();

private:
    void makeForm();
    // One black stroke across the middle of the picture, by the mouse, then Accept; turned,
    // the picture is also turned right from the image menu before.
    static void strokeAndAccept(TEditImageForm &editor, bool turned = false);

    ScriptedPrompter prompter;
    RecordingPlatform platform;
    std::unique_ptr<TIniSettings> settings;
    // Declared after prompter, platform and settings, which its constructor is given, so it is
    // destroyed before them.
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TempTree> tree;
};

void TestEditImageKeeps::init()
{
    // Settings left by an earlier row or run would change how the form starts, so the folder goes
    // before TIniSettings is created.
    QDir(SettingsFolder()).removeRecursively();
    prompter.clear();
    settings = std::make_unique<TIniSettings>();
    settings->setProductName(QStringLiteral("Nembrel"));
    tree = std::make_unique<TempTree>();
}

void TestEditImageKeeps::cleanup()
{
    // The form goes first: it was opened on the tree's folder and given the settings object, which
    // the next init() replaces.
    form.reset();
    tree.reset();
}

// Call this after the fixtures are written, so that the first listing finds them, and before
// answers are queued, because it ends by clearing the prompter.
void TestEditImageKeeps::makeForm()
{
    form = std::make_unique<TForm1>(prompter, platform, *settings, QStringList{tree->path()});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The window being visible is not enough: rows can be selected only once the watcher runs and
    // the search has finished.
    QTRY_VERIFY(form->search->notify1()->isStarted() && !form->searching);
    // A fixed black pen, 4 wide, makes the stroke broad enough to still be dark at the sampled
    // centre pixel after JPEG coding.
    form->penwidth = 4;
    form->pencolor = 0x000000;
    prompter.clear();
}

// The stroke runs through the centre, where the tests sample it. In a 64 × 48 picture it goes from
// (8, 24) to (56, 24) and passes (32, 24). After a turn to 48 × 64 it is vertical, and its width
// still covers the new centre (24, 32).
void TestEditImageKeeps::strokeAndAccept(TEditImageForm &editor, bool turned)
{
    QWidget *surface = editor.image->image;
    editor.image->DoPaint(nullptr);
    const QSize size = editor.Picture().size();
    const int y = size.height() / 2;
    DrawStroke(editor, QPoint(8, y), QPoint(size.width() - 8, y), 8);
    if (turned) {
        // The event is sent to the window handle, which expects window coordinates, so the point
        // on the surface has to be mapped to the editor first.
        const QPoint inWindow = surface->mapTo(&editor, EditorPoint(editor, QPoint(10, 10)));
        QTest::mousePress(editor.windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
        // The menu is used while the right button is still down, and the release follows. If no
        // menu opens, the picture is not turned and the size comparison below fails.
        if (QMenu *menu = OpenMenu())
            ClickMenuPath(menu, {QStringLiteral("T2"), QStringLiteral("imagerotaterightitem")});
        QTest::mouseRelease(editor.windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
        // The fixtures are not square, so a quarter turn shows in the size: 64 × 48 has to become
        // 48 × 64 before Accept is clicked.
        QTRY_COMPARE(editor.Picture().size(), size.transposed());
    }
    QTest::mouseClick(editor.okbtn, Qt::LeftButton);
}

void TestEditImageKeeps::savedFileKeepsWhatItCarried_data()
{
    QTest::addColumn<int>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format"); // what the saved file holds
    QTest::addColumn<bool>("camera");    // EXIF, XMP and IPTC of the fixture kept
    QTest::addColumn<bool>("profile");   // the ICC profile kept
    QTest::addColumn<int>("quality");    // the JPEG's quality, by its table; 0 for a PNG
    QTest::addColumn<int>("sampling");   // luma sampling factor (both ways) of a colour JPEG
    QTest::addColumn<int>("frame");      // SOF marker of a JPEG
    QTest::addColumn<int>("components"); // of a JPEG
    QTest::addColumn<int>("colourType"); // of a PNG; -1 not checked
    QTest::addColumn<bool>("question");  // the depth question is asked
    QTest::addColumn<bool>("copy");      // ... and answered with a copy
    QTest::addColumn<bool>("turned");    // turned right in the editor

    auto row = [](const char *tag, Fixture f, const char *name, const char *format, bool camera, bool profile,
                  int quality, int sampling, int frame, int components, int colourType, bool question = false,
                  bool copy = false, bool turned = false) {
        // The order and types must match the columns above exactly, since QFETCH reads each value
        // back by name as the type it was added with. The enum goes in as int and is cast back in
        // the test.
        QTest::newRow(tag) << int(f) << QString::fromLatin1(name) << QString::fromLatin1(format) << camera
                           << profile << quality << sampling << frame << components << colourType << question
                           << copy << turned;
    };
    // 0xC0 is a baseline frame with three components, and the factor 2 means chroma at half size
    // both ways. The -1 leaves out the PNG colour type, which a JPEG does not have.
    row("camera JPEG", Fixture::Camera, "camera.jpg", "jpeg", true, true, 92, 2, 0xC0, 3, -1);
    row("camera JPEG, turned right", Fixture::Camera, "camera.jpg", "jpeg", true, true, 92, 2, 0xC0, 3, -1,
        false, false, true);
    row("sideways photo", Fixture::Sideways, "sideways.jpg", "jpeg", true, true, 92, 2, 0xC0, 3, -1);
    row("4:4:4 at 92", Fixture::Fine444, "fine.jpg", "jpeg", false, false, 92, 1, 0xC0, 3, -1);
    // The fixture is coded at 80 but the saved file is expected at 90, unlike the rows at 92,
    // which stay at 92. The frame has to stay progressive, 0xC2.
    row("progressive at 80", Fixture::Progressive, "progressive.jpg", "jpeg", false, false, 90, 2, 0xC2, 3,
        -1);
    // One component means there is no chroma to sample, so the factor 0 is a filler: the test
    // compares sampling for three components only. The same holds for the four of the CMYK row.
    row("greyscale", Fixture::Grey, "grey.jpg", "jpeg", false, false, 92, 0, 0xC0, 1, -1);
    row("CMYK", Fixture::Cmyk, "print.jpg", "jpeg", false, false, 92, 0, 0xC0, 4, -1);
    // Colour type 2 is plain RGB without alpha. The saved depth is expected to be 8 bits with
    // either answer, and the last column decides which file receives it.
    row("16-bit PNG", Fixture::Deep, "deep.png", "png", false, false, 0, 0, 0, 0, 2, true);
    row("16-bit PNG, a copy", Fixture::Deep, "deep.png", "png", false, false, 0, 0, 0, 0, 2, true, true);
    row("palette PNG", Fixture::Palette, "palette.png", "png", false, false, 0, 0, 0, 0, 3);
    row("PNG with text and XMP", Fixture::PngText, "text.png", "png", true, true, 0, 0, 0, 0, -1);
    row("PNG named .jpg", Fixture::PngNamedJpg, "named.jpg", "png", false, false, 0, 0, 0, 0, -1);
}

void TestEditImageKeeps::savedFileKeepsWhatItCarried()
{
    QFETCH(int, fixture);
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(bool, camera);
    QFETCH(bool, profile);
    QFETCH(int, quality);
    QFETCH(int, sampling);
    QFETCH(int, frame);
    QFETCH(int, components);
    QFETCH(int, colourType);
    QFETCH(bool, question);
    QFETCH(bool, copy);
    QFETCH(bool, turned);
    const Fixture kind = Fixture(fixture);
    const QString path = tree->file(name);
    QVERIFY(MakeFixture(kind, path));
    const QByteArray original = TempTree::contents(path);
    const bool sideways = kind == Fixture::Sideways;
    makeForm();
    QVERIFY(SelectRowNamed(*form->grid, name) >= 0);
    // Queued only now because makeForm clears the prompter. No stands for the copy and Yes for
    // saving with 8 bits.
    if (question)
        prompter.answer(copy ? DialogResult::No : DialogResult::Yes);
    QSize shownSize;
    // This runs in place of the dialog's modal loop, inside the trigger() call below, so shownSize
    // is set by the time trigger() returns. If no editor appears, shownSize stays invalid and the
    // size comparison fails.
    form->ExecModal = [&](QDialog &dialog) -> int {
        auto *editor = ShownEditor(dialog);
        if (!editor)
            return QDialog::Rejected;
        // Read before the stroke and any turn, so it is the size as opened. The test transposes it
        // afterwards for the turned row.
        shownSize = editor->Picture().size();
        strokeAndAccept(*editor, turned);
        return editor->result();
    };
    form->editimageitem->trigger();
    // Shown upright, as the camera meant it.
    QCOMPARE(shownSize, sideways ? QSize(48, 64) : QSize(64, 48));
    if (turned)
        shownSize.transpose();

    if (question) {
        // The copy is reported by name, as a copy always is.
        QCOMPARE(prompter.kinds(), copy ? (QStringList{QStringLiteral("twochoices"), QStringLiteral("info")})
                                        : QStringList{QStringLiteral("twochoices")});
        const ScriptedPrompter::Call &asked = prompter.calls.first();
        QVERIFY2(asked.text.contains(QStringLiteral("saved with 8 bits per channel")),
                 qPrintable(asked.text));
        QCOMPARE(asked.extra,
                 (QStringList{QStringLiteral("Save with 8 bits"), QStringLiteral("Save a copy")}));
        // Enter keeps the file's depth: cutting it takes a deliberate choice.
        QCOMPARE(asked.defaultAnswer, DialogResult::No);
    } else {
        QVERIFY2(prompter.calls.isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('|'))));
    }
    QString savedPath = path;
    if (copy) {
        // The original stays as it was; the copy beside it holds the drawing.
        QCOMPARE(TempTree::contents(path), original);
        // The copy's name is not assumed, only that it begins with "deep". With exactly two
        // matches, the one that is not the original is the copy.
        const QStringList pngs = QDir(tree->path()).entryList({QStringLiteral("deep*.png")}, QDir::Files);
        QCOMPARE(pngs.size(), 2);
        savedPath = tree->file(pngs.first() == name ? pngs.last() : pngs.first());
    }
    const QByteArray saved = TempTree::contents(savedPath);
    QVERIFY(saved != original);
    // The format is judged by the leading bytes and not by the file name, which matters for the
    // PNG named .jpg.
    QCOMPARE(saved.startsWith("\x89PNG") ? QStringLiteral("png") : QStringLiteral("jpeg"), format);

    const QImage picture = QImage::fromData(saved);
    QCOMPARE(picture.size(), shownSize);
    const QColor stroke = picture.pixelColor(shownSize.width() / 2, shownSize.height() / 2);
    // The bound of 140 allows for JPEG blur around black. The bare backgrounds cannot pass it:
    // pale grey has 220 in each channel, and red, blue and white each have a channel at 255.
    QVERIFY2(stroke.red() < 140 && stroke.green() < 140 && stroke.blue() < 140, qPrintable(stroke.name()));
    if (kind == Fixture::Cmyk) {
        // The inks give the colours back.
        const QColor away = picture.pixelColor(5, 5);
        // The fixture is 220 in each channel. Inks read the wrong way round would give about 255 -
        // 220 = 35, far outside the tolerance of 8.
        QVERIFY2(qAbs(away.red() - 220) < 8 && qAbs(away.blue() - 220) < 8, qPrintable(away.name()));
    }
    if (sideways) {
        // Upright pixels: the stored left half is the top now.
        const QColor top = picture.pixelColor(24, 5), bottom = picture.pixelColor(24, 58);
        QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
    }

    const photo::Carried carried = photo::ReadCarried(savedPath);
    // Checked first, because fields left empty by a failed read could otherwise pass for data that
    // was properly absent.
    QVERIFY(carried.read);
    if (camera) {
        if (format == QLatin1String("jpeg")) {
            QCOMPARE(carried.model, QString::fromLatin1(photo::kModel));
            QCOMPARE(carried.dateTaken, QString::fromLatin1(photo::kDateTaken));
            QCOMPARE(carried.latitude, QString::fromLatin1(photo::kLatitude));
            QCOMPARE(carried.keyword, QString::fromLatin1(photo::kKeyword));
        }
        QCOMPARE(carried.title, QString::fromLatin1(photo::kTitle));
        // Upright and at its size, with no thumbnail of the old picture.
        if (carried.anyExif) {
            // The pixels are already turned, so an orientation of 6 kept from the source would
            // make viewers turn them a second time. For the sideways photo the recorded size has
            // to be 48 by 64.
            QCOMPARE(carried.orientation, QStringLiteral("1"));
            QCOMPARE(carried.pixelX, QString::number(shownSize.width()));
            QCOMPARE(carried.pixelY, QString::number(shownSize.height()));
            QVERIFY(!carried.thumbnail);
        }
    }
    // This works both ways: a row without a profile also fails if the save adds one.
    QCOMPARE(carried.icc, profile ? photo::Icc() : QByteArray());

    if (format == QLatin1String("jpeg")) {
        const photo::JpegMarkers m = photo::ReadMarkers(saved);
        QCOMPARE(m.frame, frame);
        QCOMPARE(m.components, components);
        if (components == 3) {
            QCOMPARE(m.lumaH, sampling);
            QCOMPARE(m.lumaV, sampling);
        }
        // A JPEG does not store its quality as a number, so the first quantisation table is
        // compared with the one belonging to the expected quality.
        QCOMPARE(m.table0, photo::TableAtQuality(quality));
    } else {
        const auto [depth, type] = photo::PngDepthAndType(saved);
        QCOMPARE(depth, 8);
        if (colourType >= 0)
            QCOMPARE(type, colourType);
        if (kind == Fixture::PngText) {
            QImageReader reader(savedPath);
            QCOMPARE(reader.text(QStringLiteral("Title")), QStringLiteral("Harbour"));
            QCOMPARE(reader.text(QStringLiteral("Author")), QStringLiteral("A. Walker"));
        }
    }
}

// The intact photo is the control: the note has to appear for the cut file and stay away for the
// whole one.
void TestEditImageKeeps::damagedFileIsToldOf()
{
    const QString path = tree->file(QStringLiteral("cut.jpg"));
    QVERIFY(MakeFixture(Fixture::Truncated, path));
    QVERIFY(MakeFixture(Fixture::Camera, tree->file(QStringLiteral("whole.jpg"))));
    makeForm();
    QStringList notes;
    form->ExecModal = [&](QDialog &dialog) -> int {
        auto *editor = ShownEditor(dialog);
        if (!editor)
            return QDialog::Rejected;
        notes << editor->PanelText(1);
        // Cancel closes the editor without accepting anything, since only the panel text is wanted
        // here.
        QTest::mouseClick(editor->cancelbtn, Qt::LeftButton);
        return editor->result();
    };
    for (const QString &name : {QStringLiteral("cut.jpg"), QStringLiteral("whole.jpg")}) {
        QVERIFY(SelectRowNamed(*form->grid, name) >= 0);
        form->editimageitem->trigger();
    }
    // Also guards the indexing below: an editor that failed to open adds no note, and the list
    // would be too short.
    QCOMPARE(notes.size(), 2);
    const QString note = QStringLiteral("The picture file is damaged: its lower part is missing");
    QVERIFY2(notes[0].contains(note), qPrintable(notes[0]));
    QVERIFY2(!notes[1].contains(note), qPrintable(notes[1]));
}

void TestEditImageKeeps::itemPictureKeepsThePhotosData_data()
{
    QTest::addColumn<bool>("pasted");
    QTest::newRow("loaded from a photo") << false;
    QTest::newRow("pasted") << true;
}

void TestEditImageKeeps::itemPictureKeepsThePhotosData()
{
    QFETCH(bool, pasted);
    const QString item = tree->write(QStringLiteral("receipt.pdf"), "%PDF-1.4\n");
    const QString photoPath = tree->file(QStringLiteral("camera.jpg"));
    QVERIFY(MakeFixture(Fixture::Sideways, photoPath));
    platform.clipboardImage = Light();
    makeForm();
    QVERIFY(SelectRowNamed(*form->grid, QStringLiteral("receipt.pdf")) >= 0);
    if (!pasted)
        prompter.answer(photoPath); // the file chooser of Load
    QStringList shown;
    // The same handler serves both dialogs. Clicking Edit in the item data dialog opens the
    // editor, which calls this handler again while the first call is still waiting in that click.
    // Save is therefore clicked only after the stroke has been accepted.
    form->ExecModal = [&](QDialog &dialog) -> int {
        if (auto *data = qobject_cast<Titemdataform *>(&dialog)) {
            shown << QStringLiteral("data");
            data->show();
            if (!QTest::qWaitForWindowExposed(data))
                return QDialog::Rejected;
            QTest::mouseClick(pasted ? data->pastebtn : data->loadbtn, Qt::LeftButton);
            QTest::mouseClick(data->editbtn, Qt::LeftButton);
            QTest::mouseClick(data->savebtn, Qt::LeftButton);
            return data->result();
        }
        auto *editor = ShownEditor(dialog);
        if (!editor)
            return QDialog::Rejected;
        shown << QStringLiteral("editor");
        strokeAndAccept(*editor);
        return editor->result();
    };
    form->viewdataitem->trigger();
    // Each dialog has to appear exactly once and in this order, which also shows that the nested
    // call really took place.
    QCOMPARE(shown, (QStringList{QStringLiteral("data"), QStringLiteral("editor")}));
    QCOMPARE(prompter.kinds(), pasted ? QStringList() : QStringList{QStringLiteral("open")});

    const QString itemImage = GetItemImageFileName(item);
    const QByteArray saved = TempTree::contents(itemImage);
    // FF D8 opens every JPEG file, so the item's picture has to be a JPEG whether it was pasted or
    // loaded.
    QVERIFY(saved.startsWith("\xFF\xD8"));
    const QImage picture = QImage::fromData(saved);
    const QSize size = pasted ? QSize(64, 48) : QSize(48, 64);
    QCOMPARE(picture.size(), size);
    const QColor stroke = picture.pixelColor(size.width() / 2, size.height() / 2);
    QVERIFY2(stroke.red() < 140 && stroke.green() < 140 && stroke.blue() < 140, qPrintable(stroke.name()));

    const photo::Carried carried = photo::ReadCarried(itemImage);
    QVERIFY(carried.read);
    if (pasted) {
        // A pasted picture comes from bare pixels, so no camera data or profile may turn up in its
        // file. The checks after the return apply to the loaded photo only.
        QVERIFY(!carried.anyExif && !carried.anyXmp && !carried.anyIptc);
        QVERIFY(carried.icc.isEmpty());
        return;
    }
    QCOMPARE(carried.model, QString::fromLatin1(photo::kModel));
    QCOMPARE(carried.dateTaken, QString::fromLatin1(photo::kDateTaken));
    QCOMPARE(carried.latitude, QString::fromLatin1(photo::kLatitude));
    QCOMPARE(carried.title, QString::fromLatin1(photo::kTitle));
    QCOMPARE(carried.keyword, QString::fromLatin1(photo::kKeyword));
    QCOMPARE(carried.orientation, QStringLiteral("1"));
    QVERIFY(!carried.thumbnail);
    QCOMPARE(carried.icc, photo::Icc());
    const QColor top = picture.pixelColor(24, 5);
    QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
}

QTEST_MAIN(TestEditImageKeeps)
#include "tst_editimage_keeps.moc"
