#pragma once

#include <QImage>
#include <QRect>

#include <exception>
#include <functional>

class TMyImageScrollBox;

// Runs a piece of work, perhaps off the window's thread, and throws what the work threw.
using TWorkRunner = std::function<void(const std::function<void()> &)>;

// What a change did to the view.
struct TPictureChangeResult {
    bool changed = false;       // the picture was changed and repainted
    std::exception_ptr failure; // the change failed; the picture and the undo history are as they were
};

// Runs change on a picture of its own through runWork (the view paints the current one
// meanwhile) and shows the result, its reduced copies made there too. The undo step is taken
// once the work is done, also when change reports no change (changed is then false and the
// picture stays).
TPictureChangeResult ChangePictureAside(TMyImageScrollBox &view, const TWorkRunner &runWork,
                                        const std::function<bool(QImage &)> &change);

// The same for a change that stays inside touched (a rectangle of the picture; null: may reach
// anywhere), done in place when that is small enough not to hold up the window.
TPictureChangeResult ChangePicture(TMyImageScrollBox &view, const QRect &touched, const TWorkRunner &runWork,
                                   const std::function<bool(QImage &)> &change);
