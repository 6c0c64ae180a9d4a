// The six filter dialogs of the editor: the picture (or the selection) goes to the filter
// preview dialog, whose settings drive a filter run on a worker thread; the picture work itself
// (proofs, OK's undo step, Cancel's restore) is the filter command's (commands/FilterCommand).
#include "imaging/editor/TEditImageForm.h"

#include "base/BackgroundWork.h"
#include "base/TBMDSpinEdit.h"
#include "base/THourglass.h"
#include "base/WindowPosition.h"
#include "imaging/editor/TFilterForm.h"
#include "imaging/editor/commands/FilterCommand.h"
#include "imaging/pixels/EditorFilters.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>

// One filter runs at a time; a request that arrives meanwhile waits for it and only the newest
// waiting request runs next. A result whose settings were superseded is dropped.
struct TEditImageForm::FilterRuns : QObject {
    explicit FilterRuns(QObject *parent) : QObject(parent), watcher(this) {}
    ~FilterRuns() override
    {
        if (busy)
            THourglass::instance().Off();
    }

    QFutureWatcher<std::shared_ptr<TFilterOutput>> watcher;
    quint64 requested = 0; // the newest request
    quint64 running = 0;   // the request on the worker, 0 for none
    bool pending = false;  // a newer request waits for the running one
    quint64 delivered = 0; // the request whose result was last handed over
    bool deliveredOk = false;
    std::exception_ptr failure;            // why the newest delivered run gave nothing, if it threw
    std::shared_ptr<TFilterOutput> last;   // the output last handed over
    bool busy = false;                     // the hourglass is up for the runs
    std::optional<TFilterCommand> command; // the picture work, while a dialog is open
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
    const TFilterDialogSetup *setup = FilterDialogSetupFor(TFilterKind(kind));
    if (!setup || image->IsEmptyImage() || filterDialog)
        return false;
    if (!m_filterRuns)
        m_filterRuns = new FilterRuns(this);
    FilterRuns &runs = *m_filterRuns;
    TFilterCommand &command =
        runs.command.emplace(*image, image->SelectionActive() ? selectionArea() : QRect());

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
    dialog.SetSourceImage(&command.Picture(), command.Selection());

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
        if (current && !dialog.FilteredImage().isNull())
            written = command.Apply(*runs.last).changed;
    }
    // Cancel, or a filter that gave nothing for the final settings: the picture the dialog
    // started from, over the whole image (undoing any auto-proof).
    if (!written)
        command.Restore();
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
    runs.command.reset();
    filterDialog = nullptr;
    filterKind = -1;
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
    // The worker gets copies of the source and the settings.
    const TFilterSettings settings{TFilterKind(filterKind), double(filterDialog->setting1se->Value()),
                                   double(filterDialog->setting2se->Value())};
    const auto work = runs.command->Work(settings, filterDialog->SourceImage(), FilterFunction);
    const quint64 generation = runs.running;
    runs.watcher.disconnect(this);
    const std::function<void()> fault = FaultInWork;
    connect(&runs.watcher, &QFutureWatcher<std::shared_ptr<TFilterOutput>>::finished, this,
            [this, generation] {
                FilterRuns &r = *m_filterRuns;
                std::shared_ptr<TFilterOutput> result;
                try {
                    result = r.watcher.result();
                } catch (...) {
                    result = std::make_shared<TFilterOutput>();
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
    runs.watcher.setFuture(QtConcurrent::run([fault, work] {
        try {
            if (fault)
                fault();
        } catch (...) {
            auto failed = std::make_shared<TFilterOutput>();
            failed->failure = std::current_exception();
            return failed;
        }
        return work();
    }));
}

void TEditImageForm::filterRunDone(quint64 generation, const std::shared_ptr<TFilterOutput> &result)
{
    FilterRuns &runs = *m_filterRuns;
    if (!filterDialog || !runs.command || generation != runs.requested)
        return; // settings moved on, or the dialog is gone
    runs.delivered = generation;
    runs.deliveredOk = result && result->HasResult();
    runs.failure = result ? result->failure : nullptr;
    if (!runs.deliveredOk) {
        // No preview for settings the filter cannot take: the filtered view shows the picture
        // unfiltered and an auto-proof in the editor goes back to the original.
        runs.last.reset();
        filterDialog->image2->AdoptReducedPictures(runs.command->PictureLevels());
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

void TEditImageForm::showFilterProof(const TFilterOutput &result)
{
    m_filterRuns->command->ShowProof(result);
    repaintView();
}

void TEditImageForm::RestoreFilterBackup(QObject *)
{
    if (!m_filterRuns || !m_filterRuns->command)
        return;
    m_filterRuns->command->Restore();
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
