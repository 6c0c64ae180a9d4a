// The six filter dialogs of the editor: the picture (or the selection) goes to the filter
// preview dialog, whose settings drive a filter run on a worker thread; the picture work itself
// (proofs, OK's undo step, Cancel's restore) is the filter command's (commands/FilterCommand).
#include "imaging/editor/TEditImageForm.h"

#include "base/TBMDSpinEdit.h"
#include "base/THourglass.h"
#include "base/WindowPosition.h"
#include "imaging/editor/TFilterForm.h"
#include "imaging/editor/commands/FilterCommand.h"
#include "imaging/editor/commands/FilterRuns.h"
#include "imaging/pixels/EditorFilters.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QLabel>

#include <memory>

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
    if (!m_filterRuns) {
        m_filterRuns = new TFilterRuns(this);
        m_filterRuns->OnBusy = [](bool busy) {
            if (busy)
                THourglass::instance().On();
            else
                THourglass::instance().Off();
        };
        m_filterRuns->MakeWork = [this]() -> TFilterRuns::Work {
            if (!filterDialog || !m_filterCommand)
                return {};
            // The worker gets copies of the source and the settings.
            const TFilterSettings settings{TFilterKind(filterKind), double(filterDialog->setting1se->Value()),
                                           double(filterDialog->setting2se->Value())};
            return [fault = FaultInWork,
                    work = m_filterCommand->Work(settings, filterDialog->SourceImage(), FilterFunction)] {
                if (fault)
                    fault();
                return work();
            };
        };
        connect(m_filterRuns, &TFilterRuns::delivered, this, &TEditImageForm::filterRunDone);
    }
    TFilterRuns &runs = *m_filterRuns;
    TFilterCommand command(*image, image->SelectionActive() ? selectionArea() : QRect());
    m_filterCommand = &command;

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
        runs.WaitUntilIdle();
        FSavAutoproof = dialog.AutoProof();
        const std::shared_ptr<TFilterOutput> current = runs.Current();
        if (current && !dialog.FilteredImage().isNull())
            written = command.Apply(*current).changed;
    }
    // Cancel, or a filter that gave nothing for the final settings: the picture the dialog
    // started from, over the whole image (undoing any auto-proof).
    if (!written)
        command.Restore();
    repaintView();
    if (accepted && !written) {
        if (runs.Failure())
            reportWorkFailure(runs.Failure(), QStringLiteral("apply the filter"));
        else
            m_prompter.ShowPlainMessage(QStringLiteral("The filter could not be applied with these settings. "
                                                       "The picture was not changed."));
    }
    runs.Drop();
    m_filterCommand = nullptr;
    filterDialog = nullptr;
    filterKind = -1;
    return written;
}

void TEditImageForm::FilterCallback(QObject *)
{
    if (filterDialog && m_filterRuns)
        m_filterRuns->Request();
}

void TEditImageForm::filterRunDone(const std::shared_ptr<TFilterOutput> &result)
{
    if (!filterDialog || !m_filterCommand)
        return; // the dialog is gone
    if (!result->HasResult()) {
        // No preview for settings the filter cannot take: the filtered view shows the picture
        // unfiltered and an auto-proof in the editor goes back to the original.
        filterDialog->image2->AdoptReducedPictures(m_filterCommand->PictureLevels());
        filterDialog->SetFilteredImage(&filterDialog->SourceImage());
        if (filterDialog->AutoProof())
            RestoreFilterBackup();
        return;
    }
    filterDialog->image2->AdoptReducedPictures(result->filteredLevels);
    filterDialog->SetFilteredImage(&result->filtered);
    if (filterDialog->AutoProof())
        showFilterProof(*result);
}

void TEditImageForm::showFilterProof(const TFilterOutput &result)
{
    m_filterCommand->ShowProof(result);
    repaintView();
}

void TEditImageForm::RestoreFilterBackup(QObject *)
{
    if (!m_filterCommand)
        return;
    m_filterCommand->Restore();
    repaintView();
}
