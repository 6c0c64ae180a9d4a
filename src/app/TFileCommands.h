#pragma once

#include <QObject>
#include <QString>
#include <functional>

class Platform;
class Prompter;
class QAction;
class QDialog;
class QImage;
class QMenu;
class QPushButton;
class QWidget;
class TEditImageForm;
class TResultsGrid;
class Titemdataform;
struct TItemImageEdit;

// What the file commands need from the window that lists the hits, beyond its
// controls: the settings they read and write, and a new search when the
// folder changed under the list. The window implements it.
class FileCommandsHost
{
public:
    virtual ~FileCommandsHost() = default;
    // Runs a modal dialog; tests answer it without a person.
    virtual int execModal(QDialog &dialog) = 0;
    // The Data column and the item data dialog are on.
    virtual bool dataEnabled() const = 0;
    // A click on a row opens its file; otherwise a double click does.
    virtual bool singleClickOpens() const = 0;
    // The list of storage locations offered in the item data dialog.
    virtual QString locationsFile() const = 0;
    // The pen the editors start with; a colour is 0x00BBGGRR.
    virtual int penWidth() const = 0;
    virtual int penColour() const = 0;
    virtual void setPenSettings(int width, int colour) = 0;
    // While a rename runs, another is refused and the folder watcher's notices are ignored.
    virtual bool isRenaming() const = 0;
    virtual void setRenaming(bool renaming) = 0;
    // The folder searched, as its box shows it.
    virtual QString searchFolder() const = 0;
    // Searches again, as the Find button does.
    virtual void searchAgain() = 0;
};

// The commands on the file of the results grid's selected row, reached from
// the grid menu, the window's keys, grid clicks and the Open button. Every
// command does nothing while the grid holds no hit. A new command is one more
// action in Controls, connected in the constructor, and a slot here.
class TFileCommands : public QObject
{
    Q_OBJECT
public:
    // The window's controls the commands act on. Each action named NAME may
    // have a copy "NAME_key" under the window that carries its key.
    struct Controls {
        QWidget *window; // owner of the dialogs, and where they are placed
        TResultsGrid *grid;
        QMenu *popupMenu;     // the grid's menu
        QMenu *shortcutsMenu; // the hidden menu of the key copies
        QPushButton *myrenamerbtn;
        QAction *openitem;
        QAction *viewdataitem;
        QAction *renameitem;
        QAction *infopui;
        QAction *removeinfopi;
        QAction *deleteitem;
        QAction *setcreatedtimeitem;
        QAction *setmodifieditem;
        QAction *copyitem;
        QAction *copyfilename;
        QAction *editimageitem;
        QAction *propertiesitem;
        QAction *showinfolderitem;
    };
    TFileCommands(Prompter &prompter, Platform &platform, const Controls &controls, FileCommandsHost &host);

    void openitemClick();
    void viewdataitemClick();
    void renameitemClick();
    void infopuiClick();
    void removeinfopiClick();
    void deleteitemClick();
    void setcreatedtimeitemClick();
    void setmodifieditemClick();
    void copyitemClick();
    void copyfilenameClick();
    void editimageitemClick();
    void propertiesitemClick();
    void showinfolderitemClick();

    // Developer mode: runs the outside renaming program on the search folder, then searches again.
    void myrenamerbtnClick();
    // Where that program lives.
    static QString RenamerProgramPath();

    // The grid's gestures: a click on the Data column opens the item data, a
    // click (or double click) on a row and Enter open the file.
    void gridClickCell(int row, int column);
    void gridDblClick(int row);
    void gridEnter(int row);

    // The menu state from the selected row's file name, set when a menu opens.
    void PopupMenu1Popup();

    // The editor on a picture file, showing picture (kept when the program was ended) as its
    // unsaved changes.
    void restorePicture(const QString &path, const QImage &picture);
    // The item data window on an item, with a kept note and location as its unsaved changes.
    void restoreNote(const QString &path, const QString &text, const QString &location);
    // The item data window on an item, with a kept picture as its unsaved picture.
    void restoreItemPicture(const QString &path, const QImage &picture);

    // The item data window, made once with the main window and reused for every item.
    Titemdataform *itemdataform() const { return m_itemdataform; }

private:
    // The selected row's hit index and full path; false when the row has no hit.
    bool selectedHit(int *hitIndex, QString *path) const;
    // The same for a file that still exists; a vanished file is reported and gives false.
    bool selectedExistingHit(int *hitIndex, QString *path);
    // False when the list was replaced and the hit index now names another file.
    bool hitStillIs(int hitIndex, const QString &path) const;
    // Renames the hit's file in its folder and keeps its row and data in step.
    void renameSelected(int hitIndex, const QString &oldPath, const QString &newName);
    // Runs a clipboard copy; a clipboard that cannot be used is reported, not thrown.
    void toClipboard(const std::function<void()> &copy);
    void setFileTime(bool creation);
    void fileNotFound(const QString &path);
    void setActionEnabled(QAction *item, bool enabled);
    // Commands reached by keys must not stay blocked by the state of the last menu shown.
    void restoreKeyState();
    // The editor on a picture file; what it is accepted with is saved there.
    void editImageFile(const QString &path, const QImage *unsavedPicture);
    // The item data window, set up for an item and run; its unsaved note is kept if the program is ended.
    int runItemData(const QString &path);
    // The image editor on an item's picture, for the item data dialog's Edit.
    bool editItemImage(TItemImageEdit &edit);

    Prompter &m_prompter;
    Platform &m_platform;
    Controls c;
    FileCommandsHost &m_host;
    Titemdataform *m_itemdataform;
    // The editor on the item data window's picture, while it is open.
    TEditImageForm *m_itemEditor = nullptr;
};
