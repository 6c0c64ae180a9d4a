// The commands that change the picture at once (their rules: commands/PictureTransform), the
// colour corrections dialog (its picture work: commands/ColorCorrectionCommand), the built-in
// help and the edge-preserving smooth done by an external program.
#include "imaging/editor/TEditImageForm.h"

#include "base/BackgroundWork.h"
#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/THourglass.h"
#include "base/WindowPlacement.h"
#include "base/WindowPosition.h"
#include "base/WorkFailure.h"
#include "imaging/editor/Tcolorcorrectionsform.h"
#include "imaging/editor/commands/ColorCorrectionCommand.h"
#include "imaging/editor/commands/PictureChange.h"
#include "imaging/editor/commands/PictureTransform.h"
#include "imaging/pixels/ExternalFilterRun.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/view/ImageViewStretch.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>

#include <utility>

namespace
{
// EdgePreservingSmooth and smoothingDone both build their paths from these names, so the writing
// and the reading side agree on the files.
const QString kSmoothInput = QStringLiteral("inputfile_____pb.png");
const QString kSmoothOutput = QStringLiteral("outputfile_____pb.png");
const QString kSmoothFailed = QStringLiteral("Error processing smooth filter");

using Area = std::optional<QRect>;
} // namespace

// Looks for a picture transform first and falls back to the switch for commands that need a
// dialog, a program or a viewer. The return value equals handled; false tells the caller that the
// command was not taken, which is also the answer to Help when no HelpViewer is set.
bool TEditImageForm::RunTransformCommand(EditorCommand command, bool onSelection, bool &handled)
{
    Q_UNUSED(onSelection); // each command acts on the selection whenever one is active
    handled = true;
    if (const auto transform = PictureTransformFor(command)) {
        if (command == EditorCommand::AutoEnhance || command == EditorCommand::AutoEnhanceMore)
            ProcessPaintAndTimerEvents();
        runTransform(*transform);
        return true;
    }
    switch (command) {
    case EditorCommand::ColorCorrections:
        ColorCorrectionsDialog();
        return true;
    case EditorCommand::EdgePreservingSmooth:
        EdgePreservingSmooth();
        return true;
    case EditorCommand::Help:
        if (!HelpViewer)
            break;
        ShowEditorHelp();
        return true;
    default:
        break;
    }
    handled = false;
    return false;
}

void TEditImageForm::runTransform(const TPictureTransform &transform)
{
    if (image->IsEmptyImage())
        return;
    // Optional so that the hourglass is shown only for transforms that ask for it, and can be
    // taken down before a failure message opens.
    std::optional<HourglassScope> busy;
    if (transform.hourglass)
        busy.emplace();
    // An empty area stands for the whole picture. A wholePicture transform gets it even with a
    // selection active.
    const Area area =
        !transform.wholePicture && image->SelectionActive() ? Area(selectionArea()) : std::nullopt;
    const TPictureTransformResult result = ApplyPictureTransform(*image, transform, area, workRunner());
    if (result.failure) {
        busy.reset();
        ClearSelectionInfo();
        reportWorkFailure(result.failure, transform.what);
        return;
    }
    if (transform.wholePicture)
        image->FitImageToPaintbox();
    ClearSelectionInfo();
    ShowImageSize();
}

// The returned function holds this form's pointer, so it must not be kept beyond the form's life.
std::function<void(const std::function<void()> &)> TEditImageForm::workRunner()
{
    return [this](const std::function<void()> &work) { runOffThread(work); };
}

void TEditImageForm::runOffThread(const std::function<void()> &work)
{
    // Copied before the job starts, so the worker does not read the member. If set, it runs ahead
    // of the work inside the same job, and an exception from it takes the same path as one from
    // the work itself.
    const std::function<void()> fault = FaultInWork;
    RunOffUiThread([&] {
        if (fault)
            fault();
        work();
    });
}

void TEditImageForm::reportWorkFailure(const std::exception_ptr &failure, const QString &what)
{
    repaintView();
    m_prompter.ShowPlainMessage(WorkFailureMessage(failure, what));
}

// False means either that the change failed, which the user has then been told, or that it left
// the picture as it was. Callers should not show a second message. The same holds for
// changePicture.
bool TEditImageForm::changePictureOffUiThread(const QString &what,
                                              const std::function<bool(QImage &)> &change)
{
    const TPictureChangeResult result = ChangePictureAside(*image, workRunner(), change);
    if (result.failure) {
        reportWorkFailure(result.failure, what);
        return false;
    }
    return result.changed;
}

bool TEditImageForm::changePicture(const QRect &touched, const QString &what,
                                   const std::function<bool(QImage &)> &change)
{
    const TPictureChangeResult result = ChangePicture(*image, touched, workRunner(), change);
    if (result.failure) {
        reportWorkFailure(result.failure, what);
        return false;
    }
    return result.changed;
}

// Needs a matching increment of m_commandDepth for each call. With nested commands, going from 2
// to 1 does nothing; going from 1 to 0 queues a waiting smoothing report. As smoothingDone tests
// the depth again, a command begun in the meantime makes it wait once more.
void TEditImageForm::commandEnded()
{
    // Later, from the event loop: the command's caller finishes its own steps first.
    if (--m_commandDepth == 0 && m_smoothingWaits)
        QMetaObject::invokeMethod(this, &TEditImageForm::smoothingDone, Qt::QueuedConnection);
}

// ---- Colour corrections ----

void TEditImageForm::ColorCorrectionsDialog()
{
    if (image->IsEmptyImage())
        return;
    Tcolorcorrectionsform dialog(this);
    const QRect me = frameGeometry();
    // Overlaps the editor's right edge by 50 pixels: an editor at left 100 and 900 wide puts the
    // dialog at 950.
    dialog.move(me.left() + me.width() - 50, me.top());
    KeepOnScreen(&dialog, false);
    Area area;
    if (image->SelectionActive()) {
        area = selectionArea();
        dialog.SetSelectionRect(*area);
    } else {
        dialog.ClearSelectionRect();
        ClearStatusInfo();
        repaintView();
    }
    // Gets the same area as the dialog, and must live through ExecModal because the dialog holds a
    // pointer to it.
    TColorCorrectionCommand command(*image, area);
    dialog.SetCommand(&command);
    dialog.SetPaintbox(image);
    dialog.FaultInWork = FaultInWork;
    dialog.brighttrack->setValue(0);
    dialog.conttrack->setValue(0);
    const QString what = QStringLiteral("apply the color corrections");
    if (ExecModal(dialog) != QDialog::Accepted) {
        // The preview is taken back before the repaint. A dialog can also end this way because its
        // work failed, so Failure() separates that from a plain cancel, which stays silent.
        command.Revert();
        repaintView();
        if (dialog.Failure())
            reportWorkFailure(dialog.Failure(), what);
        return;
    }
    // The dialog has shown the result for its final settings already.
    const auto values = dialog.SettingsMoved() ? std::optional(dialog.Values()) : std::nullopt;
    // values is empty when no setting was moved; Apply is called in that case too.
    const TPictureChangeResult result = command.Apply(values, workRunner());
    if (result.failure) {
        reportWorkFailure(result.failure, what);
        return;
    }
    ClearSelectionInfo();
}

// ---- Help ----

void TEditImageForm::ShowEditorHelp()
{
    // HelpViewer is called below without a test, so the caller must have checked that it is set,
    // as RunTransformCommand does.
    THelpRequest request;
    request.fileName = JoinPath(HelpFolder(), QStringLiteral("ImageEditorHelp.html"));
    request.title = QStringLiteral("Image Editor Help");
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QSize size(800, 900);
    const int top = CentredOnScreen(QRect(QPoint(0, 0), size), area).top();
    // Beside the editor, unless that would carry it past the right edge of the screen.
    const QRect me = frameGeometry();
    int left = me.left() + me.width() - 20;
    // On a 1920 wide screen, an editor at left 300 and 1000 wide gives left 1280; 1280 + 800
    // passes 1920, so the window moves back to 1120.
    if (left + size.width() > area.left() + area.width())
        left = area.left() + area.width() - size.width();
    request.geometry = QRect(QPoint(left, top), size);
    HelpViewer(request);
}

// ---- Edge-preserving smooth ----

QString TEditImageForm::DefaultFilterProgram()
{
    return JoinPath(ProgramFolder(), QStringLiteral("nembrel-smooth-filter"));
}

QString TEditImageForm::FilterServerName() const
{
    return m_smoothRun && m_smoothRun->Running() ? m_smoothRun->ServerName() : QString();
}

void TEditImageForm::EdgePreservingSmooth()
{
    if (!FSmoothing || image->IsEmptyImage())
        return;
    const QString program = FilterProgram.isEmpty() ? DefaultFilterProgram() : FilterProgram;
    if (!QFileInfo(program).isFile()) {
        m_prompter.ShowInfoMessage(QStringLiteral("Filtering program not found"), program);
        return;
    }
    // A new run replaces one that has not reported yet, or whose report waits for a command.
    delete m_smoothRun;
    // Cleared at once, since the returns below would otherwise leave a pointer to the deleted run.
    m_smoothRun = nullptr;
    m_smoothingWaits = false;
    // The two files live in a folder of our own that nobody else can write into.
    auto folder = std::make_shared<QTemporaryDir>(GetTempFolder() + QStringLiteral("nembrel-smooth-XXXXXX"));
    // Until the run has started, the local pointer is the sole holder of this folder, so an early
    // return also removes the directory from disk.
    if (!folder->isValid()) {
        m_prompter.ShowInfoMessage(kSmoothFailed, folder->errorString());
        return;
    }
    const QString input = folder->filePath(kSmoothInput);
    const Area area = image->SelectionActive() ? Area(selectionArea()) : std::nullopt;
    {
        // Encoding a camera picture takes a second or more: it runs off the window's thread.
        HourglassScope hourglass;
        // An implicitly shared copy: it costs no pixel copying, and the worker keeps reading the
        // same pixels whatever happens to the view's picture.
        const QImage shown = std::as_const(*image).Bitmap();
        bool written = false;
        try {
            RunOffUiThread([&] {
                const QImage picture = area ? shown.copy(*area) : shown;
                QSaveFile file(input);
                QImageWriter writer(&file, "png");
                // commit is reached only after a complete write; without it QSaveFile leaves no
                // input file behind.
                written = file.open(QIODevice::WriteOnly) && writer.write(picture) && file.commit();
            });
        } catch (...) {
            written = false;
        }
        if (!written) {
            m_prompter.ShowInfoMessage(kSmoothFailed, input);
            return;
        }
    }
    auto *run = new TExternalFilterRun(m_platform, this);
    if (!run->Start(program, input, folder->filePath(kSmoothOutput))) {
        delete run;
        m_prompter.ShowInfoMessage(kSmoothFailed, program);
        return;
    }
    // The members are filled in before Done is connected, because smoothingDone depends on them.
    // The area is stored since the selection may have changed by the time the result arrives.
    m_smoothRun = run;
    m_smoothFolder = std::move(folder);
    m_smoothArea = area;
    connect(run, &TExternalFilterRun::Done, this, &TEditImageForm::smoothingDone);
}

// Reached from the run's Done signal and from commandEnded's queued call. It collects the output
// file, builds the new picture aside and swaps it in at the end, so a failure on the way leaves
// the shown picture untouched.
void TEditImageForm::smoothingDone()
{
    if (m_smoothRun && m_smoothRun->Running())
        return; // a report for a run that has been replaced
    if (m_commandDepth > 0) {
        // A command's wait let the report in; its picture and undo step come after the command's.
        m_smoothingWaits = true;
        return;
    }
    m_smoothingWaits = false;
    // Moving the folder out makes a repeated call stop at the test below. The local pointer keeps
    // the files until this function returns, after which the directory is removed.
    const std::shared_ptr<QTemporaryDir> folder = std::move(m_smoothFolder);
    if (m_smoothRun) {
        // deleteLater, because this may be running inside a signal sent by that very object.
        m_smoothRun->deleteLater();
        m_smoothRun = nullptr;
    }
    if (!FSmoothing || !folder || image->IsEmptyImage())
        return;
    const QString output = folder->filePath(kSmoothOutput);
    const Area area = m_smoothArea;
    // Reading the result and putting it in place run off the window's thread.
    QImage picture = std::as_const(*image).Bitmap();
    ReducedPictureCache levels;
    bool read = false;
    {
        HourglassScope hourglass;
        try {
            RunOffUiThread([&] {
                QImage result;
                // A missing or unreadable file leaves result null, which ends as read == false.
                if (QFileInfo::exists(output)) {
                    QImageReader reader(output, "png");
                    reader.read(&result);
                }
                read = !result.isNull() && result.width() > 0;
                if (!read)
                    return;
                if (area) {
                    // The result's top-left part, as large as the selection the program was given.
                    const QRect r = ClipSelection(picture, *area);
                    // An r of 150 x 100 at (100, 50) receives the result's pixels from (0, 0) to
                    // (149, 99). Painting detaches picture from the copy the view shares.
                    if (!r.isEmpty()) {
                        QPainter p(&picture);
                        // Source mode replaces the pixels, alpha included, where the default mode
                        // would blend them over the old ones.
                        p.setCompositionMode(QPainter::CompositionMode_Source);
                        p.drawImage(r.topLeft(), result, QRect(QPoint(0, 0), r.size()));
                    }
                } else {
                    // The decoded PNG may have another pixel format, so it is converted to 24 or
                    // 32 bits to match the picture it replaces.
                    picture = result.convertToFormat(Is24Bit(picture) ? QImage::Format_BGR888
                                                                      : QImage::Format_ARGB32);
                }
                // Has to come last in the job, since the levels are made from the finished pixels.
                levels.Prepare(picture);
            });
        } catch (...) {
            read = false; // not enough memory for the result: the picture stays as it is
        }
    }
    if (!read) {
        m_prompter.ShowInfoMessage(kSmoothFailed);
        ClearSelectionInfo();
        return;
    }
    // The undo step must be taken before the replacement, or it would hold the new picture. The
    // reduced pictures are adopted after it because they belong to the new one.
    image->backupimage();
    image->ReplaceBitmap(std::move(picture));
    image->AdoptReducedPictures(levels);
    image->SetModified(true);
    ClearSelectionInfo();
    ShowImageSize();
}
