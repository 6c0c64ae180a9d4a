#pragma once

#include <QByteArray>

class QMimeData;

// The picture in the data as the program that offered it encoded it (PNG first, then any other
// image type Qt can read), so that it is read by the same decoder and limits as a file; empty
// when the data holds no encoded picture (Qt's own in-process image, say).
QByteArray EncodedPictureFromMimeData(const QMimeData *data);
