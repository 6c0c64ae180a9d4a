#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// How big a picture this machine is willing to decode.
struct PictureLimits {
    qint64 maxPixels;      // width × height
    int allocationLimitMB; // what the codec may allocate for the decoded picture
};

// 256 megapixels and 1 GB, or less where the machine has little memory.
PictureLimits DefaultPictureLimits();

// Decodes a picture file for editing: upright by its orientation tag, in the editing layouts
// (24-bit, or 32-bit where the picture has alpha), converted in place without a second full
// copy. A picture larger than the limits, or one that declares far more pixels than its file
// can hold (a damaged or hostile file), is refused from its header before anything is
// decoded. False with error holding the reason (the decoder's own text where it failed).
bool DecodePicture(const QString &name, QImage &picture, QString &error,
                   const PictureLimits &limits = DefaultPictureLimits());

// DecodePicture on a worker thread, for a window: the calling thread keeps painting and
// serving timers while it waits, clicks and keys meanwhile do nothing (messages from other
// programs wait until it is done), and Escape stops the wait (false,
// with cancelled set; the worker reads no further and ends by itself). Without an event loop
// to keep (no application, or not its main thread) it decodes in place.
bool DecodePictureInBackground(const QString &name, QImage &picture, QString &error,
                               bool *cancelled = nullptr,
                               const PictureLimits &limits = DefaultPictureLimits());

// The same for a picture held in memory (the clipboard's PNG, say): the same limits, checks
// and reasons as for a file of those bytes.
bool DecodePictureData(const QByteArray &data, QImage &picture, QString &error,
                       const PictureLimits &limits = DefaultPictureLimits());
bool DecodePictureDataInBackground(const QByteArray &data, QImage &picture, QString &error,
                                   bool *cancelled = nullptr,
                                   const PictureLimits &limits = DefaultPictureLimits());

// For a picture some other code has already decoded: the reason it is over the pixel limit
// (the same text as the decoder's), or empty when it is within.
QString CheckPictureSize(const QSize &size, const PictureLimits &limits = DefaultPictureLimits());

// The one way a picture that could not be read is reported, by every command that reads one:
// text and detail of the message, error being what the decoder said.
struct PictureFailureText {
    QString text;
    QString detail;
};
PictureFailureText DescribePictureFailure(const QString &error);
