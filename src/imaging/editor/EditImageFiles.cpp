// Opening, dropping, pasting, a new picture, saving and closing the editor.
#include "imaging/editor/TEditImageForm.h"

#include "base/FileSystemName.h"
#include "base/Platform.h"
#include "base/SpecialFolders.h"
#include "imaging/view/TMyImageScrollBox.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace
{
const QString kPictureFilter = QStringLiteral("JPEG files (*.jpg *.jpeg);;PNG files (*.png)");
const QString kModifiedTitle = QStringLiteral("Image has been modified, but not saved");
} // namespace

// Loads without asking about unsaved changes; OpenFile is the entry that asks.
void TEditImageForm::LoadFile(const QString &fileName)
{
    image->LoadFile(fileName);
    ShowImageSize();
}

void TEditImageForm::LoadPicture(const QImage &picture)
{
    // A deep copy, so the editor and the caller do not share pixels.
    const QImage copy = picture.copy();
    image->LoadBitmap(&copy);
    // Name and flag are set after the load, so the picture ends up unnamed and unmodified whatever
    // loading did to them.
    image->SetFileNameOnly(QString());
    image->SetModified(false);
    image->DoPaint(nullptr);
    updateCaption();
    ShowImageSize();
}

QImage TEditImageForm::Picture() const
{
    // The const overload is enough for reading, and copy() gives the caller pixels that later
    // edits do not reach.
    return std::as_const(*image).Bitmap().copy();
}

bool TEditImageForm::Modified() const
{
    return image->Modified();
}

QString TEditImageForm::FileName() const
{
    return image->FileName();
}

void TEditImageForm::NewImage()
{
    if (!CheckSaveChanges())
        return;
    QImage blank(1280, 720, QImage::Format_BGR888);
    blank.fill(Qt::white);
    image->ClearSelection();
    image->LoadBitmap(&blank);
    // Empty metadata keeps the camera data of the picture open before from being written into the
    // new one's file.
    image->SetMetadata(PictureMetadata());
    image->SetModified(false);
    image->SetFileNameOnly(QString());
    updateCaption();
    image->FitImageToPaintbox();
    image->DoPaint(nullptr);
    ShowImageSize();
}

void TEditImageForm::newimagebtnClick()
{
    NewImage();
}

// "No" goes straight on to loading. "Yes" loads only if the save succeeded, so cancelling the file
// chooser in SaveChanges keeps the present picture open.
void TEditImageForm::OpenFile(const QString &fileName)
{
    if (image->Modified() && PromptToSaveChanges) {
        const DialogResult answer = m_prompter.AskSaveChanges(Title, kModifiedTitle, image->FileName());
        if (answer == DialogResult::Cancel)
            return;
        if (answer == DialogResult::Yes && SaveChanges() != DialogResult::Yes)
            return;
    }
    image->LoadFile(fileName);
    ShowImageSize();
}

void TEditImageForm::OpenbtnClick()
{
    FileChooserRequest request;
    request.caption = QStringLiteral("Open image");
    request.filter = kPictureFilter;
    request.folder = image->FileName().isEmpty() ? QString() : QFileInfo(image->FileName()).absolutePath();
    const QString chosen = m_prompter.ChooseOpenFile(request);
    if (!chosen.isEmpty())
        OpenFile(chosen);
}

void TEditImageForm::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the presence of URLs is tested while dragging; whether the first is a local, existing
    // file is settled on the drop.
    if (FAllowFileDrop && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TEditImageForm::dropEvent(QDropEvent *event)
{
    if (!FAllowFileDrop)
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first of several dropped items is considered, and anything but a local file is
    // ignored.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString first = LocalFileOfUrl(urls.first());
    if (FsExists(first))
        OpenFile(first);
}

void TEditImageForm::pasteitemClick()
{
    if (image->Modified() && !CheckSaveChanges())
        return;
    QImage pasted;
    if (!clipboardPicture(pasted))
        return; // the picture and its undo history stay as they were
    // The undo step has to be taken before the paste, so that it holds the picture being replaced,
    // and after the clipboard was read, so that a failed read adds no step.
    image->backupimage();
    image->PastePicture(pasted);
    ShowImageSize();
}

bool TEditImageForm::clipboardPicture(QImage &picture) const
{
    return image->ReadClipboardPicture(picture);
}

bool TEditImageForm::clipboardHasPicture() const
{
    return image->ClipboardHasPicture();
}

// Callers must compare with Yes, the only result that means saved: a failed save gives None for a
// named picture and No for an unnamed one, and a cancelled chooser also gives No.
DialogResult TEditImageForm::SaveChanges()
{
    const QString name = image->FileName().trimmed();
    // The picture's own file is overwritten without the question about existing files.
    if (!name.isEmpty())
        return image->SaveImage(name, false) ? DialogResult::Yes : DialogResult::None;

    const QString documents = GetDocumentsFolder();
    FileChooserRequest request;
    request.caption = QStringLiteral("Save image");
    request.fileName = QDir(documents).filePath(QStringLiteral("noname.png"));
    request.folder = QFileInfo(request.fileName).absolutePath();
    request.filter = kPictureFilter;
    request.defaultSuffix = QFileInfo(image->FileName()).suffix().toUpper();
    // SaveImage asks about an existing file itself.
    request.overwritePrompt = false;
    const QString chosen = m_prompter.ChooseSaveFile(request);
    if (chosen.isEmpty() || !image->SaveImage(chosen, true))
        return DialogResult::No;
    // The name is taken over only once the file is written, so after a failure the picture stays
    // unnamed and the next save asks again.
    image->SetFileNameOnly(chosen);
    updateCaption();
    return DialogResult::Yes;
}

// True means the caller may discard the picture: nothing changed, prompting is off, the changes
// were saved, or the user gave them up. A failed save counts as a refusal.
bool TEditImageForm::CheckSaveChanges()
{
    if (!image->Modified() || !PromptToSaveChanges)
        return true;
    switch (m_prompter.AskSaveChanges(Title, kModifiedTitle, image->FileName())) {
    case DialogResult::Yes:
        return SaveChanges() == DialogResult::Yes;
    case DialogResult::No:
        return true;
    default:
        return false;
    }
}

// With Save and Quit buttons the user is offered a save. Otherwise the question is only whether to
// close, and it is skipped once OK was pressed.
bool TEditImageForm::CanCloseEditor()
{
    if (!image->Modified() || !PromptToSaveChanges)
        return true;
    if (SaveAndQuitButtons())
        return CheckSaveChanges();
    if (!FOkBtnPressed)
        return m_prompter.AskTwoChoices(
                   Title,
                   QStringLiteral("Image has been modifed. Are you sure you want to close the dialog?"),
                   QString(), QStringLiteral("Close dialog"), QStringLiteral("Don't close"),
                   DialogResult::No) == DialogResult::Yes; // Enter keeps the picture open
    return true;
}

void TEditImageForm::okbtnClick()
{
    // Outside Save and Quit mode, or with no picture, nothing is written here; the flag just lets
    // CanCloseEditor pass without a question.
    if (!SaveAndQuitButtons() || image->IsEmptyImage()) {
        FOkBtnPressed = true;
        return;
    }
    SaveChanges();
}

void TEditImageForm::cancelbtnClick()
{
    if (SaveAndQuitButtons()) {
        // Quit ends the program, once the changes are saved or given up.
        if (!CanCloseEditor())
            return;
        // reject() leads to done(), which would ask a second time without this flag.
        m_closeAgreed = true;
        reject();
        Q_EMIT QuitRequested();
        return;
    }
    reject();
}

void TEditImageForm::done(int result)
{
    // Every way of closing (buttons, Escape, the title bar) asks here first.
    const bool agreed = m_closeAgreed;
    // Cleared as soon as it is read, so one agreement covers one closing and the next asks again.
    m_closeAgreed = false;
    if (!agreed && !CanCloseEditor())
        return;
    // Reached only when the closing is settled; a refusal returns above with the dialog open and
    // the backups not flushed.
    image->FlushBackups();
    QDialog::done(result);
}
