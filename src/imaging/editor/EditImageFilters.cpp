// The six filter dialogs of the editor: the picture (or the selection) goes to the filter
// preview dialog, whose settings drive a filter run on a worker thread; OK writes the result
// back with one undo step, Cancel restores the picture the dialog started from.
#include "imaging/editor/TEditImageForm.h"

#include "base/BackgroundWork.h"
#include "base/TBMDSpinEdit.h"
#include "base/THourglass.h"
#include "base/WindowPosition.h"
#include "imaging/editor/TFilterForm.h"
#include "imaging/editor/commands/FilterCommand.h"
#include "imaging/pixels/EditorFilters.h"
#include "imaging/pixels/PixelMath.h"
#include "imaging/view/ImageViewStretch.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <exception>
#include <memory>

// What one filter run hands back: the filtered picture, the editor's picture with it in place,
// and the reduced copies both views paint from, all made on the worker thread so that showing
// them does not hold up the window.
struct FilterOutput {
    QImage filtered;
    QImage composed;
    ReducedPictureCache filteredLevels;
    ReducedPictureCache composedLevels;
    std::exception_ptr failure; // the filter threw; nothing else is set
};

namespace
{

struct FilterDialogSetup {
    TFilterKind kind;
    const char *title;
    const char *label1;
    int min1, max1, start1;
    const char *label2; // null: the second setting is hidden
    int min2, max2, start2;
    const char *help;
};

const FilterDialogSetup kFilterDialogs[] = {
    {TFilterKind::Degrain, "Degrain", "Box size", 0, 100, 7, nullptr, 0, 0, 0,
     "The Degrain filter is used to remove noise from an image."},
    {TFilterKind::Median, "Median", "X distance", 2, 20, 3, "Y distance", 2, 20, 3,
     "The Meidan filter is used to remove noise from an image."},
    {TFilterKind::Sharpen, "Sharpen", "Radius", 4, 50, 10, nullptr, 0, 0, 0,
     "The Sharpen filter is used to sharpen edges."},
    {TFilterKind::Pixelate, "Pixelate", "Box size", 3, 150, 18, nullptr, 0, 0, 0,
     "The Pixelate filter adds noise to the image. It can be used to hide identities"},
    {TFilterKind::GaussianBlur, "Gaussian blur", "Radius", 1, 50, 6, nullptr, 0, 0, 0,
     "The Gaussian blur filter adds noise to the image. It can be used to hide identities."},
    {TFilterKind::Posterize, "Posterize", "Amount", 3, 200, 50, nullptr, 0, 0, 0,
     "The posterize filter is used to simplify and contrast an image. \r\n\r\nIt can help to turn an "
     "image to grayscale before applying this filter."},
};

using FilterFunctionType = std::function<QImage(int, const QImage &, double, double)>;

std::shared_ptr<FilterOutput> RunFilter(const FilterFunctionType &filter, TFilterKind kind,
                                        const QImage &source, double s1, double s2, const QImage &picture,
                                        const QRect &selection)
{
    auto out = std::make_shared<FilterOutput>();
    out->filtered = filter ? filter(int(kind), source, s1, s2) : ApplyEditorFilter(kind, source, s1, s2);
    if (!out->filtered.isNull() && out->filtered.size() != source.size())
        out->filtered = QImage(); // not a picture the views can take
    if (out->filtered.isNull())
        return out;
    out->filteredLevels.Prepare(out->filtered);
    if (selection.isEmpty()) {
        out->composed = out->filtered;
        out->composedLevels = out->filteredLevels;
        return out;
    }
    QImage part = out->filtered.convertToFormat(picture.format());
    if (part.size() != selection.size())
        part = part.scaled(selection.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out->composed = picture.copy();
    const int bpp = picture.depth() / 8;
    for (int y = 0; y < selection.height(); ++y)
        std::memcpy(out->composed.scanLine(selection.top() + y) + selection.left() * bpp,
                    part.constScanLine(y), size_t(selection.width()) * bpp);
    out->composedLevels.Prepare(out->composed);
    return out;
}

const FilterDialogSetup *SetupOf(int kind)
{
    for (const FilterDialogSetup &s : kFilterDialogs)
        if (int(s.kind) == kind)
            return &s;
    return nullptr;
}

} // namespace

// One filter runs at a time; a request that arrives meanwhile waits for it and only the newest
// waiting request runs next. A result whose settings were superseded is dropped.
struct TEditImageForm::FilterRuns : QObject {
    explicit FilterRuns(QObject *parent) : QObject(parent), watcher(this) {}
    ~FilterRuns() override
    {
        if (busy)
            THourglass::instance().Off();
    }

    QFutureWatcher<std::shared_ptr<FilterOutput>> watcher;
    quint64 requested = 0; // the newest request
    quint64 running = 0;   // the request on the worker, 0 for none
    bool pending = false;  // a newer request waits for the running one
    quint64 delivered = 0; // the request whose result was last handed over
    bool deliveredOk = false;
    std::exception_ptr failure;         // why the newest delivered run gave nothing, if it threw
    std::shared_ptr<FilterOutput> last; // the output last handed over
    bool busy = false;                  // the hourglass is up for the runs
    QRect selection;                    // the part of the editor's picture the dialog works on; empty: all
    ReducedPictureCache backupLevels;   // the view's reduced copies of the picture the dialog started from
    std::function<void()> onIdle;
};

bool TEditImageForm::RunFilterCommand(EditorCommand command, bool onSelection, bool &handled)
{
    const std::optional<TFilterKind> filter = FilterKindFor(command);
    if (!filter) {
        handled = false;
        return false;
    }
    const int kind = int(*filter);
    Q_UNUSED(onSelection); // the dialog works on whatever selection is active
    handled = true;
    const bool done = RunFilterDialog(kind);
    // The filter dialogs end with the selection cleared.
    ClearSelectionInfo();
    ShowImageSize();
    return done;
}

bool TEditImageForm::RunFilterDialog(int kind)
{
    const FilterDialogSetup *setup = SetupOf(kind);
    if (!setup || image->IsEmptyImage() || filterDialog)
        return false;
    if (!m_filterRuns)
        m_filterRuns = new FilterRuns(this);
    FilterRuns &runs = *m_filterRuns;

    FilterBackup = std::as_const(*image).Bitmap(); // shared until either side is written
    // Previews push these out of the view's cache; restoring the picture brings them back so
    // that a large picture is not averaged again on the window's thread.
    runs.backupLevels = image->ReducedPictures();
    runs.selection =
        image->SelectionActive() ? ClipSelection(std::as_const(*image).Bitmap(), selectionArea()) : QRect();

    TFilterForm dialog(m_prompter, &m_platform, this);
    filterDialog = &dialog;
    filterKind = kind;
    dialog.setTitle(QString::fromLatin1(setup->title));
    dialog.setting1label->setText(QString::fromLatin1(setup->label1));
    dialog.setting1se->SetMinValue(setup->min1);
    dialog.setting1se->SetMaxValue(setup->max1);
    dialog.setting1se->SetValue(setup->start1);
    if (setup->label2) {
        dialog.setting2label->setText(QString::fromLatin1(setup->label2));
        dialog.setting2se->SetMinValue(setup->min2);
        dialog.setting2se->SetMaxValue(setup->max2);
        dialog.setting2se->SetValue(setup->start2);
    }
    dialog.setShowMethodCombo(false);
    dialog.setShowSetting1(true);
    dialog.setShowSetting2(setup->label2 != nullptr);
    dialog.setShowAutoProof(true);
    dialog.setAutoProof(FSavAutoproof);
    dialog.OnAutoProofOff = [this](QObject *sender) { RestoreFilterBackup(sender); };
    dialog.Filterproc = [this](QObject *sender) { FilterCallback(sender); };
    dialog.helponfilter = QString::fromLatin1(setup->help);
    PlaceBeside(&dialog, this);
    dialog.image1->AdoptReducedPictures(image->ReducedPictures()); // the whole picture is shown already
    dialog.SetSourceImage(&FilterBackup, runs.selection);

    const bool accepted = ExecModal(dialog) == QDialog::Accepted;
    bool written = false;
    if (accepted) {
        // OK takes the result of the settings as they are now: a change still settling runs
        // at once, and whatever is running is waited for.
        if (dialog.Timer1->isActive()) {
            dialog.Timer1->stop();
            FilterCallback(&dialog);
        }
        waitForFilterRuns();
        FSavAutoproof = dialog.AutoProof();
        const bool current = runs.delivered == runs.requested && runs.deliveredOk && runs.last;
        if (current && !dialog.FilteredImage().isNull()) {
            image->SetModified(true);
            image->backupimage(&FilterBackup);
            // The filtered image put in place, as FilteredImageToBitmap does, done on the worker.
            image->ReplaceBitmap(runs.last->composed);
            image->AdoptReducedPictures(runs.last->composedLevels);
            written = true;
        }
    }
    // Cancel, or a filter that gave nothing for the final settings: the picture the dialog
    // started from, over the whole image (undoing any auto-proof).
    if (!written)
        RestoreFilterBackup();
    repaintView();
    if (accepted && !written) {
        if (runs.failure)
            reportWorkFailure(runs.failure, QStringLiteral("apply the filter"));
        else
            m_prompter.ShowPlainMessage(QStringLiteral("The filter could not be applied with these settings. "
                                                       "The picture was not changed."));
    }
    runs.failure = nullptr;

    ++runs.requested; // whatever still runs is stale now
    runs.pending = false;
    runs.last.reset();
    runs.backupLevels.Clear();
    filterDialog = nullptr;
    filterKind = -1;
    FilterBackup = QImage();
    return written;
}

void TEditImageForm::FilterCallback(QObject *)
{
    if (!filterDialog || !m_filterRuns)
        return;
    FilterRuns &runs = *m_filterRuns;
    ++runs.requested;
    if (runs.running)
        runs.pending = true;
    else
        startFilterRun();
}

void TEditImageForm::startFilterRun()
{
    FilterRuns &runs = *m_filterRuns;
    runs.pending = false;
    runs.running = runs.requested;
    if (!runs.busy) {
        runs.busy = true;
        THourglass::instance().On();
    }
    // The worker gets its own references: the source is only read, the settings are copies.
    const QImage source = filterDialog->SourceImage();
    const TFilterKind kind = TFilterKind(filterKind);
    const double s1 = filterDialog->setting1se->Value();
    const double s2 = filterDialog->setting2se->Value();
    const quint64 generation = runs.running;
    runs.watcher.disconnect(this);
    const QImage picture = FilterBackup;
    const QRect selection = runs.selection;
    const FilterFunctionType filter = FilterFunction;
    const std::function<void()> fault = FaultInWork;
    connect(&runs.watcher, &QFutureWatcher<std::shared_ptr<FilterOutput>>::finished, this,
            [this, generation] {
                FilterRuns &r = *m_filterRuns;
                std::shared_ptr<FilterOutput> result;
                try {
                    result = r.watcher.result();
                } catch (...) {
                    result = std::make_shared<FilterOutput>();
                    result->failure = std::current_exception();
                }
                r.running = 0;
                filterRunDone(generation, result);
                if (r.pending && filterDialog) {
                    startFilterRun();
                    return;
                }
                r.pending = false;
                if (r.busy) {
                    r.busy = false;
                    THourglass::instance().Off();
                }
                if (r.onIdle)
                    r.onIdle();
            });
    runs.watcher.setFuture(QtConcurrent::run([fault, filter, kind, source, s1, s2, picture, selection] {
        try {
            if (fault)
                fault();
            return RunFilter(filter, kind, source, s1, s2, picture, selection);
        } catch (...) {
            auto failed = std::make_shared<FilterOutput>();
            failed->failure = std::current_exception();
            return failed;
        }
    }));
}

void TEditImageForm::filterRunDone(quint64 generation, const std::shared_ptr<FilterOutput> &result)
{
    FilterRuns &runs = *m_filterRuns;
    if (!filterDialog || generation != runs.requested)
        return; // settings moved on, or the dialog is gone
    runs.delivered = generation;
    runs.deliveredOk = result && !result->filtered.isNull();
    runs.failure = result ? result->failure : nullptr;
    if (!runs.deliveredOk) {
        // No preview for settings the filter cannot take: the filtered view shows the picture
        // unfiltered and an auto-proof in the editor goes back to the original.
        runs.last.reset();
        filterDialog->image2->AdoptReducedPictures(runs.backupLevels);
        filterDialog->SetFilteredImage(&filterDialog->SourceImage());
        if (filterDialog->AutoProof())
            RestoreFilterBackup();
        return;
    }
    runs.last = result;
    filterDialog->image2->AdoptReducedPictures(result->filteredLevels);
    filterDialog->SetFilteredImage(&result->filtered);
    if (filterDialog->AutoProof())
        showFilterProof(*result);
}

void TEditImageForm::showFilterProof(const FilterOutput &result)
{
    // The filtered image stretched into the selection or over the picture, as
    // FilteredImageToBitmap puts it, composed on the worker.
    image->ReplaceBitmap(result.composed);
    image->AdoptReducedPictures(result.composedLevels);
    repaintView();
}

void TEditImageForm::RestoreFilterBackup(QObject *)
{
    if (FilterBackup.isNull())
        return;
    if (std::as_const(*image).Bitmap().cacheKey() != FilterBackup.cacheKey())
        image->ReplaceBitmap(FilterBackup);
    if (m_filterRuns)
        image->AdoptReducedPictures(m_filterRuns->backupLevels);
    repaintView();
}

bool TEditImageForm::waitForFilterRuns()
{
    FilterRuns &runs = *m_filterRuns;
    if (!runs.running && !runs.pending)
        return true;
    // The window keeps painting meanwhile; the user waits under the hourglass.
    const SocketNotificationHold hold;
    QEventLoop loop;
    runs.onIdle = [&loop] { loop.quit(); };
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    runs.onIdle = nullptr;
    return true;
}
