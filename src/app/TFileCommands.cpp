#include "app/TFileCommands.h"

#include "app/TForm1.h"
#include "base/MessagePump.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/Platform.h"
#include "base/Prompter.h"
#include "base/THourglass.h"
#include "base/WindowPosition.h"
#include "imaging/TMyImageScrollBox.h"
#include "imaging/editor/TEditImageForm.h"
#include "itemdata/ItemDataStore.h"
#include "search/InfoTag.h"
#include "search/SafeRename.h"
#include "search/THitListModel.h"
#include "search/TResultsGrid.h"
#include "search/TSetFileTimeForm.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>

namespace
{

// A name that would move the file out of its folder, or name no file at all.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

void setActionEnabled(TForm1 &form, QAction *item, bool enabled)
{
    item->setEnabled(enabled);
    if (auto *copy = form.findChild<QAction *>(item->objectName() + QStringLiteral("_key")))
        copy->setEnabled(enabled);
}

} // namespace

TFileCommands::TFileCommands(TForm1 &form) : QObject(&form), f(form)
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
    connect(f.myrenamerbtn, &QPushButton::clicked, this, &TFileCommands::myrenamerbtnClick);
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

bool TFileCommands::hitStillIs(int hitIndex, const QString &path) const
{
    const tfileinfotype *hit = f.grid->hitModel()->hit(hitIndex);
    return hit && JoinPath(hit->filepath, hit->filename) == path;
}

void TFileCommands::fileNotFound(const QString &path)
{
    f.prompter().ShowInfoMessage(QStringLiteral("File not found"), path);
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
    if (!selectedHit(&hitIndex, &path))
        return;
    QString program;
    const QString ext = UpperExtensionOf(FileNameOf(path));
    if (ext != QLatin1String(".EXE") && ext != QLatin1String(".COM") && ext != QLatin1String(".BAT"))
        program = f.platform().FindAssociatedProgram(path);
    if (!QFileInfo::exists(path)) {
        fileNotFound(path);
        return;
    }
    // A failure to open is not reported.
    if (!program.isEmpty())
        f.platform().ShellOpen(program, QLatin1Char('"') + path + QLatin1Char('"'));
    else
        f.platform().ShellOpen(path);
}

void TFileCommands::viewdataitemClick()
{
    int hitIndex = -1;
    QString path;
    if (!f.enabledata || !selectedHit(&hitIndex, &path))
        return;
    if (!QFileInfo::exists(path)) {
        fileNotFound(path);
        return;
    }
    // The item data window is opened here once it exists.
}

void TFileCommands::renameitemClick()
{
    int hitIndex = -1;
    QString path;
    if (f.renaming || !selectedHit(&hitIndex, &path))
        return;
    if (!QFileInfo::exists(path)) {
        fileNotFound(path);
        return;
    }
    const QString newName = f.prompter().InputText(
        QStringLiteral("Rename file"), QStringLiteral("File name:"), FileNameOf(path), -1, -1, -1);
    if (newName.isEmpty())
        return;
    renameSelected(hitIndex, path, newName);
}

void TFileCommands::infopuiClick()
{
    int hitIndex = -1;
    QString path;
    if (f.renaming || !selectedHit(&hitIndex, &path))
        return;
    if (!QFileInfo::exists(path)) {
        fileNotFound(path);
        return;
    }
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
    if (!isPlainFileName(newName) || !RenameFileNoReplace(oldPath, newPath)) {
        f.prompter().ShowInfoMessage(QStringLiteral("Could not rename file"),
                                     QStringLiteral("Is the file currently in use?"));
        return;
    }
    // The list may have been replaced while the name was asked for; only this file's hit changes.
    if (hitStillIs(hitIndex, oldPath)) {
        model->hits()[size_t(hitIndex)].filename = newName;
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
    if (!QFileInfo::exists(path)) {
        f.prompter().ShowInfoMessage(QStringLiteral("File not found"));
        return;
    }
    THitListModel *model = f.grid->hitModel();
    const bool hasdata = model->hit(hitIndex)->hasdata;
    if (!f.prompter().AskYesNo(QStringLiteral("Are you sure you want to delete this file?"), path))
        return;
    if (!QFile::remove(path)) {
        f.prompter().ShowInfoMessage(QStringLiteral("Could not delete file"), path);
        return;
    }
    // A search may have replaced the list while the question was open.
    if (hitStillIs(hitIndex, path))
        model->removeHitRow(hitIndex);
    if (hasdata && f.prompter().AskYesNo(QStringLiteral("File has associated data."),
                                         QStringLiteral("Do you also want to delete associated data files?")))
        DeleteItemData(path, f.prompter());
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
    if (!selectedHit(&hitIndex, &path))
        return;
    if (!QFileInfo::exists(path)) {
        fileNotFound(path);
        return;
    }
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
    if (!QFileInfo::exists(path)) {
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
    toClipboard([&] { f.platform().CopyTextToClipboard(path); });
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
    // The main window keeps its pen colour as 0x00BBGGRR.
    editor.setPenwidth(f.penwidth);
    editor.setPencolor(QColor(f.pencolor & 0xFF, (f.pencolor >> 8) & 0xFF, (f.pencolor >> 16) & 0xFF));
    editor.setStartInDrawingMode(true);
    editor.setShowColorCorrectionsButton(true);
    if (f.ExecModal(editor) != QDialog::Accepted)
        return;
    const QColor c = editor.pencolor();
    f.pencolor = c.red() | (c.green() << 8) | (c.blue() << 16);
    f.penwidth = editor.penwidth();
    if (editor.Modified())
        editor.image->SaveImage(path, false);
}

void TFileCommands::propertiesitemClick()
{
    int hitIndex = -1;
    QString path;
    if (selectedHit(&hitIndex, &path) && QFileInfo::exists(path))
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
