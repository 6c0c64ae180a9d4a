#pragma once

#include "base/TextFileCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The note file of an item: lines of note text and, as the very last line
// optionally, the location line "Loc:<name>".
//
// Nothing is written unless save() is called; a file is written back in the
// encoding it was read in (with its byte-order mark, if it had one), new files
// in the locale's encoding, every line ended by CR LF, through a temporary file
// so that a failed write leaves the old note intact.
class TNoteFile
{
public:
    TNoteFile() = default;

    // Reads the file; false (and an empty note) when it cannot be read.
    bool load(const QString &path);
    // Writes the note and location line; false when the file could not be written.
    bool save(const QString &path);
    QString errorString() const { return m_error; }

    // From and to the bytes of a file.
    void decode(const QByteArray &bytes);
    QByteArray encode() const;

    // All lines as in the file, the location line included.
    QStringList lines() const;
    void setLines(const QStringList &lines);

    // The note without its location line, as shown for editing.
    QStringList noteLines() const { return m_noteLines; }
    void setNoteLines(const QStringList &lines);
    // The note lines joined with "\n".
    QString noteText() const;
    // Line breaks of any kind separate lines; a break at the end adds no empty line.
    void setNoteText(const QString &text);

    bool hasLocation() const { return m_hasLocation; }
    QString location() const { return m_location; }
    // An empty name or "None" removes the location line.
    void setLocation(const QString &name);
    void clearLocation();

    TTextFileFormat format() const { return m_format; }
    void setFormat(const TTextFileFormat &format) { m_format = format; }

    // Whether line is a location line, and its name (trimmed) if so.
    static bool ParseLocationLine(const QString &line, QString *name = nullptr);
    // Removes leading and trailing blanks and control characters.
    static QString TrimName(const QString &text);

private:
    QStringList m_noteLines;
    bool m_hasLocation = false;
    QString m_location;
    QString m_locationLine;
    TTextFileFormat m_format;
    QString m_error;
};
