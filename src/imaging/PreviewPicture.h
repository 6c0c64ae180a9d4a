#pragma once

#include "imaging/PictureDecoder.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

// Decodes a picture file for a preview: upright by its orientation tag and no larger than box
// (in proportion, never enlarged). A JPEG is decoded at the reduced size straight away, so a
// camera picture costs a fraction of a full decode. The same size limits as DecodePicture
// refuse a picture before anything is decoded. stop, when given, ends the decode early once it
// turns true (false, with an empty error). False with the reason in error otherwise.
bool DecodePreviewPicture(const QString &path, const QSize &box, QImage &picture, QString &error,
                          const std::atomic<bool> *stop = nullptr,
                          const PictureLimits &limits = DefaultPictureLimits());
