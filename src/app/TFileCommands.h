#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QMenu;
class TForm1;
class Titemdataform;
struct TItemImageEdit;

// The commands on the file of the results grid's selected row, reached from
// the grid menu, the window's keys, grid clicks and the Open button. Every
// command does nothing while the grid holds no hit.
class TFileCommands : public QObject
{
    Q_OBJECT
public:
    explicit TFileCommands(TForm1 &form);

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

    // The menu state from the selected row's file name, set when a menu opens.
    void PopupMenu1Popup();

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
    // Commands reached by keys must not stay blocked by the state of the last menu shown.
    void restoreKeyState();
    // The image editor on an item's picture, for the item data dialog's Edit.
    bool editItemImage(TItemImageEdit &edit);

    TForm1 &f;
    Titemdataform *m_itemdataform;
};
