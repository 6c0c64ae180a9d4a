#pragma once

#include <QString>
#include <QStringList>

// The text of an item's note as lines: lines of note text and, as the very
// last line optionally, the location line "Loc:<name>". Pure text rules,
// shared by the item data store that reads and writes notes and the search
// that matches them.
struct TNoteText {
    QStringList noteLines; // the note without its location line
    bool hasLocation = false;
    QString location;     // the trimmed name; empty without a location line
    QString locationLine; // the location line as read
};

// Splits a note's lines into its text and its location line.
TNoteText ParseNoteLines(const QStringList &lines);
// Whether line is a location line ("Loc:" at its start, with case), and its name (trimmed) if so.
bool ParseNoteLocationLine(const QString &line, QString *name = nullptr);
// Removes leading and trailing blanks and control characters.
QString TrimNoteName(const QString &text);
