#include "imaging/editor/commands/PictureChange.h"

#include "imaging/view/ImageViewStretch.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <utility>

TPictureChangeResult ChangePictureAside(TMyImageScrollBox &view, const TWorkRunner &runWork,
                                        const std::function<bool(QImage &)> &change)
{
    TPictureChangeResult result;
    QImage work = std::as_const(view).Bitmap();
    ReducedPictureCache levels;
    bool changed = false;
    try {
        runWork([&] {
            changed = change(work);
            if (changed)
                levels.Prepare(work);
        });
    } catch (...) {
        result.failure = std::current_exception();
        return result;
    }
    // The undo step only once the work is done: a failed change leaves the history as it was.
    view.backupimage();
    if (!changed)
        return result;
    view.ReplaceBitmap(std::move(work));
    view.AdoptReducedPictures(levels);
    view.DoPaint(nullptr);
    result.changed = true;
    return result;
}

TPictureChangeResult ChangePicture(TMyImageScrollBox &view, const QRect &touched, const TWorkRunner &runWork,
                                   const std::function<bool(QImage &)> &change)
{
    // About a megapixel is changed and its reduced copies patched well within a frame or two.
    constexpr qint64 kInPlacePixels = 1 << 20;
    const QRect r = touched & std::as_const(view).Bitmap().rect();
    if (touched.isNull() || qint64(r.width()) * r.height() > kInPlacePixels)
        return ChangePictureAside(view, runWork, change);
    TPictureChangeResult result;
    view.backupimage();
    if (!change(view.Bitmap()))
        return result;
    view.PictureChanged(r);
    result.changed = true;
    return result;
}
