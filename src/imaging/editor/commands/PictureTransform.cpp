/*
 * Turns an editor command into a record holding a name, two flags and a pixel function, and runs
 * such a record on a view. PictureTransformFor only builds the record and touches no picture.
 * ApplyPictureTransform calls its apply on a separate image and gives that image to the view once
 * the call has returned without throwing. The hourglass and wholePicture flags are not read here,
 * so honouring them is up to the caller.
 */
#include "imaging/editor/commands/PictureTransform.h"

#include "imaging/pixels/ColorCorrections.h"
#include "imaging/pixels/Transforms.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <utility>

namespace
{
using Area = std::optional<QRect>;

// Takes what as Latin-1, so a name must keep to that character set.
TPictureTransform Make(const char *what, bool hourglass, bool wholePicture,
                       std::function<void(QImage &, const Area &)> apply)
{
    return {QString::fromLatin1(what), hourglass, wholePicture, std::move(apply)};
}
} // namespace

std::optional<TPictureTransform> PictureTransformFor(EditorCommand command)
{
    switch (command) {
    case EditorCommand::Grayscale:
        return Make("make the picture grayscale", true, false,
                    [](QImage &p, const Area &a) { GrayscaleImage(p, a); });
    case EditorCommand::Negative:
        return Make("make the negative", true, false, [](QImage &p, const Area &a) { NegativeImage(p, a); });
    case EditorCommand::FlipHorizontally:
        return Make("flip the picture", false, false, [](QImage &p, const Area &a) { FlipImage(p, a); });
    case EditorCommand::RotateLeft:
        // Rotations take the area only to match the signature of apply and ignore it, in keeping
        // with the wholePicture flag.
        return Make("rotate the picture", false, true, [](QImage &p, const Area &) { RotateLeft(p); });
    case EditorCommand::RotateRight:
        return Make("rotate the picture", false, true, [](QImage &p, const Area &) { RotateRight(p); });
    case EditorCommand::Sharpen:
        return Make("sharpen the picture", true, false,
                    [](QImage &p, const Area &a) { SharpenPicture(p, a); });
    case EditorCommand::SharpenMore:
        return Make("sharpen the picture", true, false,
                    [](QImage &p, const Area &a) { SharpenMorePicture(p, a); });
    case EditorCommand::Smooth:
        return Make("smooth the picture", true, false, [](QImage &p, const Area &a) { SmoothPicture(p, a); });
    case EditorCommand::AutoAdjustExposure:
        return Make("adjust the exposure", true, false,
                    [](QImage &p, const Area &a) { AutoAdjustExposure(p, a); });
    case EditorCommand::AutoEnhance:
    case EditorCommand::AutoEnhanceMore: {
        const bool more = command == EditorCommand::AutoEnhanceMore;
        // Captures more by value, since the function is kept in the record and runs after this
        // call has returned.
        return Make("enhance the picture", true, false,
                    [more](QImage &p, const Area &a) { AutoEnhance(p, more, a); });
    }
    default:
        return std::nullopt;
    }
}

TPictureTransformResult
ApplyPictureTransform(TMyImageScrollBox &view, const TPictureTransform &transform,
                      const std::optional<QRect> &area,
                      const std::function<void(const std::function<void()> &)> &runWork)
{
    TPictureTransformResult result;
    // The work gets a picture of its own, so the view can paint the current one meanwhile; a
    // rule that fails part-way leaves the picture and the undo history as they were.
    QImage work = std::as_const(view).Bitmap();
    try {
        // QImage shares its pixels until the first write, so the real copying falls inside the
        // work. The lambda refers to locals of this function, so runWork must not return before
        // the work has ended.
        runWork([&] { transform.apply(work, area); });
    } catch (...) {
        result.failure = std::current_exception();
        return result;
    }
    // Must come before ReplaceBitmap, so that the undo step holds the old picture.
    view.backupimage();
    view.ReplaceBitmap(std::move(work));
    view.SetModified(true);
    result.changed = true;
    return result;
}
