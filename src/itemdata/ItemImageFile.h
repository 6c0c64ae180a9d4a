#pragma once

#include "imaging/pixels/PictureMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// The picture of an item is always stored as JPEG, whatever it was loaded from.
constexpr int ItemImageQuality = 90;

// The picture encoded as JPEG, carrying the metadata of the photo it came from (none for a
// pasted picture); empty (with the reason in error) when it cannot be encoded. metadataError
// is set when the JPEG had to be written without that metadata.
QByteArray EncodeItemImage(const QImage &picture, int quality, QString *error = nullptr,
                           const PictureMetadata &metadata = PictureMetadata(),
                           QString *metadataError = nullptr);
// Replaces the file with the given bytes through a temporary file, so that a write that fails
// (a full disk, a read-only folder) leaves the old file as it was.
bool WriteItemImageBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);
