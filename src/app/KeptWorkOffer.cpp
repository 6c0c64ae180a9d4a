/*
 * Goes through the entries kept in a folder and settles each before the next is looked at. A
 * picture's bytes are decoded before the question, so a broken one is reported instead of offered.
 * An accepted entry goes to TFileCommands by its kind, and its window runs before the loop goes
 * on. The end of the program is checked at the top of each round and after the question, the two
 * points where a window may just have been closed by it.
 */
#include "app/KeptWorkOffer.h"

#include "app/TFileCommands.h"
#include "base/FileSystemName.h"
#include "base/KeptWork.h"
#include "base/Prompter.h"
#include "imaging/pixels/PictureDecoder.h"

void OfferKeptWork(const QString &folder, Prompter &prompter, TFileCommands &commands)
{
    for (const KeptEntry &entry : ReadKeptWork(folder)) {
        // Ended again while a restored window was open: the rest waits for the next start.
        if (UnsavedWork::ProgramEnding())
            return;
        const UnsavedPiece &piece = entry.piece;
        const bool picture = piece.kind != UnsavedPiece::kNoteKind;
        // Stays null for a note, whose payload is text and is converted only when it is restored.
        QImage kept;
        QString problem = entry.problem;
        // A problem found while reading comes first: such an entry is not decoded, and its own
        // reason is shown.
        if (problem.isEmpty() && picture && !DecodePictureData(piece.payload, kept, problem))
            problem = QStringLiteral("it is damaged (%1)").arg(problem);
        if (!problem.isEmpty()) {
            ForgetKeptEntry(entry);
            const QString shown = piece.file.isEmpty() ? entry.name : FsDisplay(piece.file);
            prompter.ShowInfoMessage(
                QStringLiteral("Unsaved changes kept when Nembrel was closed could not be restored"),
                shown + QStringLiteral("\n\n") + QStringLiteral("They were removed: %1.").arg(problem));
            continue;
        }
        const QString what = piece.kind == UnsavedPiece::kPictureKind ? QStringLiteral("a picture")
                             : picture                                ? QStringLiteral("an item's picture")
                                                                      : QStringLiteral("a note");
        const bool restore = prompter.AskYesNo(
            QStringLiteral("Nembrel was closed while %1 had unsaved changes: restore it?").arg(what),
            FsDisplay(piece.file));
        // The question was closed by the end, not answered: it is asked again next time.
        if (UnsavedWork::ProgramEnding())
            return;
        // Removed before the window opens: from then on that window's own UnsavedWork scope keeps
        // the changes if the program ends.
        ForgetKeptEntry(entry);
        if (!restore)
            continue;
        if (piece.kind == UnsavedPiece::kPictureKind)
            commands.restorePicture(piece.file, kept);
        else if (picture)
            commands.restoreItemPicture(piece.file, kept);
        else
            commands.restoreNote(piece.file, QString::fromUtf8(piece.payload), piece.location);
    }
}
