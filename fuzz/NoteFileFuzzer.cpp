// Note files come from disk: written by other programs, copied between
// systems, damaged. Whatever they hold, reading must not crash, and a note
// written back must read back as the same lines, location and encoding.
#include "itemdata/NoteFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TNoteFile note;
    note.decode(bytes);

    TNoteFile again;
    again.decode(note.encode());
    if (again.lines() != note.lines() || again.hasLocation() != note.hasLocation() ||
        again.location() != note.location() || !(again.format() == note.format()))
        __builtin_trap();

    // Editing through the note text and location must also survive a round trip.
    TNoteFile edited = note;
    edited.setNoteText(note.noteText());
    edited.setLocation(note.location());
    TNoteFile reread;
    reread.decode(edited.encode());
    // Without a location, a last note line that begins with "Loc:" reads back as one.
    const bool ambiguous = !edited.hasLocation() && !edited.noteLines().isEmpty() &&
                           TNoteFile::ParseLocationLine(edited.noteLines().last());
    if (!ambiguous && (reread.noteLines() != edited.noteLines() || reread.location() != edited.location()))
        __builtin_trap();
    return 0;
}
