/*
 * Keeps a note as two parts, the note lines and an optional location line, and converts them from
 * and to the bytes of a file. decode() records the text format and lets setLines() split the
 * parts; encode() joins them again in that format. The setters for text and location change their
 * own part and leave the other alone.
 */
#include "itemdata/NoteFile.h"

#include "base/AtomicFile.h"
#include "base/FileSystemName.h"
#include "base/NoteText.h"

#include <QRegularExpression>

namespace
{

const QString kLocationPrefix = QStringLiteral("Loc:");

} // namespace

QString TNoteFile::TrimName(const QString &text)
{
    return TrimNoteName(text);
}

bool TNoteFile::ParseLocationLine(const QString &line, QString *name)
{
    return ParseNoteLocationLine(line, name);
}

bool TNoteFile::load(const QString &path)
{
    QByteArray bytes;
    const bool ok = FsReadFile(path, &bytes, &m_error);
    // Runs after a failed read too, so that the note held before does not survive.
    decode(bytes);
    return ok;
}

bool TNoteFile::save(const QString &path)
{
    return WriteFileAtomically(path, encode(), &m_error);
}

void TNoteFile::decode(const QByteArray &bytes)
{
    TDecodedText decoded = DecodeTextFile(bytes);
    m_format = decoded.format;
    setLines(SplitTextLines(decoded.text));
}

QByteArray TNoteFile::encode() const
{
    TTextFileFormat format = m_format;
    return EncodeTextFile(JoinTextLines(lines()), format);
}

QStringList TNoteFile::lines() const
{
    QStringList result = m_noteLines;
    if (m_hasLocation)
        result.append(m_locationLine);
    return result;
}

void TNoteFile::setLines(const QStringList &lines)
{
    // The location line is kept as read, so that saving an unchanged note rewrites the same bytes.
    TNoteText parsed = ParseNoteLines(lines);
    m_noteLines = std::move(parsed.noteLines);
    m_hasLocation = parsed.hasLocation;
    m_location = std::move(parsed.location);
    m_locationLine = std::move(parsed.locationLine);
}

void TNoteFile::setNoteLines(const QStringList &lines)
{
    // A line may not smuggle in a line break of its own.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // An entry "a\r\nb" becomes two lines; "\r\n" stands first in the pattern so that it counts as
    // one break.
    m_noteLines.clear();
    for (const QString &line : lines)
        m_noteLines.append(line.split(lineBreak));
}

QString TNoteFile::noteText() const
{
    return m_noteLines.join(QLatin1Char('\n'));
}

void TNoteFile::setNoteText(const QString &text)
{
    m_noteLines = SplitTextLines(text);
}

void TNoteFile::setLocation(const QString &name)
{
    const QString trimmed = TrimName(name);
    if (trimmed.isEmpty() || trimmed == QLatin1String("None")) {
        clearLocation();
        return;
    }
    // Setting the same name again keeps the line as it was read, spacing included, instead of
    // rebuilding it from the trimmed name.
    if (m_hasLocation && m_location == trimmed)
        return;
    m_hasLocation = true;
    m_location = trimmed;
    m_locationLine = kLocationPrefix + trimmed;
}

void TNoteFile::clearLocation()
{
    m_hasLocation = false;
    m_location.clear();
    m_locationLine.clear();
}
