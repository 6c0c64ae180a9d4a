#pragma once

#include "imaging/editor/commands/PictureChange.h"

#include <QImage>
#include <QRect>

class TMyImageScrollBox;

// Puts picture into area (a half-open selection of the view's picture), scaled to fit with
// its proportions kept and centred. The resampling runs through runWork; the copy into the
// picture takes one undo step, also when nothing fits (changed is then false), and marks the
// view modified when it changed the picture. A failure leaves the picture and the undo history
// as they were.
TPictureChangeResult InsertPictureIntoView(TMyImageScrollBox &view, const QImage &picture, const QRect &area,
                                           const TWorkRunner &runWork);
