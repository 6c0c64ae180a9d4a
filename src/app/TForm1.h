#pragma once

#include "app/TFileCommands.h"
#include "search/MarketplaceFilter.h"

#include <QList>
#include <QMainWindow>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QTableView;
class QToolButton;
class Platform;
class Prompter;
class TIniSettings;
class TFormPreview;
class TFormSearch;
class TRecentSearchMemory;
class TResultsGrid;
struct SearchQuery;

// The main window: the search box, the results grid, the folder row and the
// window's settings. The search and the file commands are helpers that know
// only what this window hands them; it wires their signals to its controls.
class TForm1 : public QMainWindow, private FileCommandsHost
{
    Q_OBJECT
public:
    TForm1(Prompter &prompter, Platform &platform, TIniSettings &settings, const QStringList &arguments,
           QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls
    QLabel *Label2;
    QLineEdit *finded;
    QToolButton *clearsearchbtn;
    QPushButton *findbtn;
    // Shows and hides the preview pane beside the grid (also F3).
    QPushButton *previewbtn;
    QPushButton *myrenamerbtn;
    QCheckBox *ebayarchivecb;
    QRadioButton *allrb;
    QRadioButton *bothrb;
    QRadioButton *ebayrb;
    QRadioButton *alirb;
    QPushButton *updatelocationsbtn;
    QPushButton *optionsbtn;
    QToolButton *timebtn;
    TResultsGrid *grid;
    QLabel *Label1;
    QLineEdit *foldered;
    QPushButton *browsebtn;
    QCheckBox *recursecb;
    // "Notes": notes and locations are searched too; "Location": only the items kept there.
    QCheckBox *notescb;
    QCheckBox *wordscb; // "Words": the search text is a query (SearchQuery::words)
    QLabel *findlocationlabel;
    QComboBox *findlocationcb;
    QPushButton *helpbtn;
    QPushButton *aboutbtn;
    QPushButton *openbtn;
    QStatusBar *sb;
    // The status bar's one panel: a permanent label, so menu hints never hide the count.
    QLabel *sbpanel;
    QMenu *PopupMenu1;
    QMenu *ShortcutsMenu;
    // Waits for a pause in typing before the folder box's text is searched.
    QTimer *folderTimer;

    // Grid menu items; the shortcut menu holds copies that carry the keys.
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

    // Fields
    bool renaming = false;
    bool onmycomputer = false;
    bool SearchingEbayArchive = false;
    QString locationsfile;
    bool enabledata = true;
    int penwidth = 8;
    int pencolor = 255;
    bool singleclick = true;
    // What the walk enters (the options dialog).
    bool hiddenfolders = false;
    bool onefilesystem = false;
    QStringList excludefolders;
    bool sortbycreationtime = true;
    // Kept from the search's signals: what it runs and last listed.
    bool searching = false;
    bool escapesearch = false;
    QString searchtext;
    QString lastreadfolder;
    int lastreadnumfiles = 0;
    double displayscale = 1.0;
    // The search, its walk, progress and folder watcher.
    TFormSearch *search = nullptr;
    // The commands on the selected row's file.
    TFileCommands *commands = nullptr;
    // The preview pane beside the grid.
    TFormPreview *preview = nullptr;
    // The search texts offered under the search box.
    TRecentSearchMemory *recentsearches = nullptr;

    // Runs a modal dialog; tests replace it to answer without a person.
    std::function<int(QDialog &)> ExecModal;

    Prompter &prompter() { return m_prompter; }
    Platform &platform() { return m_platform; }
    TIniSettings &settings() { return m_settings; }

    static double DisplayScaleFor(double dotsPerInch);

    // Handlers
    void FormCreate(const QStringList &arguments);
    void FormShow();
    void FormResize();
    void FormDestroy();
    void findbtnClick();
    void browsebtnClick();
    void optionsbtnClick();
    void clearsearchbtnClick();
    void foldered_Change();
    void recursecbClick();
    void notescbClick();
    // The user chose another entry of the Location box.
    void findlocationcbChange();
    // Fills the Location box from the list of locations, keeping the chosen entry
    // (chosen: a location's name; empty for "Any").
    void LoadLocationFilter(const QString &chosen);
    // The Location box's choice; empty for "Any".
    QString ChosenLocation() const;
    void findedKeyDown();
    void findedKeyPress_Enter();
    void findedChange();
    void findedKeyUp(int key);
    void ebayarchivecbClick();
    void timebtnClick();
    // The folder box's text after a pause in typing: searched when it names a folder.
    void folderedSettled();
    void SetStatusText(const QString &text);
    QString StatusText() const;
    void SetGridColumns(bool withData);
    // Full path of the file in the grid's selected row; empty when there is none.
    QString SelectedFilePath() const;
    // The search the boxes and options ask for now.
    SearchQuery CurrentQuery() const;
    MarketplaceFilter CurrentFilter() const;

Q_SIGNALS:
    // The Find button's request, after the folder was checked; the search runs it.
    void searchRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Back from another window (the associated data window may have edited the list of locations).
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createMenus();
    void createRecentSearches();
    void setTabOrder();
    void placeControls();
    void applyAnchors();
    QAction *addMenuItem(const QString &name, const QString &caption, const QKeySequence &keys);
    void connectSearch();

    // What the file commands read and change of this window.
    int execModal(QDialog &dialog) override { return ExecModal(dialog); }
    bool dataEnabled() const override { return enabledata; }
    bool singleClickOpens() const override { return singleclick; }
    QString locationsFile() const override { return locationsfile; }
    int penWidth() const override { return penwidth; }
    int penColour() const override { return pencolor; }
    void setPenSettings(int width, int colour) override;
    bool isRenaming() const override { return renaming; }
    void setRenaming(bool on) override { renaming = on; }
    QString searchFolder() const override;
    void searchAgain() override { findbtnClick(); }

    Prompter &m_prompter;
    Platform &m_platform;
    TIniSettings &m_settings;
    bool m_shown = false;
    bool m_destroyed = false;
    // A control's edges kept at their designed distance from the window's edges.
    struct Anchor {
        QWidget *control;
        bool right;
        bool bottom;
        bool stretch; // left and right edges both kept
        QRect designed;
    };
    QList<Anchor> m_anchors;
    QSize m_designSize;
};
