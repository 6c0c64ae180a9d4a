#pragma once

#include "imaging/editor/commands/PictureChange.h"
#include "imaging/pixels/ColorCorrections.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <optional>

class TMyImageScrollBox;

// The colour corrections on the view's picture, or on a selection of it: their results are
// shown in the view while the settings are chosen, then applied with one undo step, or given
// up with the picture put back as it was.
class TColorCorrectionCommand
{
public:
    // Keeps the view's picture as it is now; area: the half-open selection the corrections are
    // written into, none for the whole picture.
    TColorCorrectionCommand(TMyImageScrollBox &view, const std::optional<QRect> &area);

    // The picture the command started from, in its own layout.
    const QImage &Original() const { return m_original; }
    const std::optional<QRect> &Area() const { return m_area; }

    // The corrections for a worker: Original() with values applied inside Area(), in the
    // picture's own layout. It holds copies only.
    std::function<QImage()> Work(const TColorCorrectionValues &values) const;

    // Whether the view shows the result for values.
    bool Shows(const TColorCorrectionValues &values) const { return m_shown && *m_shown == values; }
    // A result of Work for values in the view, without an undo step (the host repaints).
    void ShowResult(const TColorCorrectionValues &values, QImage result);
    // The result for values in the view, worked out through runWork unless it is shown
    // already; without an undo step. A failure puts Original() back.
    TPictureChangeResult Show(const TColorCorrectionValues &values, const TWorkRunner &runWork);
    // The result for values in the view (as Show) with one undo step back to Original(), the
    // view marked modified. None: no setting was moved, the picture stays as it was and the
    // undo step is taken all the same (changed is then false). A failure leaves the picture
    // and the undo history as they were.
    TPictureChangeResult Apply(const std::optional<TColorCorrectionValues> &values,
                               const TWorkRunner &runWork);
    // Original() back in the view, without an undo step (the host repaints).
    void Revert();

private:
    TMyImageScrollBox &m_view;
    QImage m_original;
    QImage m_orig32; // the working 32-bit copy the rules read
    std::optional<QRect> m_area;
    std::optional<TColorCorrectionValues> m_shown; // none: the view shows Original()
};
