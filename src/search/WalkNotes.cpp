/*
 * Reads the notes that belong to a folder's files and tests them against a search. NotesOfListing
 * finds each file's note by name, reads it through ReadWalkNote and keeps the result with the
 * listing, so later searches can match without touching the disk. NoteMatcher then takes those
 * notes and a file's index in the same listing, and its fillHit turns a match into the text shown
 * with the hit. Matching works on upper-cased UTF-8 copies made once at reading, while the
 * original text is kept for display.
 */
#include "search/WalkNotes.h"

#include "base/FileSystemName.h"
#include "base/NoteText.h"
#include "base/TextFileCodec.h"
#include "search/tfileinfotype.h"

#include <QHash>

#include <algorithm>
#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Notes are short texts; a bigger file under a note's name is not read.
constexpr qint64 kMaxNoteBytes = 1 << 20;

QByteArray upperUtf8(const QString &text)
{
    // Bytes of multi-byte UTF-8 characters are all above 'z', so they pass unchanged: "café"
    // becomes "CAFé". The length stays the same, and so do the line feeds fillHit counts.
    QByteArray bytes = text.toUtf8();
    for (char &c : bytes)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return bytes;
}

// The file's bytes; false when it is not a regular file, is too big or cannot
// be read. Opened without blocking, so that a pipe under a note's name cannot
// hold up the walk.
bool readNoteBytes(const QByteArray &path, QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    // Asked of the open descriptor, so the checks and the reading concern the same file even if
    // the name is replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxNoteBytes;
    if (ok) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0; // a file that shrank while read is taken as it now is
                break;
            }
            done += n;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    return ok;
}

} // namespace

WalkNote ReadWalkNote(const QByteArray &path)
{
    WalkNote note;
    QByteArray bytes;
    if (!readNoteBytes(path, bytes))
        return note;
    const TDecodedText decoded = DecodeTextFile(bytes);
    if (!decoded.clean)
        return note;
    TNoteText parsed = ParseNoteLines(SplitTextLines(decoded.text));
    note.usable = true;
    note.lines = std::move(parsed.noteLines);
    note.location = std::move(parsed.location);
    note.upperText = upperUtf8(note.lines.join(QLatin1Char('\n')));
    note.upperLocation = upperUtf8(note.location);
    return note;
}

const FolderNotes *NotesOfListing(FolderListing &listing, const QByteArray &folderPath,
                                  const std::optional<ChangeTime> &dataChanged,
                                  const std::function<NoteNameLookup()> &makeLookup)
{
    if (listing.dataFolderName.isEmpty())
        return nullptr;
    // An unknown change time never counts as a match, so the notes are then read afresh on each
    // call.
    if (listing.notes && dataChanged && listing.notes->dataChanged == dataChanged)
        return listing.notes.get();
    auto notes = std::make_shared<FolderNotes>();
    notes->dataChanged = dataChanged;
    // Runs parallel to listing.files, which must keep its order as long as these notes are used.
    notes->noteOf.assign(listing.files.size(), -1);
    const NoteNameLookup noteNameOf = makeLookup();
    if (noteNameOf) {
        const QByteArray dataFolder = folderPath + listing.dataFolderName + '/';
        QHash<QString, qint32> read; // items that share a base share their note
        for (size_t i = 0; i < listing.files.size(); ++i) {
            const WalkCacheEntry &entry = listing.files[i];
            const QString name = FsDecode(QByteArray(listing.nameOf(entry), qsizetype(entry.nameLength)));
            const QString noteName = noteNameOf(name);
            if (noteName.isEmpty())
                continue;
            auto it = read.find(noteName);
            if (it == read.end()) {
                // The index is the place the note takes in the push below. Files with note names
                // X, X and Y get 0, 0 and 1, and X is read once. An unusable note takes a place
                // too, so it is not tried again for the next file.
                it = read.insert(noteName, qint32(notes->notes.size()));
                notes->notes.push_back(ReadWalkNote(dataFolder + FsEncode(noteName)));
            }
            notes->noteOf[i] = *it;
        }
    }
    // The listing holds the notes, so the returned pointer is good only until they are replaced or
    // the listing goes.
    listing.notes = std::move(notes);
    return listing.notes.get();
}

// The needle is stored as given and must already be upper-cased; the location is upper-cased here.
// "None" is compared exactly and also sets m_byLocation, so needsNotes holds for it.
NoteMatcher::NoteMatcher(const QByteArray &needle, bool searchNotes, const QString &location)
    : m_needle(needle), m_searchNotes(searchNotes), m_byLocation(!location.isEmpty()),
      m_withoutLocation(location == QLatin1String("None")), m_location(upperUtf8(location))
{
}

namespace
{

bool contains(const QByteArray &haystack, const QByteArray &needle)
{
    // memmem finds an empty needle everywhere, so an empty search text is ruled out first.
    return !needle.isEmpty() && haystack.size() >= needle.size() &&
           memmem(haystack.constData(), size_t(haystack.size()), needle.constData(), size_t(needle.size()));
}

} // namespace

NoteMatcher::Result NoteMatcher::match(const FolderNotes *notes, size_t fileIndex) const
{
    Result result;
    if (notes && fileIndex < notes->noteOf.size() && notes->noteOf[fileIndex] >= 0) {
        const WalkNote &note = notes->notes[size_t(notes->noteOf[fileIndex])];
        if (note.usable)
            result.note = &note;
    }
    // A file without a usable note passes when items without a location are wanted, and fails when
    // a certain location is.
    if (m_withoutLocation)
        result.passesLocation = !result.note || result.note->location.isEmpty();
    else if (m_byLocation)
        result.passesLocation = result.note && result.note->upperLocation == m_location;
    if (m_searchNotes && result.note) {
        // The lines are joined by line feeds, which no line holds: a text with one finds no line.
        result.textHit = !m_needle.contains('\n') && contains(result.note->upperText, m_needle);
        result.locationHit = contains(result.note->upperLocation, m_needle);
    }
    return result;
}

void NoteMatcher::fillHit(const Result &result, tfileinfotype &hit) const
{
    if (!result.note)
        return;
    QString noteline;
    if (result.textHit) {
        const QByteArray &text = result.note->upperText;
        const auto *at = static_cast<const char *>(
            memmem(text.constData(), size_t(text.size()), m_needle.constData(), size_t(m_needle.size())));
        const qsizetype line = qsizetype(std::count(text.constData(), at, '\n'));
        if (line < result.note->lines.size())
            noteline = result.note->lines.at(line);
    }
    hit.setNote(result.note->location, noteline);
}
