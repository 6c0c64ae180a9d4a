// How long the editor's window thread is kept from its events by the commands that touch a
// whole 4000 × 3000 picture: pen down, undo and redo, a speech bubble whose fill leaks over
// the picture, a speech bubble, the highlight of the whole picture, one text line fitted into
// a 2,900 px box, handing the picture to the external smoothing program, and opening and
// saving over a 12-megapixel camera JPEG with EXIF and an ICC profile (encode, metadata,
// write), beside the same encode on the window's thread as saves were once done. Each row is run
// several times; the longest stall of each run is measured by a 1 ms timer on the window's
// thread (nested loops included). Every result is checked. Release build:
//   QT_QPA_PLATFORM=offscreen ./bench_editor_blocks [--runs N]
#include "BenchSupport.h"
#include "SilentPrompter.h"
#include "base/DesktopPlatform.h"
#include "imaging/editor/TEditImageForm.h"
#include "imaging/editor/Ttextcomposeform.h"
#include "imaging/view/ImageViewSurface.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QApplication>
#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QWindow>

#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <functional>
#include <vector>

namespace
{

bool Check(bool ok, const char *what)
{
    if (!ok)
        std::printf("CHECK FAILED: %s\n", what);
    return ok;
}

void Send(QWidget *surface, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint pos)
{
    QMouseEvent ev(type, QPointF(pos), surface->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(surface, &ev);
}

void Key(QWidget *to, int key, Qt::KeyboardModifiers mods)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(to, &release);
}

void Settle(int ms = 30)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Row {
    const char *name;
    double goal;
    std::vector<double> stalls;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QStringLiteral("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    const QString loadBefore = LoadAverage();
    bool ok = true;

    SilentPrompter prompter;
    DesktopPlatform platform;
    const QImage photo = PhotoLike(4000, 3000, 7);
    TEditImageForm editor(prompter, platform);
    editor.resize(1600, 1000);
    editor.setAllowSelecting(true);
    editor.image->SetFitImage(true);
    editor.LoadPicture(photo);
    editor.show();
    for (int i = 0; i < 50 && !(editor.windowHandle() && editor.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Settle(100);
    QWidget *surface = editor.image->image;
    TMyImageScrollBox *view = editor.image;

    // The external smoothing program: notes the size of its input and gives it back unchanged.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("smooth"));
    const QString seen = dir.filePath(QStringLiteral("seen.png"));
    {
        QFile script(program);
        ok &= Check(script.open(QIODevice::WriteOnly), "filter program written");
        script.write(QStringLiteral("#!/bin/sh\ncp \"$1\" '%1'\ncp \"$1\" \"$2\"\n").arg(seen).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    editor.FilterProgram = program;
    editor.setPenwidth(8);
    editor.setSmoothing(true);

    StallWatchdog dog;
    // Runs one command and whatever it leaves queued; the longest stall meanwhile.
    auto measure = [&](const std::function<void()> &command) {
        view->FlushBackups(); // the encoder of the last step does not run into this one
        Settle();
        dog.start();
        command();
        Settle();
        return dog.stop();
    };
    auto select = [&](const QRect &r) { view->SetSelection(r); };
    auto at = [&](QPoint imagePoint) {
        // The surface point over a picture point of the fitted picture.
        QPoint found(-1, -1);
        for (int x = 0; x < surface->width() && found.x() < 0; ++x)
            if (view->ImagePoint(x, 0).x() >= imagePoint.x())
                found.setX(x);
        for (int y = 0; y < surface->height() && found.y() < 0; ++y)
            if (view->ImagePoint(0, y).y() >= imagePoint.y())
                found.setY(y);
        return found;
    };

    Row pen{"pen down (undo copy before the stroke)", 50, {}};
    Row penUp{"pen up (end of the stroke)", 100, {}};
    Row undo{"undo / redo", 100, {}};
    Row leak{"flood fill that leaks over the picture", 100, {}};
    Row bubble{"speech bubble shape", 100, {}};
    Row highlight{"highlight of the whole picture", 100, {}};
    Row text{"one text line fitted into a 2,900 px box", 100, {}};
    Row smoothIn{"writing the smoothing program's input", 100, {}};
    Row smoothOut{"taking the smoothing program's result", 100, {}};
    Row openPhoto{"opening a 12 MP photo with EXIF and ICC", 100, {}};
    Row savePhoto{"saving it over (encode, metadata, write)", 100, {}};
    Row encodeHere{"its encode on the window's thread (the old way)", 0, {}};

    // The camera photo: 4000 x 3000, an Adobe RGB profile, the camera's EXIF with a thumbnail.
    const QString photoFile = dir.filePath(QStringLiteral("camera.jpg"));
    auto writePhoto = [&] {
        QImage tagged = photo.convertToFormat(QImage::Format_RGB32);
        tagged.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        ok &= Check(tagged.save(photoFile, "jpeg", 92), "the photo is written");
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(photoFile).toStdString());
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Model"] = "Bench camera";
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
        exif["Exif.Image.Orientation"] = uint16_t(1);
        const QByteArray thumb = [&] {
            QByteArray b;
            QBuffer buffer(&b);
            buffer.open(QIODevice::WriteOnly);
            photo.scaled(160, 120).save(&buffer, "jpeg", 80);
            return b;
        }();
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumb.constData()),
                                                long(thumb.size()));
        image->setExifData(exif);
        image->writeMetadata();
    };

    editor.ExecModal = [](QDialog &d) {
        if (auto *t = qobject_cast<Ttextcomposeform *>(&d))
            t->memo->setPlainText(QStringLiteral("Nembrel"));
        return int(QDialog::Accepted);
    };

    for (int run = 0; run < runs; ++run) {
        // Pen down, a short stroke, pen up.
        editor.drawbtn->click();
        Settle();
        const QPoint from = at(QPoint(600 + run * 100, 500)), to = at(QPoint(2400, 1500 + run * 100));
        Send(surface, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, from);
        const QImage beforeStroke = editor.Picture();
        // A person's pen down follows the last change after a pause, in which the view copies
        // the resting picture ahead; a pen down within 150 ms of a change copies it here.
        view->FlushBackups();
        Settle(300);
        pen.stalls.push_back(
            measure([&] { Send(surface, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from); }));
        for (int i = 1; i <= 10; ++i) {
            Send(surface, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, from + (to - from) * i / 10);
            QCoreApplication::processEvents();
        }
        penUp.stalls.push_back(
            measure([&] { Send(surface, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to); }));
        const QImage afterStroke = editor.Picture();
        ok &= Check(afterStroke != beforeStroke, "the stroke is drawn");
        editor.drawbtn->click();
        Settle();

        // Two steps back and forward again, pressed as fast as the window takes them.
        view->FlushBackups();
        std::vector<QImage> states;
        double worst = 0;
        for (int i = 0; i < 4; ++i) {
            const bool back = i < 2;
            dog.start();
            Key(surface, Qt::Key_Z, back ? Qt::ControlModifier : (Qt::ControlModifier | Qt::ShiftModifier));
            QCoreApplication::processEvents();
            worst = std::max(worst, dog.stop());
            states.push_back(editor.Picture());
        }
        Settle();
        undo.stalls.push_back(worst);
        ok &= Check(states[0] == beforeStroke, "undo gives the picture before the stroke");
        ok &= Check(states[3] == afterStroke, "redo gives the stroke back");

        // A bubble too flat to hold its centre: the white fill runs over the whole picture.
        editor.setPenwidth(2); // a wider outline would cover the fill's start point
        select(QRect(1000, 1000 + run * 20, 600, 12));
        leak.stalls.push_back(measure([&] { editor.speechbubbleitemClick(true); }));
        editor.setPenwidth(8);
        ok &= Check(editor.Picture().pixel(3990, 2990) == qRgb(255, 255, 255),
                    "the leaking fill covers the picture");
        Key(surface, Qt::Key_Z, Qt::ControlModifier);
        Settle();

        select(QRect(200 + run * 10, 200, 3600, 2600));
        bubble.stalls.push_back(measure([&] { editor.speechbubbleitemClick(run % 2); }));
        ok &= Check(editor.Picture().pixel(2000, 1500) == qRgb(255, 255, 255), "the bubble is filled white");

        const QRgb beforeHighlight = editor.Picture().pixel(1234, 987);
        select(QRect(0, 0, 4000, 3000));
        highlight.stalls.push_back(measure([&] { editor.highlightitemClick(); }));
        ok &= Check(editor.Picture().pixel(1234, 987) != beforeHighlight, "the picture is highlighted");

        const QImage beforeText = editor.Picture();
        select(QRect(50, 50 + run, 3900, 2900));
        text.stalls.push_back(measure([&] { editor.textitemClick(); }));
        ok &= Check(editor.Picture() != beforeText, "the text is drawn");

        QFile::remove(seen);
        const QImage beforeSmooth = editor.Picture();
        view->ClearSelection();
        view->FlushBackups();
        Settle();
        dog.start();
        editor.EdgePreservingSmooth();
        smoothIn.stalls.push_back(dog.stop());
        dog.start();
        QElapsedTimer t;
        t.start();
        while (!editor.FilterServerName().isEmpty() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Settle();
        smoothOut.stalls.push_back(dog.stop());
        ok &= Check(QImage(seen).size() == QSize(4000, 3000), "the program got the whole picture");
        ok &= Check(editor.Picture() == beforeSmooth && view->CanUndo(), "the program's result is taken");
    }
    view->FlushBackups();

    for (int run = 0; run < runs; ++run) {
        writePhoto();
        view->FlushBackups();
        Settle();
        openPhoto.stalls.push_back(measure([&] { editor.LoadFile(photoFile); }));
        ok &= Check(view->Metadata().hasCameraData() && !view->Metadata().icc.isEmpty(),
                    "the photo's EXIF and profile are read");
        view->SetModified(true);
        savePhoto.stalls.push_back(measure([&] { view->SaveImage(photoFile, false); }));
        auto saved = Exiv2::ImageFactory::open(QFile::encodeName(photoFile).toStdString());
        saved->readMetadata();
        ok &=
            Check(saved->exifData().findKey(Exiv2::ExifKey("Exif.Image.Model")) != saved->exifData().end() &&
                      saved->iccProfileDefined(),
                  "the saved photo keeps its EXIF and profile");
        const QImage shown = view->Bitmap();
        encodeHere.stalls.push_back(measure([&] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(90);
            writer.write(shown);
        }));
    }

    std::printf("picture 4000x3000, editor 1600x1000 fitted, %d runs; load average (1, 5, 15 min) before %s, "
                "after %s; %d threads\n",
                runs, qPrintable(loadBefore), qPrintable(LoadAverage()), QThread::idealThreadCount());
    std::printf("%-44s %12s %12s %8s\n", "action", "median ms", "max ms", "goal ms");
    for (const Row *r : {&pen, &penUp, &undo, &leak, &bubble, &highlight, &text, &smoothIn, &smoothOut,
                         &openPhoto, &savePhoto, &encodeHere})
        std::printf("%-44s %12.1f %12.1f %8.0f\n", r->name, Median(r->stalls),
                    *std::max_element(r->stalls.begin(), r->stalls.end()), r->goal);
    return ok ? 0 : 1;
}
