#pragma once

#include <QList>
#include <QMainWindow>
#include <functional>

class QAction;
class QCheckBox;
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
class TFileCommands;
class TFormSearch;
class TResultsGrid;

// The main window: the search box, the results grid, the folder row and the
// window's settings.
class TForm1 : public QMainWindow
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
    bool escapesearch = false;
    bool SearchingEbayArchive = false;
    QString savedsearchresult;
    bool searching = false;
    QString locationsfile;
    bool enabledata = true;
    int penwidth = 8;
    int pencolor = 255;
    bool singleclick = true;
    bool sortbycreationtime = true;
    QString searchtext;
    bool searchsuperseded = false;
    QString lastreadfolder;
    int lastreadnumfiles = 0;
    double displayscale = 1.0;
    // The search, its walk, progress and folder watcher.
    TFormSearch *search = nullptr;
    // The commands on the selected row's file.
    TFileCommands *commands = nullptr;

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
    void findedKeyDown();
    void findedKeyPress_Enter();
    void findedChange();
    void findedKeyUp(int key);
    void ebayarchivecbClick();
    // The folder box's text after a pause in typing: searched when it names a folder.
    void folderedSettled();
    void SetStatusText(const QString &text);
    QString StatusText() const;
    void SetGridColumns(bool withData);
    // Full path of the file in the grid's selected row; empty when there is none.
    QString SelectedFilePath() const;

Q_SIGNALS:
    void searchRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createMenus();
    void setTabOrder();
    void placeControls();
    void applyAnchors();
    QAction *addMenuItem(const QString &name, const QString &caption, const QKeySequence &keys);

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
