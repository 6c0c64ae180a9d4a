#include "app/TFileCommands.h"
#include "app/EditorHelp.h"

#include "app/TForm1.h"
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

void setActionEnabled(TForm1 &form, QAction *item, bool enabled)
{
    item->setEnabled(enabled);
    if (auto *copy = form.findChild<QAction *>(item->objectName() + QStringLiteral("_key")))
        copy->setEnabled(enabled);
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

TFileCommands::TFileCommands(TForm1 &form)
    : QObject(&form), f(form), m_itemdataform(new Titemdataform(form.prompter(), form.platform(), &form))
{
    connect(f.openitem, &QAction::triggered, this, &TFileCommands::openitemClick);
    connect(f.viewdataitem, &QAction::triggered, this, &TFileCommands::viewdataitemClick);
    connect(f.renameitem, &QAction::triggered, this, &TFileCommands::renameitemClick);
    connect(f.infopui, &QAction::triggered, this, &TFileCommands::infopuiClick);
    connect(f.removeinfopi, &QAction::triggered, this, &TFileCommands::removeinfopiClick);
    connect(f.deleteitem, &QAction::triggered, this, &TFileCommands::deleteitemClick);
    connect(f.setcreatedtimeitem, &QAction::triggered, this, &TFileCommands::setcreatedtimeitemClick);
    connect(f.setmodifieditem, &QAction::triggered, this, &TFileCommands::setmodifieditemClick);
    connect(f.copyitem, &QAction::triggered, this, &TFileCommands::copyitemClick);
    connect(f.copyfilename, &QAction::triggered, this, &TFileCommands::copyfilenameClick);
    connect(f.editimageitem, &QAction::triggered, this, &TFileCommands::editimageitemClick);
    connect(f.propertiesitem, &QAction::triggered, this, &TFileCommands::propertiesitemClick);
    connect(f.showinfolderitem, &QAction::triggered, this, &TFileCommands::showinfolderitemClick);
    connect(f.myrenamerbtn, &QPushButton::clicked, this, &TFileCommands::myrenamerbtnClick);
    m_itemdataform->EditImage = [this](TItemImageEdit &edit) { return editItemImage(edit); };
    for (QMenu *menu : {f.PopupMenu1, f.ShortcutsMenu}) {
        connect(menu, &QMenu::aboutToShow, this, &TFileCommands::PopupMenu1Popup);
        connect(menu, &QMenu::aboutToHide, this, &TFileCommands::restoreKeyState);
    }
}

bool TFileCommands::selectedHit(int *hitIndex, QString *path) const
{
    const THitListModel *model = f.grid->hitModel();
    const int row = f.grid->selectedRow();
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
    const tfileinfotype *hit = f.grid->hitModel()->hit(hitIndex);
    return hit && HitPath(*hit) == path;
}

void TFileCommands::fileNotFound(const QString &path)
{
    f.prompter().ShowInfoMessage(QStringLiteral("File not found"), FsDisplay(path));
}

void TFileCommands::PopupMenu1Popup()
{
    int hitIndex = -1;
    QString path;
    const QString name = selectedHit(&hitIndex, &path) ? FileNameOf(path) : QString();
    const bool tagged = HasInfoTagBeforeExtension(name);
    f.removeinfopi->setVisible(tagged);
    f.infopui->setVisible(!tagged);
    setActionEnabled(f, f.viewdataitem, f.enabledata);
    setActionEnabled(f, f.editimageitem, IsEditableImageName(name));
}

void TFileCommands::restoreKeyState()
{
    // The commands check their own conditions; the keys reach them whatever the menus showed.
    setActionEnabled(f, f.viewdataitem, true);
    setActionEnabled(f, f.editimageitem, true);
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
    const QString entryFile = HasEscapedBytes(path) ? QString() : f.platform().FindAssociatedProgram(path);
    if (!entryFile.isEmpty()) {
        QFile file(entryFile);
        const DesktopEntry entry =
            file.open(QIODevice::ReadOnly) ? ParseDesktopEntry(file.read(1024 * 1024)) : DesktopEntry();
        const QStringList terminal = entry.terminal ? f.platform().TerminalCommand() : QStringList();
        const QStringList command = LaunchCommandFor(entry, entryFile, path, terminal, &reason);
        if (!command.isEmpty()) {
            if (f.platform().StartProgram(command, entry.path))
                return;
            reason = QStringLiteral("The application \"%1\" could not be started.").arg(command.constFirst());
        }
    }
    // The desktop's own launcher gets the last word.
    const QString error = f.platform().ShellOpen(path);
    if (error.isEmpty())
        return;
    f.prompter().ShowInfoMessage(QStringLiteral("No application could open this file"),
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
    f.platform().ShowInFolder(path, [self, path](const QString &reason) {
        if (self)
            self->f.prompter().ShowInfoMessage(
                QStringLiteral("No application could show the folder of this file"),
                FsDisplay(path) + QStringLiteral("\r\n\r\n") + reason);
    });
}

void TFileCommands::viewdataitemClick()
{
    int hitIndex = -1;
    QString path;
    if (!f.enabledata || !selectedExistingHit(&hitIndex, &path))
        return;
    Titemdataform &form = *m_itemdataform;
    form.filename = path;
    const QRect main = f.frameGeometry();
    form.move(main.left() + main.width() - 40, main.top() + 100);
    KeepOnScreen(&form, false);
    form.locationsfilename = f.locationsfile;
    form.penwidth = f.penwidth;
    form.pencolor = f.pencolor;
    QStringList locations = LoadLocationList(f.locationsfile);
    form.SetLocationList(locations.isEmpty() ? DefaultLocations() : locations);
    const int result = f.ExecModal(form);
    // The row's data mark follows at once; a search may have replaced the list meanwhile.
    if (result == QDialog::Accepted && f.enabledata && hitStillIs(hitIndex, path)) {
        THitListModel *model = f.grid->hitModel();
        tfileinfotype &hit = model->hits()[size_t(hitIndex)];
        hit.hasdata = form.DataExists;
        hit.hasimage = form.DataExists && form.DataImageExists;
        model->hitChanged(hitIndex);
    }
    f.penwidth = form.penwidth;
    f.pencolor = form.pencolor;
}

void TFileCommands::renameitemClick()
{
    int hitIndex = -1;
    QString path;
    if (f.renaming || !selectedExistingHit(&hitIndex, &path))
        return;
    // A name that is not valid UTF-8 is edited in its shown form, each such byte as "\xE9", and read back.
    const QString name = FileNameOf(path);
    const QString answer = f.prompter().InputText(QStringLiteral("Rename file"), QStringLiteral("File name:"),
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
    if (f.renaming || !selectedExistingHit(&hitIndex, &path))
        return;
    const QString name = FileNameOf(path);
    if (ContainsInfoText(name)) {
        f.prompter().ShowInfoMessage(QStringLiteral("File name already contains the text \"[Info]\"."));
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
    if (f.renaming || !selectedHit(&hitIndex, &path))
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
    THitListModel *model = f.grid->hitModel();
    f.renaming = true;
    const auto clearRenaming = qScopeGuard([this] { f.renaming = false; });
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
        f.prompter().ShowInfoMessage(QStringLiteral("Could not rename file"), reason);
        return;
    }
    // The list may have been replaced while the name was asked for; only this file's hit changes.
    if (hitStillIs(hitIndex, oldPath)) {
        tfileinfotype &hit = model->hits()[size_t(hitIndex)];
        // A tag added to a name that is not valid UTF-8 keeps the rest of its bytes.
        const QByteArray bytes = FsEncode(newName);
        hit.filename = QString::fromUtf8(bytes);
        hit.filenamebytes = HasEscapedBytes(newName) ? bytes : QByteArray();
        model->hitChanged(hitIndex);
    }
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
        f.prompter().ShowInfoMessage(QStringLiteral("File not found"));
        return;
    }
    THitListModel *model = f.grid->hitModel();
    const bool hasdata = model->hit(hitIndex)->hasdata;
    // To the desktop's trash; for good only where the file system has none, and the question says so.
    const bool toTrash = HasTrashFor(path);
    const QString shown = FsDisplay(path);
    const QString detail =
        toTrash ? shown
                : shown + QStringLiteral("\r\n\r\nThere is no trash for this location: the file will be "
                                         "deleted for good.");
    if (!f.prompter().AskYesNo(QStringLiteral("Are you sure you want to delete this file?"), detail))
        return;
    // A file that cannot go to its trash stays where it is.
    if (!(toTrash ? MoveToTrash(path) : FsRemove(path))) {
        f.prompter().ShowInfoMessage(QStringLiteral("Could not delete file"), shown);
        return;
    }
    // A search may have replaced the list while the question was open.
    if (hitStillIs(hitIndex, path))
        model->removeHitRow(hitIndex);
    if (hasdata && f.prompter().AskYesNo(QStringLiteral("File has associated data."),
                                         QStringLiteral("Do you also want to delete associated data files?")))
        DeleteItemData(path, f.prompter(), toTrash);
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
    TSetFileTimeForm form(f.prompter(), &f);
    form.setFilename(path);
    form.setDisEnableFilename(true);
    form.setMode(creation ? mdcreationtime : mdmodifiedtime);
    f.ExecModal(form);
}

void TFileCommands::copyitemClick()
{
    int hitIndex = -1;
    QString path;
    if (!selectedHit(&hitIndex, &path))
        return;
    if (!FsExists(path)) {
        f.prompter().ShowInfoMessage(QStringLiteral("File not found"));
        return;
    }
    toClipboard([&] { f.platform().CopyFilesToClipboard({path}); });
}

void TFileCommands::copyfilenameClick()
{
    int hitIndex = -1;
    QString path;
    if (!selectedHit(&hitIndex, &path))
        return;
    // A path that is not valid UTF-8 goes as its URL, which keeps its bytes.
    toClipboard([&] { f.platform().CopyTextToClipboard(PathAsText(path)); });
}

void TFileCommands::toClipboard(const std::function<void()> &copy)
{
    try {
        copy();
    } catch (const NembrelError &error) {
        f.prompter().ShowInfoMessage(error.message());
    }
}

void TFileCommands::editimageitemClick()
{
    int hitIndex = -1;
    QString path;
    if (!selectedHit(&hitIndex, &path))
        return;
    if (!IsEditableImageName(FileNameOf(path))) {
        f.prompter().ShowInfoMessage(QStringLiteral("This program can only edit .JPG and .PNG files."));
        return;
    }
    TEditImageForm editor(f.prompter(), f.platform(), &f);
    ConnectEditorHelp(editor, f.prompter(), f.platform());
    editor.setSmoothing(false);
    editor.setShowHelpButton(true);
    if (QScreen *screen = f.screen()) {
        const int h = screen->availableGeometry().height();
        editor.resize(editor.width(), h - h / 10);
    }
    CentreOnScreen(&editor);
    editor.setWindowTitle(QStringLiteral("Edit image"));
    editor.image->SetFitImage(true);
    editor.LoadFile(path);
    editor.setAllowSelecting(true);
    editor.setPenwidth(f.penwidth);
    editor.setPencolor(PenColourOf(f.pencolor));
    editor.setStartInDrawingMode(true);
    editor.setShowColorCorrectionsButton(true);
    // A save that fails (it says why) shows the editor again with the picture as it was left,
    // so the changes are not lost with the window.
    while (f.ExecModal(editor) == QDialog::Accepted) {
        f.pencolor = StoredPenColour(editor.pencolor());
        f.penwidth = editor.penwidth();
        if (!editor.Modified() || editor.image->SaveImage(path, false))
            return;
    }
}

bool TFileCommands::editItemImage(TItemImageEdit &edit)
{
    // The item's picture is edited as a copy; the data dialog takes it back on OK.
    TEditImageForm editor(f.prompter(), f.platform(), edit.owner);
    ConnectEditorHelp(editor, f.prompter(), f.platform());
    editor.PromptToSaveChanges = false;
    editor.setWindowTitle(QStringLiteral("Edit image"));
    CentreOnScreen(&editor);
    editor.image->SetFitImage(true);
    editor.LoadPicture(edit.picture);
    editor.setAllowSelecting(true);
    editor.setPenwidth(edit.penwidth);
    editor.setPencolor(PenColourOf(edit.pencolor));
    editor.setStartInDrawingMode(true);
    if (f.ExecModal(editor) != QDialog::Accepted)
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
        f.platform().ShowFileProperties(path);
}

QString TFileCommands::RenamerProgramPath()
{
    return QStringLiteral("/usr/local/bin/myrenamer");
}

void TFileCommands::myrenamerbtnClick()
{
    if (!f.prompter().AskYesNo(QStringLiteral("Are you sure you want to format the filenames?")))
        return;
    {
        const HourglassScope busy;
        // An error of the outside program is not shown; the list is searched again in any case.
        f.platform().RunAndWait(RenamerProgramPath(), f.foldered->text());
    }
    f.findbtnClick();
}
