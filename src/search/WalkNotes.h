#pragma once

#include "search/WalkCache.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct tfileinfotype;

// One item's note as a walk keeps it for matching.
struct WalkNote {
    // False when the note could not be read or decoded: it matches nothing and
    // names no location, and its file is found by its name alone.
    bool usable = false;
    QString location;         // empty when the note has no location line
    QStringList lines;        // the note text without its location line
    QByteArray upperText;     // the lines joined with '\n' as UTF-8, 'a' to 'z' upper-cased
    QByteArray upperLocation; // the location likewise
};

// The notes of one folder's items, made from its listing and its data folder.
struct FolderNotes {
    std::vector<WalkNote> notes;
    std::vector<qint32> noteOf; // per file of the listing: its note's index, -1 for none
    // The data folder's change time the notes were read at; none when unknown.
    std::optional<ChangeTime> dataChanged;
};

// The name of a file's note in its folder's data folder (the item data
// store's rule), empty when it has none.
using NoteNameLookup = std::function<QString(const QString &fileName)>;

// The notes of a listing's files: those kept with the listing while the data
// folder's change time (dataChanged, when known) is the one they were read at,
// else read afresh and kept with it, finding each file's note through the
// lookup that makeLookup gives (called only then; an empty one: no notes).
// Reads nothing when the folder has no data folder. folderPath ends with '/'.
// Never writes a note.
const FolderNotes *NotesOfListing(FolderListing &listing, const QByteArray &folderPath,
                                  const std::optional<ChangeTime> &dataChanged,
                                  const std::function<NoteNameLookup()> &makeLookup);

// Reads one note file; an unusable note when it cannot be read (not a regular
// file, too big, an error) or decoded (bytes after a byte-order mark that are
// not valid in its encoding).
WalkNote ReadWalkNote(const QByteArray &path);

// What a search asks of the notes: the text to find in them and the location
// to keep to, both upper-cased ('a' to 'z' only) as UTF-8. The location "None"
// (the list's entry for no location) keeps to the items without one.
class NoteMatcher
{
public:
    NoteMatcher(const QByteArray &needle, bool searchNotes, const QString &location);

    // Whether the walk has to read notes at all.
    bool needsNotes() const { return m_searchNotes || m_byLocation; }

    // How one file fares: whether its note or location holds the search text,
    // and whether it passes the location filter.
    struct Result {
        const WalkNote *note = nullptr; // the file's usable note, if any
        bool textHit = false;           // the note text holds the search text
        bool locationHit = false;       // the location holds the search text
        bool passesLocation = true;
    };
    Result match(const FolderNotes *notes, size_t fileIndex) const;

    // Puts the location and the first note line that holds the search text into the hit.
    void fillHit(const Result &result, tfileinfotype &hit) const;

private:
    QByteArray m_needle;
    bool m_searchNotes = false;
    bool m_byLocation = false;
    bool m_withoutLocation = false;
    QByteArray m_location;
};
