// Loading, saving, clipboard, crop and rotation of the image view.
#include "tst_imageview_support.h"

#include "FullFileSystem.h"
#include "InterruptedSave.h"
#include "PaintRecorder.h"
#include "PictureBombs.h"
#include "TempTree.h"
#include "base/THourglass.h"
#include "imaging/pixels/PictureDecoder.h"
#include "imaging/pixels/SaveJournal.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>

#include <QDir>
#include <QElapsedTimer>
#include <QtEndian>

#include <exiv2/exiv2.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// What a save that found the disk full says.
QString SaveFailure(const QString &name)
{
    // The reason is taken from strerror(ENOSPC) at run time, so the expected text follows the
    // wording of the C library in use. Both values go into one arg call, so a percent sign in the
    // file name is not taken for a place marker.
    return QStringLiteral(
               "Could not save %1: %2. The picture is still open; nothing was changed on the disk.")
        .arg(name, QString::fromLocal8Bit(strerror(ENOSPC)));
}

// A JPEG of the picture as Qt writes it, progressive or not.
QByteArray JpegOf(const QImage &img, bool progressive)
{
    // The buffer writes straight into bytes, so nothing has to be copied out at the end. Both
    // forms use quality 80, which leaves the layout of the scans as the difference between a
    // baseline and a progressive file of one picture.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(80);
    writer.write(img);
    return bytes;
}

// The same JPEG with its last scan repeated: a file of many scans that stays small.
QByteArray WithRepeatedLastScan(const QByteArray &jpg, int copies)
{
    // FF DA starts a scan and FF D9 ends the picture. Compressed scan data never holds these
    // pairs, because an FF in it is followed by a zero or a restart marker, so searching from the
    // back finds the real last scan.
    const qsizetype lastScan = jpg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype end = jpg.lastIndexOf(QByteArray("\xFF\xD9", 2));
    // The second condition also covers a missing end marker: end is then -1, which is below any
    // valid lastScan. The caller gets an empty array and has to check for it, as
    // tooManyScansAreRefused does.
    if (lastScan < 0 || end < lastScan)
        return QByteArray();
    // The piece runs from the scan's own header up to the end marker, so each copy can be decoded
    // by itself. The copies go in before the end marker: with copies = 1000 the last scan stands
    // in the file 1001 times.
    const QByteArray scan = jpg.mid(lastScan, end - lastScan);
    return jpg.left(end) + scan.repeated(copies) + jpg.mid(end);
}

// Noise, which no codec can make small.
QImage RandomPicture(int w, int h)
{
    // The format has three bytes per pixel and no alpha, so every byte value written below is a
    // valid channel value.
    QImage img(w, h, QImage::Format_BGR888);
    // The fixed seed gives the same noise on every run, so the sizes of the files made from it do
    // not change between runs.
    QRandomGenerator rng(77);
    for (int y = 0; y < h; ++y) {
        // Rows are fetched one by one because QImage pads each to a multiple of four bytes;
        // writing the picture as one block of 3 * w * h bytes would go wrong for widths where
        // padding occurs.
        uchar *row = img.scanLine(y);
        for (int x = 0; x < 3 * w; ++x)
            row[x] = uchar(rng.bounded(256));
    }
    return img;
}

// Tells whether a name still leads to the same file. Writing into the old file keeps the number,
// while renaming a new file over it would change it. A failed stat gives 0.
qulonglong Inode(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qulonglong(st.st_ino) : 0;
}

// Averages the absolute difference over all pixels and the three colour channels, so the result
// lies between 0 and 255. Two pictures that differ by 6 in red alone give 6 / 3 = 2. The loops
// follow the size of a, so b must be at least as large, and a must not be empty, since the sum is
// divided by its area.
double MeanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

// The class has no data members: the tests create their folders, views and spies as locals, which
// go away when the slot returns, also when a failed check returns early. Qt Test pairs a slot
// whose name ends in _data with the slot of the same name and runs that one once for each row.
class TestImageViewFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blankFileNameDoesNothing();
    void missingFileIsReported();
    void pngRoundTrip();
    void cameraDataThatDoesNotFitIsLeftOutAndToldOf();
    void jpegByExtension_data();
    void jpegByExtension();
    void otherExtensionsThroughCodec();
    void unknownExtensionFails();
    void overwriteNoKeepsFile();
    void overwriteRewritesSameFile();
    void openingFinishesAnInterruptedSave();
    void saveFailureKeepsModified_data();
    void saveFailureKeepsModified();
    void nothingToSave();
    void loadFailureKeepsPicture_data();
    void loadFailureKeepsPicture();
    void cameraOrientationApplied();
    void jpgAndPngCopiesGetUnusedNames();
    void clipboard();
    void pasteReplacesPicture();
    void cropWithoutSelection();
    void rotations_data();
    void rotations();
    void clearImage();
    void mutatedFilesNeverCrash();
    void pictureBombsRefused_data();
    void pictureBombsRefused();
    void largeFlatPictureStillLoads();
    void overwriteOnFullDiskKeepsOriginal_data();
    void overwriteOnFullDiskKeepsOriginal();
    void overwriteOnFullTmpfsKeepsOriginal();
    void opaquePictureSavedAsRgbPng_data();
    void opaquePictureSavedAsRgbPng();
    void failedSaveOnAFullFileSystemNamesTheFile_data();
    void failedSaveOnAFullFileSystemNamesTheFile();
    void decoderMemoryCountsInTheLimit();
    void tooManyScansAreRefused();
    void decodingKeepsTheWindowServedAndEscapeStopsIt();
};

void TestImageViewFiles::blankFileNameDoesNothing()
{
    ViewFixture f(200, 200);
    QSignalSpy loads(f.view.get(), &TMyImageScrollBox::OnImageLoaded);
    // A name of blanks counts as no name at all: no message, no load signal, and the stored name
    // stays empty.
    f.view->SetFileName(QStringLiteral("   "));
    QVERIFY(f.prompter.calls.isEmpty());
    QCOMPARE(loads.count(), 0);
    QVERIFY(f.view->FileName().isEmpty());
}

void TestImageViewFiles::missingFileIsReported()
{
    TempTree tree;
    ViewFixture f(200, 200);
    const QString name = tree.file(QStringLiteral("nothing here.png"));
    // The blanks around the name must be gone before the file is looked up, since the message
    // below has to show the bare name. The blank inside the name has to survive.
    f.view->SetFileName(QStringLiteral("  ") + name + QStringLiteral(" "));
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(f.prompter.last().text, QStringLiteral("File not found"));
    QCOMPARE(f.prompter.last().detail, name);
    // Called directly, LoadFile makes the same report, and exactly one more message is added, so
    // the two ways in behave alike for a missing file.
    f.view->LoadFile(name);
    QCOMPARE(f.prompter.calls.size(), 2);
    QCOMPARE(f.prompter.last().text, QStringLiteral("File not found"));
}

void TestImageViewFiles::pngRoundTrip()
{
    TempTree tree;
    ViewFixture f(300, 200);
    const QImage pic = PatternImage(300, 260);
    f.show(pic);
    // The mark is set by hand so that the save has something to clear; otherwise the check on
    // Modified below would hold without any work by SaveImage.
    f.view->SetModified(true);
    QSignalSpy before(f.view.get(), &TMyImageScrollBox::OnBeforeSave);
    QSignalSpy saved(f.view.get(), &TMyImageScrollBox::OnImageSaved);
    const QString name = tree.file(QStringLiteral("round.png"));
    // With true, SaveImage asks before it overwrites, as overwriteNoKeepsFile shows. The target
    // does not exist here, so the prompter must stay unused.
    QVERIFY(f.view->SaveImage(name, true));
    QCOMPARE(before.count(), 1);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!f.view->Modified());
    QVERIFY(f.view->FileName().isEmpty()); // the PNG branch leaves the name alone
    QVERIFY(f.prompter.calls.isEmpty());

    // A second view reads the file back, so nothing left over in the first one can make the
    // comparison succeed. PNG loses nothing, hence the exact equality.
    ViewFixture g(300, 200);
    QSignalSpy loaded(g.view.get(), &TMyImageScrollBox::OnImageLoaded);
    g.view->SetFileName(name);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(g.view->FileName(), name);
    QCOMPARE(g.view->Bitmap(), pic);
    QVERIFY(!g.view->Modified());
    // The height decides the fit: 260 picture rows over 199, one less than the view's 200, is
    // about 1.31. The amount therefore counts picture pixels per view pixel and grows as the
    // picture is shown smaller.
    QCOMPARE(g.view->ZoomAmount(), 260.0 / 199); // fitted on load
}

void TestImageViewFiles::cameraDataThatDoesNotFitIsLeftOutAndToldOf()
{
    // A PNG may carry more XMP than one JPEG segment holds (64 KB): the JPEG saved from it
    // is written without its metadata, and the user is told why.
    TempTree tree;
    const QString png = tree.file(QStringLiteral("scan.png"));
    QVERIFY(PatternImage(40, 30).save(png, "png"));
    {
        // The inner block ends the life of the Exiv2 image before the view opens the same file.
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(png).toStdString());
        image->readMetadata();
        Exiv2::XmpData xmp;
        // The prefix is how Exiv2 takes the language of a text with alternatives. The 70000
        // characters after it already exceed the 65535 bytes that the two-byte length of a JPEG
        // segment can express.
        xmp["Xmp.dc.description"] = "lang=x-default " + std::string(70000, 'x');
        image->setXmpData(xmp);
        image->writeMetadata();
    }
    ViewFixture f(300, 200);
    f.view->LoadFile(png);
    QVERIFY(f.view->Metadata().hasCameraData());
    f.view->SetModified(true);
    const QString jpg = tree.file(QStringLiteral("scan.jpg"));
    // Losing the metadata does not count as a failed save: the call returns true and the modified
    // mark is cleared, with one message to tell of the loss.
    QVERIFY(f.view->SaveImage(jpg, false));
    QVERIFY(!f.view->Modified());
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(f.prompter.last().text,
             QStringLiteral("The picture was saved without its camera data (EXIF, XMP, IPTC)."));
    // Only the fixed beginning is compared, and the whole detail is printed if it does not match.
    QVERIFY2(f.prompter.last().detail.startsWith(QStringLiteral("Reason: ")),
             qPrintable(f.prompter.last().detail));
    QCOMPARE(QImage(jpg).size(), QSize(40, 30));
}

void TestImageViewFiles::jpegByExtension_data()
{
    // The rows differ in the case of the letters and in the spelling jpg or jpeg; each must lead
    // to the JPEG encoder.
    QTest::addColumn<QString>("fileName");
    QTest::newRow("jpg") << QStringLiteral("a.jpg");
    QTest::newRow("mixed case") << QStringLiteral("b.JpEg");
    QTest::newRow("upper") << QStringLiteral("c.JPG");
}

void TestImageViewFiles::jpegByExtension()
{
    QFETCH(QString, fileName);
    TempTree tree;
    ViewFixture f(200, 200);
    const QImage pic = PatternImage(120, 90);
    f.show(pic);
    const QString name = tree.file(fileName);
    QVERIFY(f.view->SaveImage(name, false));
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A JPEG starts with FF D8, followed by the FF of the next marker. Checking the bytes proves
    // the format without relying on the extension.
    QCOMPARE(file.read(3), QByteArray("\xFF\xD8\xFF"));
    file.close();
    QImageReader reader(name);
    reader.setDecideFormatFromContent(true);
    const QImage back = reader.read();
    QCOMPARE(back.size(), pic.size());
    // JPEG is lossy, so the pixels cannot be compared for equality; a mean error below 4 of 255
    // per channel is accepted instead.
    QVERIFY(MeanDifference(back, pic) < 4); // quality 90
    // A lower quality makes a smaller file.
    const qint64 highSize = QFileInfo(name).size();
    // The second save goes to the same name with false as its argument, so the existing file is
    // replaced without a question and its size can be set against the first one.
    f.view->SetSaveQuality(10);
    QVERIFY(f.view->SaveImage(name, false));
    QVERIFY(QFileInfo(name).size() < highSize);
}

void TestImageViewFiles::otherExtensionsThroughCodec()
{
    TempTree tree;
    ViewFixture f(200, 200);
    const QImage pic = PatternImage(40, 30);
    f.show(pic);
    f.view->SetModified(true);
    const QString name = tree.file(QStringLiteral("c.bmp"));
    QVERIFY(f.view->SaveImage(name, false));
    // Here the view takes over the name it saved to, unlike the PNG save in pngRoundTrip, after
    // which the name is still empty.
    QCOMPARE(f.view->FileName(), name);
    QVERIFY(!f.view->Modified());
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(2), QByteArray("BM"));
    // QImage treats pictures of different formats as unequal even when their colours agree, so
    // what Qt reads from the BMP is first brought to the format of the pattern.
    QCOMPARE(QImage(name).convertToFormat(QImage::Format_BGR888), pic);
}

void TestImageViewFiles::unknownExtensionFails()
{
    TempTree tree;
    ViewFixture f(200, 200);
    f.show(PatternImage(40, 30));
    f.view->SetModified(true);
    QSignalSpy saved(f.view.get(), &TMyImageScrollBox::OnImageSaved);
    const QString name = tree.file(QStringLiteral("c.nosuchformat"));
    // The extension selects the encoder. With none for it the save must end before a file is
    // created, which the check on exists confirms.
    QVERIFY(!f.view->SaveImage(name, false));
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("plain")});
    QCOMPARE(
        f.prompter.last().text,
        QStringLiteral("Could not save %1: No encoder for this file type. The picture is still open; nothing "
                       "was changed on the disk.")
            .arg(name));
    QVERIFY(f.view->Modified());
    QVERIFY(!QFileInfo::exists(name));
    QCOMPARE(saved.count(), 0);
    // The value lies outside the permitted range. A BMP can be saved otherwise, as
    // otherExtensionsThroughCodec shows, so it is the quality that stops this save. The mid(1)
    // below skips the message left by the first failure.
    f.view->SetSaveQuality(150);
    QVERIFY(!f.view->SaveImage(tree.file(QStringLiteral("d.bmp")), false));
    QCOMPARE(f.prompter.texts().mid(1),
             QStringList({QStringLiteral("Image quality must be between 0 and 1 (highest)"),
                          QStringLiteral("Failed to save")}));
}

void TestImageViewFiles::overwriteNoKeepsFile()
{
    TempTree tree;
    ViewFixture f(200, 200);
    f.show(PatternImage(40, 30));
    f.view->SetModified(true);
    const QString name = tree.write(QStringLiteral("old.png"), "old content");
    QSignalSpy before(f.view.get(), &TMyImageScrollBox::OnBeforeSave);
    // The answer has to be given before the save, because SaveImage asks its question while it
    // runs.
    f.prompter.answer(false);
    QVERIFY(!f.view->SaveImage(name, true));
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("yesno")});
    QCOMPARE(f.prompter.last().text,
             QStringLiteral("File already exists. Are you sure you want to overwrite it?"));
    QCOMPARE(f.prompter.last().detail, name);
    // The question comes before OnBeforeSave, so listeners hear nothing of a save that the user
    // turned down.
    QCOMPARE(before.count(), 0);
    QVERIFY(f.view->Modified());
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old content"));
}

void TestImageViewFiles::overwriteRewritesSameFile()
{
    TempTree tree;
    ViewFixture f(200, 200);
    const QImage pic = PatternImage(40, 30);
    f.show(pic);
    // The old content is far longer than the new file: the whole 40 x 30 picture is only 3600
    // bytes before compression. Writing in place must therefore also shorten the file, or old
    // bytes would follow the PNG.
    const QString name = tree.write(QStringLiteral("old.png"), QByteArray(100000, 'x'));
    const qulonglong inode = Inode(name);
    // Not every file system records a creation time; birthTime is then invalid and the comparison
    // below is left out.
    const QDateTime born = QFileInfo(name).birthTime();
    f.prompter.answer(true);
    QVERIFY(f.view->SaveImage(name, true));
    // Rewritten in place: the same file, so it keeps its creation time.
    QCOMPARE(Inode(name), inode);
    if (born.isValid())
        QCOMPARE(QFileInfo(name).birthTime(), born);
    QCOMPARE(QImage(name).convertToFormat(QImage::Format_BGR888),
             pic); // no trailing bytes of the old content
}

// A save of the picture was stopped (the program killed) once its journal was in place, the
// file still the old picture: opening it finishes the save first and says so.
void TestImageViewFiles::openingFinishesAnInterruptedSave()
{
    TempTree tree;
    const QString name = tree.file(QStringLiteral("photo.png"));
    // The old picture has the size of the new one but other colours, so only the content can tell
    // which of them is in the file.
    QVERIFY(UniformImage(64, 48, qRgb(20, 40, 60)).save(name));
    const QImage saved = PatternImage(64, 48);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(saved.save(&buffer, "png"));
    }
    // The save runs in a process of its own because it has to be killed halfway without ending the
    // test.
    QCOMPARE(SaveInChildProcess(name, bytes, -1).end, ChildSave::Killed);
    // The file must not hold the new bytes yet; otherwise the checks after LoadFile would pass
    // even if opening finished nothing.
    QVERIFY(TempTree::contents(name) != bytes);

    ViewFixture f(200, 200);
    f.view->LoadFile(name);
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(
        f.prompter.last().text,
        QStringLiteral("Nembrel finished saving a picture that was being saved when the program stopped:"));
    QCOMPARE(f.prompter.last().detail, name);
    QCOMPARE(TempTree::contents(name), bytes);
    QCOMPARE(f.view->Bitmap().convertToFormat(QImage::Format_BGR888), saved);
    // Hidden files are listed as well, so a leftover whose name starts with a dot would show up.
    // The folder for unfinished saves must be empty too, or a later opening could find this save
    // again.
    QCOMPARE(QDir(tree.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("photo.png")});
    QCOMPARE(QDir(UnfinishedSavesFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestImageViewFiles::saveFailureKeepsModified_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder jpg") << QStringLiteral("missing/a.jpg");
    QTest::newRow("missing folder png") << QStringLiteral("missing/a.png");
    // The last row uses a regular file as if it were a folder, which fails for another reason than
    // a folder that does not exist.
    QTest::newRow("folder is a file") << QStringLiteral("plain.txt/a.png");
}

void TestImageViewFiles::saveFailureKeepsModified()
{
    QFETCH(QString, relative);
    TempTree tree;
    tree.write(QStringLiteral("plain.txt"), "text");
    ViewFixture f(200, 200);
    f.show(PatternImage(40, 30));
    f.view->SetModified(true);
    QSignalSpy saved(f.view.get(), &TMyImageScrollBox::OnImageSaved);
    QVERIFY(!f.view->SaveImage(tree.file(relative), false));
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("plain")});
    // The rows fail for different reasons, so the wording is left open and only the presence of a
    // text is required.
    QVERIFY(!f.prompter.last().text.isEmpty());
    QVERIFY(f.view->Modified());
    QCOMPARE(saved.count(), 0);
}

void TestImageViewFiles::nothingToSave()
{
    TempTree tree;
    ViewFixture f(200, 200);
    // The view gets a name so that the missing picture is the sole cause of the refusals. Without
    // a name SaveJPG ends with another message, as jpgAndPngCopiesGetUnusedNames shows.
    f.view->SetFileNameOnly(tree.file(QStringLiteral("x.png")));
    QVERIFY(!f.view->SaveImage(tree.file(QStringLiteral("a.png")), true));
    QVERIFY(!f.view->SaveJPG());
    QVERIFY(!f.view->savepng());
    QCOMPARE(f.prompter.texts(), QStringList(3, QStringLiteral("No image to save.")));
    QVERIFY(QDir(tree.path()).isEmpty());
}

void TestImageViewFiles::loadFailureKeepsPicture_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents");
    // Says whether the message should end with the hint about missing codecs. That is expected
    // only where the content matches no known format, not where a known format is damaged or too
    // large.
    QTest::addColumn<bool>("noDecoder");
    const QByteArray png = Encoded(PatternImage(64, 64), "png");
    QTest::newRow("text named png") << QStringLiteral("text.png") << QByteArray("just some words\n") << true;
    QTest::newRow("empty jpg") << QStringLiteral("empty.jpg") << QByteArray() << true;
    // The PNG signature and header take 8 + 25 = 33 bytes, so a cut at 60 keeps a readable header
    // and loses picture data. The cut at 40 in the last row does the same, and there the content
    // must count as PNG in spite of the jpg name.
    QTest::newRow("truncated png") << QStringLiteral("cut.png") << png.left(60) << false;
    QTest::newRow("huge declared size") << QStringLiteral("huge.png") << HugePng() << false;
    QTest::newRow("png named jpg, truncated") << QStringLiteral("wrong.jpg") << png.left(40) << false;
}

void TestImageViewFiles::loadFailureKeepsPicture()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(bool, noDecoder);
    TempTree tree;
    ViewFixture f(200, 200);
    const QImage pic = PatternImage(50, 40);
    const QString good = tree.file(QStringLiteral("good.png"));
    QVERIFY(pic.save(good));
    f.view->LoadFile(good);
    f.view->SetModified(true);
    // An undo step and the modified mark must exist before the failing load; otherwise the checks
    // at the end that both are gone would prove nothing.
    f.view->backupimage();
    f.view->FlushBackups();
    QVERIFY(f.view->CanUndo());
    // The spy is created after the good file was loaded, so it counts only what the bad file
    // causes.
    QSignalSpy loaded(f.view.get(), &TMyImageScrollBox::OnImageLoaded);

    const QString bad = tree.write(fileName, contents);
    f.view->SetFileName(bad);
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(f.prompter.last().text, QStringLiteral("Failed to load image"));
    QVERIFY2(f.prompter.last().detail.startsWith(QStringLiteral("Reason: \"")),
             qPrintable(f.prompter.last().detail));
    const QString hint =
        QStringLiteral("\n\nSuitable codecs may not be installed on this system to load this image type.");
    QCOMPARE(f.prompter.last().detail.endsWith(hint), noDecoder);
    // A failed load keeps the picture and the name that belongs to it, yet it clears the modified
    // mark and the undo steps and still emits OnImageLoaded once. Listeners therefore cannot take
    // that signal as proof of a new picture.
    QCOMPARE(f.view->Bitmap(), pic);
    QCOMPARE(f.view->FileName(), good);
    QVERIFY(!f.view->Modified());
    QVERIFY(!f.view->CanUndo());
    QCOMPARE(loaded.count(), 1);
}

void TestImageViewFiles::cameraOrientationApplied()
{
    TempTree tree;
    const QString name = tree.file(QStringLiteral("camera.jpg"));
    QImageWriter writer(name, "jpeg");
    if (!writer.supportsOption(QImageIOHandler::ImageTransformation))
        QSKIP("this JPEG writer cannot store an orientation");
    // The writer stores the pixels as 40 x 20 and adds the quarter turn as a note in the file. The
    // view must apply that note, which swaps the sides to 20 x 40.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QImage wide = UniformImage(40, 20, qRgb(200, 30, 30));
    QVERIFY(writer.write(wide));
    ViewFixture f(200, 200);
    f.view->LoadFile(name);
    QCOMPARE(f.view->Bitmap().size(), QSize(20, 40));
}

void TestImageViewFiles::jpgAndPngCopiesGetUnusedNames()
{
    TempTree tree;
    ViewFixture f(200, 200);
    const QString png = tree.file(QStringLiteral("photo.png"));
    QVERIFY(PatternImage(30, 20).save(png));
    f.view->LoadFile(png);
    QSignalSpy saved(f.view.get(), &TMyImageScrollBox::OnImageSaved);
    // The copies are named after the picture's own file. The first takes photo.jpg, the second
    // finds it in use and becomes photo_0.jpg, and the PNG copy finds photo.png, the original
    // itself, and becomes photo_0.png.
    QVERIFY(f.view->SaveJPG());
    QVERIFY(f.view->SaveJPG());
    QVERIFY(f.view->savepng());
    const QStringList expected = {tree.file(QStringLiteral("photo.jpg")),
                                  tree.file(QStringLiteral("photo_0.jpg")),
                                  tree.file(QStringLiteral("photo_0.png"))};
    QCOMPARE(saved.count(), 3);
    QCOMPARE(f.prompter.texts(), QStringList(3, QStringLiteral("File written as:")));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(f.prompter.calls[i].detail, expected[i]);
        QCOMPARE(QImage(expected[i]).size(), QSize(30, 20));
    }
    // The view stays with the original file; if it moved on to a copy, the next name would be
    // built from photo_0 instead of photo.
    QCOMPARE(f.view->FileName(), png);

    ViewFixture nameless(200, 200);
    nameless.show(PatternImage(30, 20));
    // Without a file name there is nothing to build the name of the copy from, so the call fails
    // although a picture is there.
    QVERIFY(!nameless.view->SaveJPG());
    QCOMPARE(nameless.prompter.texts(), QStringList{QStringLiteral("Failed to save JPG")});
}

void TestImageViewFiles::clipboard()
{
    ViewFixture f(401, 301, false);
    const QImage pic = PatternImage(400, 300);
    f.show(pic);
    f.view->CopyToClipboard();
    QCOMPARE(f.platform.kinds(), QStringList{QStringLiteral("copyimage")});
    QCOMPARE(f.platform.clipboardImage, pic);
    // A QRect made from two points includes both corners, so the width is 59 - 10 + 1 = 50 and the
    // height 99 - 20 + 1 = 80, the sizes passed to copy below.
    f.view->SetSelection(QRect(QPoint(10, 20), QPoint(59, 99)));
    f.view->CopyToClipboard();
    QCOMPARE(f.platform.clipboardImage, pic.copy(10, 20, 50, 80));
    // With a selection marked, both copy calls must deliver the same part of the picture.
    f.view->CopySelectionToClipboard();
    QCOMPARE(f.platform.clipboardImage, pic.copy(10, 20, 50, 80));
    QVERIFY(!f.view->Modified());
}

void TestImageViewFiles::pasteReplacesPicture()
{
    ViewFixture f(200, 200);
    const QImage pic = PatternImage(50, 50);
    f.show(pic);
    f.view->PasteImageFromClipboard(); // nothing on the clipboard
    QCOMPARE(f.view->Bitmap(), pic);
    QVERIFY(!f.view->Modified());
    // The pasted picture has 32 bits per pixel, so the check for BGR888 shows that the view
    // converts it to its own format.
    QImage pasted = PatternImage(80, 60).convertToFormat(QImage::Format_RGB32);
    f.platform.clipboardImage = pasted;
    f.view->PasteImageFromClipboard();
    QCOMPARE(f.view->Bitmap().size(), QSize(80, 60));
    QCOMPARE(f.view->Bitmap().format(), QImage::Format_BGR888);
    // The last pixel of the last row is compared, which would be wrong if the conversion mixed up
    // channels or row lengths.
    QCOMPARE(f.view->Bitmap().pixel(79, 59), pasted.pixel(79, 59));
    QVERIFY(f.view->Modified());
    // The view is square and the picture is wider than high, so the width decides: 80 / 199, not
    // 60 / 199. A paste fits the picture anew, just as a load does.
    QCOMPARE(f.view->ZoomAmount(), 80.0 / 199);
}

void TestImageViewFiles::cropWithoutSelection()
{
    ViewFixture f(200, 200);
    const QImage pic = PatternImage(50, 50);
    f.show(pic);
    f.view->CropToSelection();
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(f.prompter.last().text, QStringLiteral("No selection is marked"));
    QCOMPARE(f.view->Bitmap(), pic);
    QVERIFY(!f.view->Modified());
}

void TestImageViewFiles::rotations_data()
{
    QTest::addColumn<bool>("left");
    QTest::newRow("left") << true;
    QTest::newRow("right") << false;
}

void TestImageViewFiles::rotations()
{
    QFETCH(bool, left);
    ViewFixture f(200, 200, false);
    // Sides of 3 and 2 make swapped dimensions visible, and each pixel has a colour of its own:
    // red gives the column and green the row, so (2, 1) is (20, 110, 7).
    QImage pic(3, 2, QImage::Format_BGR888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pic.setPixel(x, y, qRgb(10 * x, 100 + 10 * y, 7));
    f.show(pic);
    f.view->SetZoomPercent(400);
    left ? f.view->RotateLeft() : f.view->RotateRight();
    const QImage &r = f.view->Bitmap();
    QCOMPARE(r.size(), QSize(2, 3));
    QCOMPARE(r.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // For pixel (2, 1) a left turn gives (1, 3 - 1 - 2) = (1, 0) and a right turn gives (2
            // - 1 - 1, 2) = (0, 2). A mirrored or reversed turn would fail for some pixel.
            const QPoint to = left ? QPoint(y, 3 - 1 - x) : QPoint(2 - 1 - y, x);
            QCOMPARE(r.pixel(to), pic.pixel(x, y));
        }
    // The top-left pixel ends at the bottom left (left turn) or the top right (right turn).
    QCOMPARE(r.pixel(left ? QPoint(0, 2) : QPoint(1, 0)), pic.pixel(0, 0));
    // A turn keeps the chosen zoom instead of fitting the picture again, and by itself it does not
    // mark the picture as modified.
    QCOMPARE(f.view->ZoomPercent(), 400.0);
    QVERIFY(!f.view->Modified());
}

void TestImageViewFiles::clearImage()
{
    ViewFixture f(200, 200);
    f.show(PatternImage(50, 50));
    f.view->SetModified(true);
    // The backup gives clearimage an undo step to remove.
    f.view->backupimage();
    f.view->FlushBackups();
    QSignalSpy closed(f.view.get(), &TMyImageScrollBox::OnImageClosed);
    f.view->clearimage();
    QCOMPARE(closed.count(), 1);
    QVERIFY(f.view->Empty());
    QVERIFY(!f.view->CanUndo());
    // The surface is read as well, to make sure the old picture is no longer drawn: the middle of
    // the view must show the background colour.
    QCOMPARE(f.view->SurfaceImage().pixel(100, 100), f.view->Color().rgb());
}

void TestImageViewFiles::mutatedFilesNeverCrash()
{
    TempTree tree;
    ViewFixture f(100, 100);
    const QImage pic = PatternImage(48, 40);
    const QString good = tree.file(QStringLiteral("good.png"));
    QVERIFY(pic.save(good));
    const QList<QByteArray> seeds = {Encoded(pic, "png"), Encoded(pic, "jpeg"), Encoded(pic, "bmp"),
                                     Encoded(pic, "gif")};
    // With a fixed seed the same damaged files come up on every run, so a failure can be repeated.
    QRandomGenerator rng(20261214);
    int failures = 0;
    for (int i = 0; i < 160; ++i) {
        QByteArray bytes = seeds[i % seeds.size()];
        // A seed is empty if Qt cannot write that format; its rounds are skipped, since there is
        // no byte to change and bounded needs a range above zero.
        if (bytes.isEmpty())
            continue;
        // Each file gets one to eight changed bytes at random places; the same place may be hit
        // twice.
        const int edits = 1 + int(rng.bounded(8));
        for (int e = 0; e < edits; ++e)
            bytes[int(rng.bounded(quint32(bytes.size())))] = char(rng.bounded(256));
        // Every fifth file is also cut to a random length, possibly zero. Since 4 and 5 share no
        // factor, the cuts fall on each of the four formats in turn.
        if (i % 5 == 0)
            bytes.truncate(int(rng.bounded(quint32(bytes.size()))));
        // The order is that of the seeds, so the extension agrees with the content the file was
        // made from.
        static const char *exts[] = {"png", "jpg", "bmp", "gif"};
        const QString name =
            tree.write(QStringLiteral("m%1.%2").arg(i).arg(QLatin1String(exts[i % 4])), bytes);
        // Loading the good file first gives each round the same start, so a refused file must
        // leave exactly pic behind. The messages are cleared afterwards so that only those about
        // the damaged file count.
        f.view->LoadFile(good);
        f.prompter.clear();
        f.view->LoadFile(name);
        if (f.prompter.calls.isEmpty()) {
            // Accepted by a decoder: it must then be the picture on view.
            QCOMPARE(f.view->FileName(), name);
            QVERIFY(!f.view->IsEmptyImage());
        } else {
            ++failures;
            QCOMPARE(f.prompter.last().text, QStringLiteral("Failed to load image"));
            QCOMPARE(f.view->Bitmap(), pic);
        }
    }
    // If nothing was refused, the changes did no real damage and the branch for failures was never
    // tested.
    QVERIFY(failures > 0);
}

void TestImageViewFiles::pictureBombsRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("progressive jpeg 16000 x 16000") << QStringLiteral("bomb.jpg") << ProgressiveJpegBomb();
    QTest::newRow("truncated png 16000 x 16000") << QStringLiteral("bomb.png") << TruncatedPngBomb();
    QTest::newRow("truncated bmp 16000 x 16000") << QStringLiteral("bomb.bmp") << TruncatedBmpBomb();
    QTest::newRow("truncated gif 16000 x 16000") << QStringLiteral("bomb.gif") << TruncatedGifBomb();
}

// Small files that declare huge pictures are refused from their headers, with the reason, and
// the picture on view stays.
void TestImageViewFiles::pictureBombsRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QVERIFY(!contents.isEmpty());
    // The size limit keeps the contrast honest: 16000 x 16000 pixels of four bytes are
    // 1,024,000,000 bytes, declared by a file of less than 2000.
    QVERIFY(contents.size() < 2000);
    TempTree tree;
    const QString bad = tree.write(fileName, contents);
    QImageReader probe(bad);
    QCOMPARE(probe.size(), QSize(16000, 16000)); // a decoder believes the header
    ViewFixture f(200, 200);
    const QImage pic = PatternImage(50, 40);
    f.show(pic);
    f.view->LoadFile(bad);
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(f.prompter.last().text, QStringLiteral("Failed to load image"));
    // The message must name the declared size, which shows that the refusal is about the
    // dimensions and not about some other damage in the file.
    QVERIFY2(f.prompter.last().detail.startsWith(QStringLiteral("Reason: \"")) &&
                 f.prompter.last().detail.contains(QStringLiteral("16000 × 16000")),
             qPrintable(f.prompter.last().detail));
    QCOMPARE(f.view->Bitmap(), pic);
}

// A large picture of one colour is a tiny file, and still a picture.
void TestImageViewFiles::largeFlatPictureStillLoads()
{
    TempTree tree;
    QImage flat(4200, 4000, QImage::Format_RGB32); // above the size where plausibility is checked
    flat.fill(QColor(250, 250, 250));
    const QString name = tree.file(QStringLiteral("flat.png"));
    QVERIFY(flat.save(name));
    // The 4200 x 4000 picture needs 50,400,000 bytes at three per pixel, so the file is more than
    // 250 times smaller. A check that looked at this ratio alone would refuse a good picture.
    QVERIFY(QFileInfo(name).size() < 200000);
    ViewFixture f(200, 200);
    f.view->LoadFile(name);
    QVERIFY2(f.prompter.calls.isEmpty(), qPrintable(f.prompter.texts().join(QLatin1Char('/'))));
    QCOMPARE(f.view->Bitmap().size(), QSize(4200, 4000));
    QCOMPARE(f.view->Bitmap().format(), QImage::Format_BGR888);
}

void TestImageViewFiles::overwriteOnFullDiskKeepsOriginal_data()
{
    QTest::addColumn<bool>("reservationWorks");
    QTest::newRow("the reservation is refused") << true;
    QTest::newRow("no reservation, the disk fills while writing") << false;
}

// The file system is played by the view's system-call seam: the disk has room for the old file
// and a little more, so the new, larger picture does not fit.
void TestImageViewFiles::overwriteOnFullDiskKeepsOriginal()
{
    QFETCH(bool, reservationWorks);
    TempTree tree;
    const QString name = tree.file(QStringLiteral("photo.png"));
    QVERIFY(UniformImage(64, 48, qRgb(20, 40, 60)).save(name));
    const QByteArray original = TempTree::contents(name);
    // An original of 300 bytes, for example, would give a disk of 400. The functions below hold
    // this value by reference; it is declared before the view and so outlives it.
    const off_t capacity = off_t(original.size()) + 100;

    ViewFixture f(200, 200);
    RewriteSystemCalls disk = RewriteSystemCalls::System();
    // The error is the return value here, while the write function returns -1 and sets errno.
    // EOPNOTSUPP means that space cannot be reserved at all, so the save has to go on and meets
    // the full disk only while writing.
    disk.allocate = [&](int, off_t offset, off_t length) {
        if (!reservationWorks)
            return EOPNOTSUPP;
        return offset + length > capacity ? ENOSPC : 0;
    };
    // The real function is kept in a copy that the new one captures by value; calling disk.write
    // from inside its replacement would call itself without end.
    const auto realWrite = disk.write;
    disk.write = [&, realWrite](int fd, const void *data, size_t size, off_t offset) -> ssize_t {
        if (offset >= capacity) {
            errno = ENOSPC;
            return -1;
        }
        // A write that crosses the limit is shortened, as on a real disk. With a capacity of 400,
        // 1000 bytes at offset 0 store 400, and the next write at offset 400 gets ENOSPC.
        return realWrite(fd, data, std::min<size_t>(size, size_t(capacity - offset)), offset);
    };
    f.view->SetRewriteSystemCalls(disk);
    f.view->LoadFile(name);
    f.show(RandomPicture(300, 200)); // noise: a far larger PNG than the flat original
    f.view->SetModified(true);
    QSignalSpy saved(f.view.get(), &TMyImageScrollBox::OnImageSaved);
    QVERIFY(!f.view->SaveImage(name, false));
    QCOMPARE(f.prompter.texts(), QStringList{SaveFailure(name)});
    // In the second row part of the new picture may already have been written over the old one, so
    // the save must also put the old bytes back.
    QCOMPARE(TempTree::contents(name), original);
    QVERIFY(f.view->Modified());
    QCOMPARE(saved.count(), 0);
}

// The same on a real, small file system, where this test may mount one.
void TestImageViewFiles::overwriteOnFullTmpfsKeepsOriginal()
{
    if (geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    TempTree tree;
    const QString mountPoint = tree.mkdir(QStringLiteral("small"));
    const QByteArray target = QFile::encodeName(mountPoint);
    if (::mount("nembrel-test", target.constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") +
                         QString::fromLocal8Bit(strerror(errno))));
    // The destructor unmounts on every way out, including the early return of a failed QVERIFY.
    // MNT_DETACH works even while a file there is still open. As it is declared after tree, it
    // runs before the temporary folder is removed.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{target};

    const QString name = mountPoint + QStringLiteral("/photo.png");
    QVERIFY(UniformImage(64, 48, qRgb(20, 40, 60)).save(name));
    const QByteArray original = TempTree::contents(name);
    // Fill what is left of the file system.
    {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        // Without a buffer in between, a full disk shows in the result of write itself and ends
        // the loop below; a buffered write could report success and fail later.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // The loop stops at the first write that stores less than a whole block or fails. The
        // filler file stays, so the space remains taken during the save.
        while (filler.write(block) == block.size()) {
        }
    }
    ViewFixture f(200, 200);
    f.view->LoadFile(name);
    f.show(RandomPicture(300, 200));
    f.view->SetModified(true);
    QVERIFY(!f.view->SaveImage(name, false));
    QCOMPARE(f.prompter.texts(), QStringList{SaveFailure(name)});
    QCOMPARE(TempTree::contents(name), original);
    QVERIFY(f.view->Modified());
}

void TestImageViewFiles::opaquePictureSavedAsRgbPng_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<int>("colourType"); // of the PNG header: 2 is RGB, 6 is RGB with alpha
    QTest::newRow("rotated photo") << false << 2;
    QTest::newRow("picture with transparency") << true << 6;
}

void TestImageViewFiles::opaquePictureSavedAsRgbPng()
{
    QFETCH(bool, transparent);
    QFETCH(int, colourType);
    TempTree tree;
    ViewFixture f(200, 200);
    QImage pic = PatternImage(40, 30).convertToFormat(QImage::Format_ARGB32);
    // One fully transparent pixel is enough to require an alpha channel. Its colour (1, 2, 3) must
    // survive too, because the comparison at the end covers all four channels.
    if (transparent)
        pic.setPixel(3, 3, qRgba(1, 2, 3, 0));
    f.show(pic);
    f.view->RotateLeft(); // a rotation leaves a 32-bit picture
    QCOMPARE(f.view->Bitmap().format(), QImage::Format_ARGB32);
    // The copy holds the turned picture as it was before saving, to compare with what is read
    // back.
    const QImage rotated = f.view->Bitmap().copy();
    const QString name = tree.file(QStringLiteral("turned.png"));
    QVERIFY(f.view->SaveImage(name, false));
    const QByteArray png = TempTree::contents(name);
    // The colour type follows 8 bytes of signature, 4 of length, 4 of chunk name, 4 each of width
    // and height and 1 of bit depth: 8 + 4 + 4 + 4 + 4 + 1 = 25.
    QCOMPARE(int(quint8(png[25])), colourType);
    QImage back(name);
    QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), rotated);
}

void TestImageViewFiles::failedSaveOnAFullFileSystemNamesTheFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("exists");   // rewritten in place, or written new
    QTest::addColumn<bool>("jpegCopy"); // the "save as JPEG" copy beside the picture's file
    QTest::newRow("overwrite png") << QStringLiteral("photo.png") << true << false;
    QTest::newRow("new png") << QStringLiteral("new.png") << false << false;
    QTest::newRow("new bmp") << QStringLiteral("new.bmp") << false << false;
    QTest::newRow("jpeg copy") << QStringLiteral("photo.png") << true << true;
}

// On a real file system with no room left: the message names the file, and what was on the
// disk is as it was.
void TestImageViewFiles::failedSaveOnAFullFileSystemNamesTheFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, exists);
    QFETCH(bool, jpegCopy);
    FullFileSystem disk(256 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    const QString name = disk.path() + QLatin1Char('/') + fileName;
    // The original is written and loaded before the disk is filled, since there would be no room
    // for it afterwards.
    if (exists)
        QVERIFY(UniformImage(64, 48, qRgb(20, 40, 60)).save(name));
    const QByteArray original = exists ? TempTree::contents(name) : QByteArray();
    ViewFixture f(200, 200);
    if (exists)
        f.view->LoadFile(name);
    QVERIFY(disk.fill());
    // The list is taken after filling, so whatever fill leaves there is in both lists and only
    // traces of the save can make a difference.
    const QStringList before = QDir(disk.path()).entryList(QDir::Files);
    f.show(RandomPicture(300, 200));
    // This sets the name without loading the file, so the noise stays the picture on view. SaveJPG
    // needs the name to build its own.
    f.view->SetFileNameOnly(exists ? name : QString());
    f.view->SetModified(true);
    f.prompter.clear();
    QSignalSpy saved(f.view.get(), &TMyImageScrollBox::OnImageSaved);
    if (jpegCopy) {
        QVERIFY(!f.view->SaveJPG());
        // The message must name the copy that could not be written, photo.jpg, and not the open
        // picture photo.png.
        QCOMPARE(f.prompter.texts(), QStringList{SaveFailure(disk.path() + QStringLiteral("/photo.jpg"))});
    } else {
        QVERIFY(!f.view->SaveImage(name, false));
        QCOMPARE(f.prompter.texts(), QStringList{SaveFailure(name)});
    }
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("plain")});
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), before); // no half-written or temporary file
    if (exists)
        QCOMPARE(TempTree::contents(name), original);
    QVERIFY(f.view->Modified());
    QCOMPARE(saved.count(), 0);
}

// A progressive JPEG keeps every coefficient of the picture while it decodes: that counts in
// the limit as much as the picture itself. One scan needs no such buffer.
void TestImageViewFiles::decoderMemoryCountsInTheLimit()
{
    TempTree tree;
    const QImage pic = RandomPicture(1600, 1200); // 7.3 MB as the decoder's 32-bit picture
    const QString baseline = tree.write(QStringLiteral("baseline.jpg"), JpegOf(pic, false));
    const QString progressive = tree.write(QStringLiteral("progressive.jpg"), JpegOf(pic, true));
    PictureLimits limits = DefaultPictureLimits();
    // The baseline file needs 1600 x 1200 x 4 bytes, about 7.3 MB, and fits. Coefficients take two
    // bytes each, at least 5.5 MB more even with colour stored at a quarter of the resolution, so
    // the progressive file passes 10 MB but stays well below 64.
    limits.allocationLimitMB = 10;
    QImage decoded;
    QString error;
    QVERIFY2(DecodePicture(baseline, decoded, error, limits), qPrintable(error));
    QCOMPARE(decoded.size(), pic.size());
    // Emptied so that the check for a null picture after the refusal does not see the result of
    // the first call.
    decoded = QImage();
    QVERIFY(!DecodePicture(progressive, decoded, error, limits));
    QVERIFY(decoded.isNull());
    QVERIFY2(error.contains(QStringLiteral("1600 × 1200")) && error.contains(QStringLiteral("at most 10 MB")),
             qPrintable(error));
    limits.allocationLimitMB = 64;
    QVERIFY2(DecodePicture(progressive, decoded, error, limits), qPrintable(error));
    QCOMPARE(decoded.size(), pic.size());
}

// Every scan of a progressive picture passes over all of it, whatever few bytes it holds.
void TestImageViewFiles::tooManyScansAreRefused()
{
    TempTree tree;
    QImage flat(4000, 3000, QImage::Format_RGB32);
    flat.fill(QColor(90, 120, 200));
    const QByteArray jpg = JpegOf(flat, true);
    // With 1000 extra scans over 12 million pixels, decoding would pass over more than 12 billion
    // pixels for a file below 4 MB. Neither the file size nor the dimensions alone would give that
    // away.
    const QByteArray many = WithRepeatedLastScan(jpg, 1000);
    QVERIFY(!many.isEmpty());
    QVERIFY(many.size() < 4 * 1024 * 1024);
    const QString name = tree.write(QStringLiteral("scans.jpg"), many);
    ViewFixture f(200, 200);
    const QImage pic = PatternImage(50, 40);
    f.show(pic);
    f.view->LoadFile(name);
    QCOMPARE(f.prompter.kinds(), QStringList{QStringLiteral("info")});
    QCOMPARE(f.prompter.last().text, QStringLiteral("Failed to load image"));
    QVERIFY2(f.prompter.last().detail.contains(QStringLiteral("scans over 4000 × 3000")),
             qPrintable(f.prompter.last().detail));
    QCOMPARE(f.view->Bitmap(), pic);
    // The usual handful of scans still opens.
    const QString usual = tree.write(QStringLiteral("usual.jpg"), jpg);
    f.prompter.clear();
    f.view->LoadFile(usual);
    QVERIFY2(f.prompter.calls.isEmpty(), qPrintable(f.prompter.texts().join(QLatin1Char('/'))));
    QCOMPARE(f.view->Bitmap().size(), flat.size());
}

// The file is a pipe nobody writes into yet, so the decoder waits as on a slow disk: the
// window's timers and painting go on, input waits, and Escape gives up, changing nothing.
void TestImageViewFiles::decodingKeepsTheWindowServedAndEscapeStopsIt()
{
    TempTree tree;
    const QString pipe = tree.file(QStringLiteral("slow.png"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    ViewFixture f(200, 200);
    const QImage pic = PatternImage(50, 40);
    f.show(pic);
    PaintRecorder paints(f.view->image);
    int ticks = 0;
    QTimer ticker;
    // The timer fires only while events are handled. If LoadFile blocked this thread, the count
    // would still be zero when it returned.
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    struct PressCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            presses += e->type() == QEvent::MouseButtonPress;
            // Returning false lets each event continue to the picture; the filter counts presses
            // without holding them back.
            return false;
        }
    } pressesOnPicture;
    f.view->image->installEventFilter(&pressesOnPicture);
    // This runs inside LoadFile, whose wait is what handles events from here on. The recorded area
    // is emptied first, so only a repaint during the wait counts. The click has to come before
    // Escape, because Escape ends the wait it is meant to test.
    QTimer::singleShot(150, [&] {
        paints.painted = QRegion();
        f.view->image->update();
        QTRY_VERIFY(!paints.painted.isEmpty());
        QTest::mouseClick(f.view->image, Qt::LeftButton);
        QTest::keyClick(f.view.get(), Qt::Key_Escape);
    });
    f.view->LoadFile(pipe);
    // In 150 ms a 5 ms timer could fire about 30 times; asking for more than 5 leaves room for a
    // slow machine.
    QVERIFY(ticks > 5);
    QCOMPARE(pressesOnPicture.presses, 0);
    QVERIFY(!paints.painted.isEmpty());
    // Giving up is the user's choice, so there is no message, and both the picture and the name
    // stay as they were.
    QVERIFY(f.prompter.calls.isEmpty());
    QCOMPARE(f.view->Bitmap(), pic);
    QVERIFY(f.view->FileName() != pipe);
    // Each hourglass shown during the load must have been taken back, or the wait cursor would
    // remain.
    QCOMPARE(THourglass::instance().Count, 0);
    // Let the abandoned decoder see the end of its file.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    ::close(fd);
}

// The macro creates the application object before the tests run, which widgets, timers and
// painting need. The moc include follows because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(TestImageViewFiles)
#include "tst_imageview_files.moc"
