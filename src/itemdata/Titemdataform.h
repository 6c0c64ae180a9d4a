#pragma once

#include "itemdata/ItemData.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class Platform;
class Prompter;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;
class TbwMemoDialog;
class TMyImageScrollBox;

// What the image editor gets and gives back when the user edits the item's picture.
struct TItemImageEdit {
    QWidget *owner = nullptr; // the window the editor belongs to
    QImage picture;           // a copy of the shown picture; the edited one on return
    int penwidth = 0;
    int pencolor = 0;
    bool modified = false; // the editor changed the picture
};

// The modal window in which the user views and edits the associated data of
// one listed file: its note, its location and its picture. Made once and
// reused: the opener sets filename, locationsfilename, the pen and the list of
// locations, shows it, and after OK reads DataExists and DataImageExists.
class Titemdataform : public QDialog
{
    Q_OBJECT
public:
    Titemdataform(Prompter &prompter, Platform &platform, QWidget *parent = nullptr);
    ~Titemdataform() override;

    // Set by the opener before showing.
    QString filename;
    QString locationsfilename;
    int penwidth = 8;
    int pencolor = 255;
    // After a save: which of the item's files exist.
    bool DataExists = false;
    bool DataTextFileExists = false;
    bool DataImageExists = false;

    // Runs the image editor on the picture; true when the user accepted the edit.
    // Unset, Edit does nothing beyond its check.
    std::function<bool(TItemImageEdit &)> EditImage;

    // Controls
    QLabel *locationlabel;
    QComboBox *locationcb;
    QPushButton *locationsbtn;
    QLabel *Label1;
    QPlainTextEdit *memo;
    QLabel *imagelabel;
    TMyImageScrollBox *image;
    QGroupBox *imagegb;
    QPushButton *loadbtn;
    QPushButton *clearimagebtn;
    QPushButton *copybtn;
    QPushButton *pastebtn;
    QPushButton *editbtn;
    QToolButton *zoominbtn;
    QToolButton *zoomoutbtn;
    QPushButton *clearallbtn;
    QPushButton *cleanupbtn;
    QPushButton *savebtn;
    QPushButton *cancelbtn;
    QStatusBar *sb;
    TbwMemoDialog *bwMemoDialog;

    // The list of locations to pick from, "None" first: selects it and shows the location controls.
    void SetLocationList(const QStringList &locations);
    // Any of the note, the location choice and the picture changed since loading or saving.
    bool Modified() const;
    bool LocationModified() const { return locationmodified; }
    // The note and its location as they would be saved, and whether either changed since.
    bool NoteModified() const;
    QString NoteText() const;
    QString NoteLocation() const;
    // The next showing fills in this note and location, kept when the program was ended, as
    // unsaved changes over what the item's files hold.
    void RestoreNote(const QString &text, const QString &location);
    // The same for a kept picture, shown as the unsaved picture.
    void RestorePicture(const QImage &picture);

    // Handlers
    void FormActivate();
    // False when something could not be written; the window then stays open.
    bool Save();
    void savebtnClick();
    void loadbtnClick();
    void clearimagebtnClick();
    void clearallbtnClick();
    void cleanupbtnClick();
    void copybtnClick();
    void pastebtnClick();
    void editbtnClick();
    void zoominbtnClick();
    void zoomoutbtnClick();
    void locationsbtnClick();
    void locationcbChange();
    void DropFiles(const QStringList &paths);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void layOut();
    void loadNote();
    void loadImage();
    void pictureShown();
    // Closes as cancelled once the event loop runs, without the close query.
    void abandon();
    // The shown note, location and picture into m_data, as the store is to save them.
    void takeNoteFromControls();
    void takePictureFromView();
    bool saveNote();
    bool saveImage();
    // Whether the user agrees to replace the file that another window saved meanwhile.
    bool askReplace(const TItemDataOutcome &changed, const QString &what);
    void showLocationControls(bool show);
    // unlisted: select is the location of the note that is not in the list; it stays as an entry.
    void fillLocations(const QStringList &locations, const QString &select, bool unlisted);
    bool isUnlistedLocation(int index) const;
    void showUnlistedLocation(const QString &name);
    void dropUnlistedLocation();
    static constexpr int kUnlistedRole = Qt::UserRole + 1;

    Prompter &m_prompter;
    Platform &m_platform;
    QString ItemDatafolder;
    bool locationmodified = false;
    // The item's data as read and last saved; the controls hold the edits until a save.
    TItemData m_data;
    // A locked note (m_data.noteLock) is shown read-only and never written.
    bool noteLocked() const { return m_data.noteLock != TItemData::NoteLock::None; }
    bool m_closing = false;
    // Kept work for the next showing.
    struct TRestoredWork {
        std::optional<std::pair<QString, QString>> note; // text, location
        QImage picture;
    };
    void showRestored(const TRestoredWork &restored);
    TRestoredWork m_restored;
};
