#include "app/TFileCommands.h"
#include "app/EditorHelp.h"

#include "base/DesktopEntry.h"
#include "base/FileSystemName.h"
#include "base/MessagePump.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/Platform.h"
#include "base/Prompter.h"
#include "base/SafeRename.h"
#include "base/THourglass.h"
#include "base/Trash.h"
#include "base/UnsavedWork.h"
#include "base/WindowPosition.h"
#include "imaging/editor/TEditImageForm.h"
#include "imaging/view/TMyImageScrollBox.h"
#include "itemdata/ItemDataStore.h"
#include "itemdata/LocationList.h"
#include "itemdata/Titemdataform.h"
#include "search/InfoTag.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"
#include "search/TSetFileTimeForm.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>

#include <cerrno>

namespace
{

// Why a new name cannot be used in the file's folder; empty when it can.
QString unusableNameReason(const QString &name)
{
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("A file name cannot contain \"/\".");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("\"%1\" is not a file name.").arg(name);
    return QString();
}

// The main window and the item data dialog keep the pen colour as 0x00BBGGRR.
QColor PenColourOf(int stored)
{
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

int StoredPenColour(const QColor &colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

} // namespace

TFileCommands::TFileCommands(Prompter &prompter, Platform &platform, const Controls &controls,
                             FileCommandsHost &host)
    : QObject(controls.window), m_prompter(prompter), m_platform(platform), c(controls), m_host(host),
      m_itemdataform(new Titemdataform(prompter, platform, controls.window))
{
    connect(c.openitem, &QAction::triggered, this, &TFileCommands::openitemClick);
    connect(c.viewdataitem, &QAction::triggered, this, &TFileCommands::viewdataitemClick);
    connect(c.renameitem, &QAction::triggered, this, &TFileCommands::renameitemClick);
    connect(c.infopui, &QAction::triggered, this, &TFileCommands::infopuiClick);
    connect(c.removeinfopi, &QAction::triggered, this, &TFileCommands::removeinfopiClick);
    connect(c.deleteitem, &QAction::triggered, this, &TFileCommands::deleteitemClick);
    connect(c.setcreatedtimeitem, &QAction::triggered, this, &TFileCommands::setcreatedtimeitemClick);
    connect(c.setmodifieditem, &QAction::triggered, this, &TFileCommands::setmodifieditemClick);
    connect(c.copyitem, &QAction::triggered, this, &TFileCommands::copyitemClick);
    connect(c.copyfilename, &QAction::triggered, this, &TFileCommands::copyfilenameClick);
    connect(c.editimageitem, &QAction::triggered, this, &TFileCommands::editimageitemClick);
    connect(c.propertiesitem, &QAction::triggered, this, &TFileCommands::propertiesitemClick);
    connect(c.showinfolderitem, &QAction::triggered, this, &TFileCommands::showinfolderitemClick);
    connect(c.myrenamerbtn, &QPushButton::clicked, this, &TFileCommands::myrenamerbtnClick);
    connect(c.grid, &TResultsGrid::gridClickCell, this, &TFileCommands::gridClickCell);
    connect(c.grid, &TResultsGrid::gridDblClick, this, &TFileCommands::gridDblClick);
    connect(c.grid, &TResultsGrid::gridEnter, this, &TFileCommands::gridEnter);
    m_itemdataform->EditImage = [this](TItemImageEdit &edit) { return editItemImage(edit); };
    for (QMenu *menu : {c.popupMenu, c.shortcutsMenu}) {
        connect(menu, &QMenu::aboutToShow, this, &TFileCommands::PopupMenu1Popup);
        connect(menu, &QMenu::aboutToHide, this, &TFileCommands::restoreKeyState);
    }
}

void TFileCommands::setActionEnabled(QAction *item, bool enabled)
{
    item->setEnabled(enabled);
    if (auto *copy = c.window->findChild<QAction *>(item->objectName() + QStringLiteral("_key")))
        copy->setEnabled(enabled);
}

// The gestures go through the actions, so that an action switched off does nothing here either.
void TFileCommands::gridClickCell(int row, int column)
{
    if (column == THitListModel::DataColumn && m_host.dataEnabled()) {
        c.viewdataitem->trigger();
        return;
    }
    if (row >= 0 && c.grid->hitModel()->hitIndexOfRow(row) >= 0 && m_host.singleClickOpens())
        c.openitem->trigger();
}

void TFileCommands::gridDblClick(int row)
{
    // With single-click opening, the gesture's first click has opened the file already.
    if (row >= 0 && !m_host.singleClickOpens())
        c.openitem->trigger();
}

void TFileCommands::gridEnter(int row)
{
    if (row >= 0)
        c.openitem->trigger();
}

bool TFileCommands::selectedHit(int *hitIndex, QString *path) const
{
    const THitListModel *model = c.grid->hitModel();
    const int row = c.grid->selectedRow();
    *hitIndex = model->hitIndexOfRow(row);
    if (*hitIndex < 0)
        return false;
    *path = model->GetHitPath(row);
    return !path->isEmpty();
}

bool TFileCommands::selectedExistingHit(int *hitIndex, QString *path)
{
    if (!selectedHit(hitIndex, path))
        return false;
    if (FsExists(*path))
        return true;
    fileNotFound(*path);
    return false;
}

bool TFileCommands::hitStillIs(int hitIndex, const QString &path) const
{
    const tfileinfotype *hit = c.grid->hitModel()->hit(hitIndex);
    return hit && HitPath(*hit) == path;
}

void TFileCommands::fileNotFound(const QString &path)
{
    m_prompter.ShowInfoMessage(QStringLiteral("File not found"), FsDisplay(path));
}

void TFileCommands::PopupMenu1Popup()
{
    int hitIndex = -1;
    QString path;
    const QString name = selectedHit(&hitIndex, &path) ? FileNameOf(path) : QString();
    const bool tagged = HasInfoTagBeforeExtension(name);
    c.removeinfopi->setVisible(tagged);
    c.infopui->setVisible(!tagged);
    setActionEnabled(c.viewdataitem, m_host.dataEnabled());
    setActionEnabled(c.editimageitem, IsEditableImageName(name));
}

void TFileCommands::restoreKeyState()
{
    // The commands check their own conditions; the keys reach them whatever the menus showed.
    setActionEnabled(c.viewdataitem, true);
    setActionEnabled(c.editimageitem, true);
}

void TFileCommands::openitemClick()
{
    int hitIndex = -1;
    QString path;
    if (!selectedExistingHit(&hitIndex, &path))
        return;
    // The file goes to the application the desktop opens its type with; it is never run itself.
    QString reason;
    // A program's arguments are text; a name that is not valid UTF-8 reaches
    // the desktop only as a URL, which keeps its bytes.
    const QString entryFile = HasEscapedBytes(path) ? QString() : m_platform.FindAssociatedProgram(path);
    if (!entryFile.isEmpty()) {
        QFile file(entryFile);
        const DesktopEntry entry =
            file.open(QIODevice::ReadOnly) ? ParseDesktopEntry(file.read(1024 * 1024)) : DesktopEntry();
        const QStringList terminal = entry.terminal ? m_platform.TerminalCommand() : QStringList();
        const QStringList command = LaunchCommandFor(entry, entryFile, path, terminal, &reason);
        if (!command.isEmpty()) {
            if (m_platform.StartProgram(command, entry.path))
                return;
            reason = QStringLiteral("The application \"%1\" could not be started.").arg(command.constFirst());
        }
    }
    // The desktop's own launcher gets the last word.
    const QString error = m_platform.ShellOpen(path);
    if (error.isEmpty())
        return;
    m_prompter.ShowInfoMessage(QStringLiteral("No application could open this file"),
                               FsDisplay(path) + QStringLiteral("\r\n\r\n") +
                                   (reason.isEmpty() ? error : reason));
}

void TFileCommands::showinfolderitemClick()
{
    int hitIndex = -1;
    QString path;
    if (!selectedHit(&hitIndex, &path))
        return;
    if (!FsExists(path)) {
        fileNotFound(path);
        return;
    }
    // The answer may come after the window closed.
    const QPointer<TFileCommands> self(this);
    m_platform.ShowInFolder(path, [self, path](const QString &reason) {
        if (self)
            self->m_prompter.ShowInfoMessage(
                QStringLiteral("No application could show the folder of this file"),
                FsDisplay(path) + QStringLiteral("\r\n\r\n") + reason);
    });
}

void TFileCommands::viewdataitemClick()
{
    int hitIndex = -1;
    QString path;
    if (!m_host.dataEnabled() || !selectedExistingHit(&hitIndex, &path))
        return;
    const int result = runItemData(path);
    if (UnsavedWork::ProgramEnding())
        return;
    Titemdataform &form = *m_itemdataform;
    // The row's data mark follows at once; a search may have replaced the list meanwhile.
    if (result == QDialog::Accepted && m_host.dataEnabled() && hitStillIs(hitIndex, path)) {
        c.grid->hitModel()->setItemData(hitIndex, form.DataExists, form.DataImageExists);
    }
    m_host.setPenSettings(form.penwidth, form.pencolor);
}

int TFileCommands::runItemData(const QString &path)
{
    Titemdataform &form = *m_itemdataform;
    form.filename = path;
    const QRect main = c.window->frameGeometry();
    form.move(main.left() + main.width() - 40, main.top() + 100);
    KeepOnScreen(&form, false);
    form.locationsfilename = m_host.locationsFile();
    form.penwidth = m_host.penWidth();
    form.pencolor = m_host.penColour();
    QStringList locations = LoadLocationList(m_host.locationsFile());
    form.SetLocationList(locations.isEmpty() ? DefaultLocations() : locations);
    const UnsavedWork::Scope keepNote([&form, path]() -> std::optional<UnsavedPiece> {
        if (!form.NoteModified())
            return std::nullopt;
        return NoteKept(path, form.NoteText(), form.NoteLocation());
    });
    // The picture in its editor, else the one the window shows.
    const UnsavedWork::Scope keepPicture([this, &form, path]() -> std::optional<UnsavedPiece> {
        if (m_itemEditor && m_itemEditor->Modified())
            return ItemPictureKept(path, m_itemEditor->Picture());
        if (form.image->Modified() && !form.image->Empty())
            return ItemPictureKept(path, form.image->Bitmap());
        return std::nullopt;
    });
    return m_host.execModal(form);
}

void TFileCommands::restoreNote(const QString &path, const QString &text, const QString &location)
{
    m_itemdataform->RestoreNote(text, location);
    runItemData(path);
    if (!UnsavedWork::ProgramEnding())
        m_host.setPenSettings(m_itemdataform->penwidth, m_itemdataform->pencolor);
}

void TFileCommands::restoreItemPicture(const QString &path, const QImage &picture)
{
    m_itemdataform->RestorePicture(picture);
    runItemData(path);
    if (!UnsavedWork::ProgramEnding())
        m_host.setPenSettings(m_itemdataform->penwidth, m_itemdataform->pencolor);
}

void TFileCommands::renameitemClick()
{
    int hitIndex = -1;
    QString path;
    if (m_host.isRenaming() || !selectedExistingHit(&hitIndex, &path))
        return;
    // A name that is not valid UTF-8 is edited in its shown form, each such byte as "\xE9", and read back.
    const QString name = FileNameOf(path);
    const QString answer = m_prompter.InputText(QStringLiteral("Rename file"), QStringLiteral("File name:"),
                                                FsDisplay(name), -1, -1, -1, QChar(), true);
    const QString newName = HasEscapedBytes(name) ? FsFromDisplay(answer) : answer;
    if (newName.isEmpty() || newName == name)
        return;
    renameSelected(hitIndex, path, newName);
}

void TFileCommands::infopuiClick()
{
    int hitIndex = -1;
    QString path;
    if (m_host.isRenaming() || !selectedExistingHit(&hitIndex, &path))
        return;
    const QString name = FileNameOf(path);
    if (ContainsInfoText(name)) {
        m_prompter.ShowInfoMessage(QStringLiteral("File name already contains the text \"[Info]\"."));
        return;
    }
    const QString tagged = InfoTaggedName(name);
    if (!tagged.isEmpty())
        renameSelected(hitIndex, path, tagged);
}

void TFileCommands::removeinfopiClick()
{
    int hitIndex = -1;
    QString path;
    if (m_host.isRenaming() || !selectedHit(&hitIndex, &path))
        return;
    // No existence check of its own: a vanished file fails the rename.
    const QString untagged = InfoUntaggedName(FileNameOf(path));
    if (!untagged.isEmpty())
        renameSelected(hitIndex, path, untagged);
}

void TFileCommands::renameSelected(int hitIndex, const QString &oldPath, const QString &newName)
{
    if (newName == FileNameOf(oldPath))
        return;
    THitListModel *model = c.grid->hitModel();
    m_host.setRenaming(true);
    const auto clearRenaming = qScopeGuard([this] { m_host.setRenaming(false); });
    const QString newPath = JoinPath(FolderOf(oldPath), newName);
    QString reason = unusableNameReason(newName);
    if (reason.isEmpty() && !RenameFileNoReplace(oldPath, newPath)) {
        const int error = errno;
        if (error == EEXIST)
            reason =
                QStringLiteral("A file named \"%1\" already exists in this folder.").arg(FsDisplay(newName));
        else if (error == ENOENT && !FsExists(oldPath))
            reason = QStringLiteral("The file no longer exists.");
        else
            reason = error != 0 ? qt_error_string(error) : QStringLiteral("Is the file currently in use?");
    }
    if (!reason.isEmpty()) {
        m_prompter.ShowInfoMessage(QStringLiteral("Could not rename file"), reason);
        return;
    }
    // The list may have been replaced while the name was asked for; only this file's hit changes.
    // A tag added to a name that is not valid UTF-8 keeps the rest of its bytes.
    if (hitStillIs(hitIndex, oldPath))
        model->renameHit(hitIndex, FsEncode(newName));
    // Lets the folder watcher's notice of this rename arrive while it is ignored.
    PumpMessagesFor(250);
    RenameItemData(oldPath, newName);
}

void TFileCommands::deleteitemClick()
{
    int hitIndex = -1;
    QString path;
    if (!selectedHit(&hitIndex, &path))
        return;
    if (!FsExists(path)) {
        m_prompter.ShowInfoMessage(QStringLiteral("File not found"));
        return;
    }
    THitListModel *model = c.grid->hitModel();
    const bool hasdata = model->hit(hitIndex)->hasdata;
    // To the desktop's trash; for good only where the file system has none, and the question says so.
    const bool toTrash = HasTrashFor(path);
    const QString shown = FsDisplay(path);
    const QString detail =
        toTrash ? shown
                : shown + QStringLiteral("\r\n\r\nThere is no trash for this location: the file will be "
                                         "deleted for good.");
    if (!m_prompter.AskYesNo(QStringLiteral("Are you sure you want to delete this file?"), detail))
        return;
    // A file that cannot go to its trash stays where it is.
    if (!(toTrash ? MoveToTrash(path) : FsRemove(path))) {
        m_prompter.ShowInfoMessage(QStringLiteral("Could not delete file"), shown);
        return;
    }
    // A search may have replaced the list while the question was open.
    if (hitStillIs(hitIndex, path))
        model->removeHitRow(hitIndex);
    if (hasdata && m_prompter.AskYesNo(QStringLiteral("File has associated data."),
                                       QStringLiteral("Do you also want to delete associated data files?")))
        DeleteItemData(path, m_prompter, toTrash);
}

void TFileCommands::setcreatedtimeitemClick()
{
    setFileTime(true);
}

void TFileCommands::setmodifieditemClick()
{
    setFileTime(false);
}

void TFileCommands::setFileTime(bool creation)
{
    int hitIndex = -1;
    QString path;
    if (!selectedExistingHit(&hitIndex, &path))
        return;
    TSetFileTimeForm form(m_prompter, c.window);
    form.setFilename(path);
    form.setDisEnableFilename(true);
    form.setMode(creation ? mdcreationtime : mdmodifiedtime);
    m_host.execModal(form);
}

void TFileCommands::copyitemClick()
{
    int hitIndex = -1;
    QString path;
    if (!selectedHit(&hitIndex, &path))
        return;
    if (!FsExists(path)) {
        m_prompter.ShowInfoMessage(QStringLiteral("File not found"));
        return;
    }
    toClipboard([&] { m_platform.CopyFilesToClipboard({path}); });
}

void TFileCommands::copyfilenameClick()
{
    int hitIndex = -1;
    QString path;
    if (!selectedHit(&hitIndex, &path))
        return;
    // A path that is not valid UTF-8 goes as its URL, which keeps its bytes.
    toClipboard([&] { m_platform.CopyTextToClipboard(PathAsText(path)); });
}

void TFileCommands::toClipboard(const std::function<void()> &copy)
{
    try {
        copy();
    } catch (const NembrelError &error) {
        m_prompter.ShowInfoMessage(error.message());
    }
}

void TFileCommands::editimageitemClick()
{
    int hitIndex = -1;
    QString path;
    if (!selectedHit(&hitIndex, &path))
        return;
    if (!IsEditableImageName(FileNameOf(path))) {
        m_prompter.ShowInfoMessage(QStringLiteral("This program can only edit .JPG and .PNG files."));
        return;
    }
    editImageFile(path, nullptr);
}

void TFileCommands::restorePicture(const QString &path, const QImage &picture)
{
    editImageFile(path, &picture);
}

void TFileCommands::editImageFile(const QString &path, const QImage *unsavedPicture)
{
    TEditImageForm editor(m_prompter, m_platform, c.window);
    ConnectEditorHelp(editor, m_prompter, m_platform);
    editor.setSmoothing(false);
    editor.setShowHelpButton(true);
    if (QScreen *screen = c.window->screen()) {
        const int h = screen->availableGeometry().height();
        editor.resize(editor.width(), h - h / 10);
    }
    CentreOnScreen(&editor);
    editor.setWindowTitle(QStringLiteral("Edit image"));
    editor.image->SetFitImage(true);
    editor.LoadFile(path);
    if (unsavedPicture) {
        // One undo step away from the file as it is, and still the file's photo: what it carries
        // besides its pixels goes with it.
        const PictureMetadata carried = editor.image->Metadata();
        editor.image->backupimage();
        editor.image->PastePicture(*unsavedPicture);
        editor.image->SetMetadata(carried);
        editor.ShowImageSize();
    }
    editor.setAllowSelecting(true);
    editor.setPenwidth(m_host.penWidth());
    editor.setPencolor(PenColourOf(m_host.penColour()));
    editor.setStartInDrawingMode(true);
    editor.setShowColorCorrectionsButton(true);
    const UnsavedWork::Scope keep([&editor, path]() -> std::optional<UnsavedPiece> {
        if (!editor.Modified())
            return std::nullopt;
        return PictureKept(path, editor.Picture());
    });
    // A save that fails (it says why) shows the editor again with the picture as it was left,
    // so the changes are not lost with the window. A program that is ending saves nothing:
    // the picture has been kept for the next start.
    while (!UnsavedWork::ProgramEnding() && m_host.execModal(editor) == QDialog::Accepted &&
           !UnsavedWork::ProgramEnding()) {
        m_host.setPenSettings(editor.penwidth(), StoredPenColour(editor.pencolor()));
        if (!editor.Modified() || editor.image->SaveImage(path, false))
            return;
    }
}

bool TFileCommands::editItemImage(TItemImageEdit &edit)
{
    // The item's picture is edited as a copy; the data dialog takes it back on OK.
    TEditImageForm editor(m_prompter, m_platform, edit.owner);
    ConnectEditorHelp(editor, m_prompter, m_platform);
    editor.PromptToSaveChanges = false;
    editor.setWindowTitle(QStringLiteral("Edit image"));
    CentreOnScreen(&editor);
    editor.image->SetFitImage(true);
    editor.LoadPicture(edit.picture);
    editor.setAllowSelecting(true);
    editor.setPenwidth(edit.penwidth);
    editor.setPencolor(PenColourOf(edit.pencolor));
    editor.setStartInDrawingMode(true);
    m_itemEditor = &editor;
    const auto noEditor = qScopeGuard([this] { m_itemEditor = nullptr; });
    if (m_host.execModal(editor) != QDialog::Accepted || UnsavedWork::ProgramEnding())
        return false;
    edit.modified = editor.Modified();
    if (edit.modified)
        edit.picture = editor.Picture();
    edit.penwidth = editor.penwidth();
    edit.pencolor = StoredPenColour(editor.pencolor());
    return true;
}

void TFileCommands::propertiesitemClick()
{
    int hitIndex = -1;
    QString path;
    if (selectedHit(&hitIndex, &path) && FsExists(path))
        m_platform.ShowFileProperties(path);
}

QString TFileCommands::RenamerProgramPath()
{
    return QStringLiteral("/usr/local/bin/myrenamer");
}

void TFileCommands::myrenamerbtnClick()
{
    if (!m_prompter.AskYesNo(QStringLiteral("Are you sure you want to format the filenames?")))
        return;
    {
        const HourglassScope busy;
        // An error of the outside program is not shown; the list is searched again in any case.
        m_platform.RunAndWait(RenamerProgramPath(), m_host.searchFolder());
    }
    m_host.searchAgain();
}
