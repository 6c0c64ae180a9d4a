/*
 * Works in two steps: runWork resamples the picture into fitted, then ChangePicture copies that
 * into the view's picture, in place when the area is small and through runWork again when it is
 * large.
 */
#include "imaging/editor/commands/PictureInsertCommand.h"

#include "imaging/pixels/PictureInsert.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <utility>

TPictureChangeResult InsertPictureIntoView(TMyImageScrollBox &view, const QImage &picture, const QRect &area,
                                           const TWorkRunner &runWork)
{
    // Resampling a camera picture takes seconds: only the copy into the picture happens
    // on the caller's thread.
    const QImage::Format format = std::as_const(view).Bitmap().format();
    QImage fitted;
    try {
        runWork([&] { fitted = FittedPicture(picture, area, format); });
    } catch (...) {
        // Returning here comes before ChangePicture, where the undo step is taken.
        TPictureChangeResult result;
        result.failure = std::current_exception();
        return result;
    }
    const TPictureChangeResult result = ChangePicture(view, area, runWork, [&](QImage &bmp) {
        return PlaceFittedPicture(bmp, fitted, area, picture.size());
    });
    if (result.changed)
        view.SetModified(true);
    return result;
}
