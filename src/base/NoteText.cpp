/*
 * Splits a note into text and location by testing its last line alone; a "Loc:" line higher up
 * stays ordinary note text.
 */
#include "base/NoteText.h"

namespace
{

const QString kLocationPrefix = QStringLiteral("Loc:");

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.category() == QChar::Other_Control;
}

} // namespace

QString TrimNoteName(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlankOrControl(text.at(first)))
        ++first;
    while (last > first && isBlankOrControl(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

bool ParseNoteLocationLine(const QString &line, QString *name)
{
    if (!line.startsWith(kLocationPrefix, Qt::CaseSensitive))
        return false;
    // Set only on a match: "Loc: Rome " gives "Rome", while any other line leaves name untouched.
    if (name)
        *name = TrimNoteName(line.mid(kLocationPrefix.size()));
    return true;
}

TNoteText ParseNoteLines(const QStringList &lines)
{
    TNoteText note;
    note.noteLines = lines;
    // A bare "Loc:" still counts as a location line, with an empty location.
    note.hasLocation = !lines.isEmpty() && ParseNoteLocationLine(lines.last(), &note.location);
    if (note.hasLocation)
        note.locationLine = note.noteLines.takeLast();
    return note;
}
