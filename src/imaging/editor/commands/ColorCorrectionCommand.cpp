/*
 * Computes colour corrections from a kept copy of the view's picture and puts the results into the
 * view. Every result starts from that copy, so successive settings do not build on each other.
 * m_shown records which settings the view displays: Show uses it to skip repeated work, Apply to
 * report a change, and Revert clears it.
 */
#include "imaging/editor/commands/ColorCorrectionCommand.h"

#include "imaging/pixels/PixelMath.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <utility>

TColorCorrectionCommand::TColorCorrectionCommand(TMyImageScrollBox &view, const std::optional<QRect> &area)
    : m_view(view), m_original(std::as_const(view).Bitmap()), m_area(area)
{
    if (!m_original.isNull() && m_original.width() > 0)
        m_orig32 = To32Bit(m_original);
}

std::function<QImage()> TColorCorrectionCommand::Work(const TColorCorrectionValues &values) const
{
    // Captures by value, so the job does not depend on this object's lifetime. The QImage copies
    // share pixels until one is written, which keeps m_original intact.
    return [orig = m_orig32, original = m_original, values, area = m_area] {
        QImage merged = original;
        ApplyToSource(merged, DoAllChanges(orig, values), area);
        return merged;
    };
}

void TColorCorrectionCommand::ShowResult(const TColorCorrectionValues &values, QImage result)
{
    m_view.ReplaceBitmap(std::move(result));
    m_shown = values;
}

TPictureChangeResult TColorCorrectionCommand::Show(const TColorCorrectionValues &values,
                                                   const TWorkRunner &runWork)
{
    TPictureChangeResult result;
    if (m_orig32.isNull())
        return result;
    if (Shows(values))
        return result;
    QImage corrected;
    const std::function<QImage()> work = Work(values);
    try {
        // runWork must finish the job before it returns, as corrected is read right after.
        runWork([&] { corrected = work(); });
    } catch (...) {
        Revert();
        result.failure = std::current_exception();
        return result;
    }
    ShowResult(values, std::move(corrected));
    result.changed = true;
    return result;
}

TPictureChangeResult TColorCorrectionCommand::Apply(const std::optional<TColorCorrectionValues> &values,
                                                    const TWorkRunner &runWork)
{
    TPictureChangeResult result;
    if (values) {
        result = Show(*values, runWork);
        if (result.failure)
            return result;
        // Show reports no change when the result was already in the view, so m_shown decides
        // instead.
        result.changed = m_shown.has_value();
    } else {
        Revert();
    }
    // Reached only without a failure, so a failed run adds no undo step.
    m_view.backupimage(&m_original);
    m_view.SetModified(true);
    return result;
}

void TColorCorrectionCommand::Revert()
{
    // Equal cache keys mean the view still holds the original pixels, and replacing them is
    // needless.
    if (std::as_const(m_view).Bitmap().cacheKey() != m_original.cacheKey())
        m_view.ReplaceBitmap(m_original);
    m_shown.reset();
}
