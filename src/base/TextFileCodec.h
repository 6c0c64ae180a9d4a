#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringList>

// How a text file was stored, so that it can be written back the same way.
struct TTextFileFormat {
    // Eight-bit text as Windows writes it: Windows-1252, a superset of Latin-1's
    // printable characters, whose five undefined bytes (0x81, 0x8D, 0x8F, 0x90,
    // 0x9D) keep their Latin-1 meaning, so that every byte survives a save
    // unchanged. Qt's list of encodings has no entry for it (only builds with
    // ICU know it by name), so it is kept under the value of Latin-1.
    static constexpr QStringConverter::Encoding Windows1252 = QStringConverter::Latin1;

    // Utf8, Utf16LE, Utf16BE, System (the locale's encoding) or Windows1252 (a
    // file without a mark that is not valid in the locale's encoding).
    QStringConverter::Encoding encoding = QStringConverter::System;
    bool byteOrderMark = false;

    friend bool operator==(const TTextFileFormat &, const TTextFileFormat &) = default;
};

struct TDecodedText {
    QString text;
    TTextFileFormat format;
    // False when bytes after a byte-order mark are not valid in its encoding:
    // replacement characters stand for them in text.
    bool clean = true;
};

// Reads a byte-order mark (UTF-8, UTF-16 LE or BE); without one, the locale's
// encoding, falling back to Windows-1252 for bytes invalid there.
TDecodedText DecodeTextFile(const QByteArray &bytes);
// Encodes text in the given format, with its byte-order mark. Where bytes
// without a mark would not read back as the same text (a character the format
// cannot hold, eight-bit bytes that form valid UTF-8), the locale's encoding is
// used instead, and format is updated to match.
QByteArray EncodeTextFile(const QString &text, TTextFileFormat &format);

// Splits text into lines at CR LF, LF or CR; a break at the very end does not
// start another line, so "" has no lines and "\r\n" one empty line.
QStringList SplitTextLines(const QString &text);
// Every line, the last included, ended by CR LF.
QString JoinTextLines(const QStringList &lines);
