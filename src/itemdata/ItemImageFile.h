#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The picture of an item is always stored as JPEG, whatever it was loaded from.
constexpr int ItemImageQuality = 90;

// The picture encoded as JPEG; empty (with the reason in error) when it cannot be encoded.
QByteArray EncodeItemImage(const QImage &picture, int quality, QString *error = nullptr);
// Replaces the file with the given bytes through a temporary file, so that a write that fails
// (a full disk, a read-only folder) leaves the old file as it was.
bool WriteItemImageBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);
