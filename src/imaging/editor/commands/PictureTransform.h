#pragma once

#include "imaging/editor/EditorCommand.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class TMyImageScrollBox;

// A command that changes the picture at once, with no dialog: grayscale, negative, flip,
// rotation, sharpen, smooth, automatic exposure and enhancement.
struct TPictureTransform {
    // Names the command in a failure message: "make the negative".
    QString what;
    // Long enough on a big picture to show the busy cursor.
    bool hourglass = true;
    // Acts on the whole picture, whatever is selected, and may change its size.
    bool wholePicture = false;
    // The pixel rule; area: the selection it is limited to, none for the whole picture.
    std::function<void(QImage &picture, const std::optional<QRect> &area)> apply;
};

// The transform a command stands for; none for a command that is not one.
std::optional<TPictureTransform> PictureTransformFor(EditorCommand command);

// What a transform did to the view.
struct TPictureTransformResult {
    bool changed = false;       // the picture was replaced, with an undo step before it
    std::exception_ptr failure; // the rule failed; the picture and the undo history are as they were
};

// Runs the transform on a copy of the view's picture through runWork (which may carry it off
// the window's thread, and throws what the work threw), then takes the undo step, shows the
// result and marks the view modified.
TPictureTransformResult
ApplyPictureTransform(TMyImageScrollBox &view, const TPictureTransform &transform,
                      const std::optional<QRect> &area,
                      const std::function<void(const std::function<void()> &)> &runWork);
