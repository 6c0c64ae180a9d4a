#pragma once

#include "imaging/editor/EditorCommand.h"
#include "imaging/editor/commands/PictureChange.h"
#include "imaging/pixels/EditorFilters.h"
#include "imaging/view/ImageViewStretch.h"

#include <QImage>
#include <QRect>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class TMyImageScrollBox;

// The filter a command opens its filter dialog with; none for a command that is no filter.
std::optional<TFilterKind> FilterKindFor(EditorCommand command);

// What the filter dialog asks for a filter: its title, the one or two settings with their
// ranges and starting values, and the help text.
struct TFilterDialogSetup {
    TFilterKind kind;
    const char *title;
    const char *label1;
    int min1, max1, start1;
    const char *label2; // null: the second setting is hidden
    int min2, max2, start2;
    const char *help;
};

// The setup of a filter's dialog; null for a kind without one.
const TFilterDialogSetup *FilterDialogSetupFor(TFilterKind kind);

// The filter a run applies (a TFilterKind with the two settings); the editor's own filters
// unless one is given. A null picture means the filter failed.
using TFilterFunction =
    std::function<QImage(int kind, const QImage &source, double setting1, double setting2)>;

struct TFilterSettings {
    TFilterKind kind = TFilterKind::Degrain;
    double setting1 = 0;
    double setting2 = 0;
};

// What one filter run hands back: the filtered part, the whole picture with it in place, and
// the reduced copies the views paint them from, all made on the worker so that showing them
// does not hold up the window.
struct TFilterOutput {
    QImage filtered;
    QImage composed;
    ReducedPictureCache filteredLevels;
    ReducedPictureCache composedLevels;
    std::exception_ptr failure; // the filter threw; nothing else is set

    bool HasResult() const { return !filtered.isNull(); }
};

// One run of a filter on the worker, over values only: source (the selection's part of picture,
// or all of it) filtered, then put into picture at selection (empty: over all of it). Never
// throws; a failure comes back in the output.
std::shared_ptr<TFilterOutput> RunFilter(const TFilterFunction &filter, const TFilterSettings &settings,
                                         const QImage &source, const QImage &picture, const QRect &selection);

// A filter on the view's picture, or on its selection: tried out as proofs in the view while
// its settings are chosen, then applied with one undo step, or given up with the picture put
// back as it was.
class TFilterCommand
{
public:
    // Keeps the view's picture and its reduced copies as they are now; area: the selection
    // the filter is limited to (clipped to the picture), empty for the whole picture.
    TFilterCommand(TMyImageScrollBox &view, const QRect &area);

    // The picture the command started from, and its part the filter works on (empty: all).
    const QImage &Picture() const { return m_picture; }
    const QRect &Selection() const { return m_selection; }
    const ReducedPictureCache &PictureLevels() const { return m_pictureLevels; }
    // What the filter is given: the selection's part of the picture, or all of it.
    QImage Source() const;

    // A run for a worker: it holds copies only and never throws.
    std::function<std::shared_ptr<TFilterOutput>()>
    Work(const TFilterSettings &settings, const QImage &source, const TFilterFunction &filter = {}) const;

    // A run's result in the view, without an undo step.
    void ShowProof(const TFilterOutput &output);
    // The picture the command started from back in the view, with its reduced copies.
    void Restore();
    // The run's result in the view with one undo step back to Picture(), marked modified. An
    // output without a result puts the picture back and changes nothing (its failure, if any,
    // is passed on).
    TPictureChangeResult Apply(const TFilterOutput &output);
    // Runs the filter on Source() through runWork and applies the output.
    TPictureChangeResult Apply(const TFilterSettings &settings, const TWorkRunner &runWork,
                               const TFilterFunction &filter = {});

private:
    TMyImageScrollBox &m_view;
    QImage m_picture;
    ReducedPictureCache m_pictureLevels;
    QRect m_selection;
};
