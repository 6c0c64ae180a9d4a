/*
 * Maps editor commands to filters and their dialog settings, and runs a filter on a picture or a
 * selection of it. A run works on values alone and returns a TFilterOutput with the filtered part,
 * the composed picture and the reduced copies of both. The command object keeps the starting
 * picture, shows outputs in the view as proofs, and ends with Apply or Restore. Proofs do not feed
 * later runs, since Work and Source() read the kept picture.
 */
#include "imaging/editor/commands/FilterCommand.h"

#include "imaging/pixels/PixelMath.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <cstring>
#include <utility>

namespace
{
// The numbers are minimum, maximum and start for each setting: Median runs from 2 to 20 and starts
// at 3 on both axes. A null second label goes with zeros for the unused setting.
// FilterDialogSetupFor hands out pointers into this table, which stay valid while the program
// runs.
const TFilterDialogSetup kFilterDialogs[] = {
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
} // namespace

std::optional<TFilterKind> FilterKindFor(EditorCommand command)
{
    switch (command) {
    case EditorCommand::Degrain:
        return TFilterKind::Degrain;
    case EditorCommand::MedianFilter:
        return TFilterKind::Median;
    case EditorCommand::SharpenDialog:
        return TFilterKind::Sharpen;
    case EditorCommand::Pixelate:
        return TFilterKind::Pixelate;
    case EditorCommand::GaussianBlur:
        return TFilterKind::GaussianBlur;
    case EditorCommand::Posterize:
        return TFilterKind::Posterize;
    default:
        return std::nullopt;
    }
}

const TFilterDialogSetup *FilterDialogSetupFor(TFilterKind kind)
{
    for (const TFilterDialogSetup &s : kFilterDialogs)
        if (s.kind == kind)
            return &s;
    return nullptr;
}

std::shared_ptr<TFilterOutput> RunFilter(const TFilterFunction &filter, const TFilterSettings &settings,
                                         const QImage &source, const QImage &picture, const QRect &selection)
{
    auto out = std::make_shared<TFilterOutput>();
    try {
        const double s1 = settings.setting1, s2 = settings.setting2;
        out->filtered = filter ? filter(int(settings.kind), source, s1, s2)
                               : ApplyEditorFilter(settings.kind, source, s1, s2);
        // A picture of another size is treated like a null one: HasResult() is then false and
        // failure stays null, which tells this case from a filter that threw.
        if (!out->filtered.isNull() && out->filtered.size() != source.size())
            out->filtered = QImage(); // not a picture the views can take
        if (out->filtered.isNull())
            return out;
        out->filteredLevels.Prepare(out->filtered);
        // No selection means the filtered picture is already the whole result, so its levels are
        // reused rather than prepared twice.
        if (selection.isEmpty()) {
            out->composed = out->filtered;
            out->composedLevels = out->filteredLevels;
            return out;
        }
        // The filtered part stretched into the selection of the picture.
        QImage part = out->filtered.convertToFormat(picture.format());
        // The rows are copied as raw bytes below, so the part must first have the picture's pixel
        // format and exactly the selection's size.
        if (part.size() != selection.size())
            part = part.scaled(selection.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // A deep copy, so writing the rows leaves the caller's picture untouched.
        out->composed = picture.copy();
        const int bpp = picture.depth() / 8;
        // With 32-bit pixels bpp is 4, so a selection at left 10 and 20 wide copies 80 bytes per
        // row, starting at byte 40.
        for (int y = 0; y < selection.height(); ++y)
            std::memcpy(out->composed.scanLine(selection.top() + y) + selection.left() * bpp,
                        part.constScanLine(y), size_t(selection.width()) * bpp);
        out->composedLevels.Prepare(out->composed);
    } catch (...) {
        // Starts over with a new output, so nothing half-filled is returned beside the failure.
        out = std::make_shared<TFilterOutput>();
        out->failure = std::current_exception();
    }
    return out;
}

// ClipSelection reads m_picture, so that member must stay declared before m_selection. An empty
// area is stored as an empty rectangle, which stands for the whole picture from here on.
TFilterCommand::TFilterCommand(TMyImageScrollBox &view, const QRect &area)
    : m_view(view),
      m_picture(
          std::as_const(view)
              .Bitmap()), // shared until either side is written
                          // Proofs push these out of the view's cache; putting the picture back brings them
                          // back so that a large picture is not averaged again on the window's thread.
      m_pictureLevels(view.ReducedPictures()),
      m_selection(area.isEmpty() ? QRect() : ClipSelection(m_picture, area))
{
}

QImage TFilterCommand::Source() const
{
    return m_selection.isEmpty() ? m_picture : m_picture.copy(m_selection);
}

// Everything is captured by value, so the job can run on a worker while the view changes. The
// caller passes source in and can use one Source() result for several runs.
std::function<std::shared_ptr<TFilterOutput>()> TFilterCommand::Work(const TFilterSettings &settings,
                                                                     const QImage &source,
                                                                     const TFilterFunction &filter) const
{
    return [filter, settings, source, picture = m_picture, selection = m_selection] {
        return RunFilter(filter, settings, source, picture, selection);
    };
}

void TFilterCommand::ShowProof(const TFilterOutput &output)
{
    m_view.ReplaceBitmap(output.composed);
    m_view.AdoptReducedPictures(output.composedLevels);
}

// The picture is replaced only if the view holds other pixels, but the kept reduced copies are
// handed back either way.
void TFilterCommand::Restore()
{
    if (m_picture.isNull())
        return;
    if (std::as_const(m_view).Bitmap().cacheKey() != m_picture.cacheKey())
        m_view.ReplaceBitmap(m_picture);
    m_view.AdoptReducedPictures(m_pictureLevels);
}

TPictureChangeResult TFilterCommand::Apply(const TFilterOutput &output)
{
    TPictureChangeResult result;
    if (!output.HasResult() || output.composed.isNull()) {
        Restore();
        result.failure = output.failure;
        return result;
    }
    m_view.SetModified(true);
    // Hands over the kept picture because the view may be showing a proof by now; undo has to lead
    // back to the state before the proofs.
    m_view.backupimage(&m_picture);
    m_view.ReplaceBitmap(output.composed);
    m_view.AdoptReducedPictures(output.composedLevels);
    result.changed = true;
    return result;
}

TPictureChangeResult TFilterCommand::Apply(const TFilterSettings &settings, const TWorkRunner &runWork,
                                           const TFilterFunction &filter)
{
    std::shared_ptr<TFilterOutput> output;
    const auto work = Work(settings, Source(), filter);
    try {
        // The job fills a local variable that is dereferenced below, so runWork must either
        // complete it before returning or throw.
        runWork([&] { output = work(); });
    } catch (...) {
        Restore();
        TPictureChangeResult result;
        result.failure = std::current_exception();
        return result;
    }
    // Failures inside the filter arrive here in the output, and the other Apply restores the
    // picture for them; the catch above handles what runWork itself throws.
    return Apply(*output);
}
