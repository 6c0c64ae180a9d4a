/*
 * Builds the main window of a file finder and joins its boxes and buttons to the search, the
 * results grid, the file commands and the preview. Requests for a new search meet in findbtnClick,
 * which gives up the running walk, checks the folder and emits searchRequested; the connected
 * handler gathers the boxes into a query and runs it. Signals from the search then update the
 * status text, the searching flag and the last-read values. FormCreate loads the settings while
 * the window is still hidden, and FormDestroy writes them back once. On a resize, applyAnchors
 * works first and FormResize builds on its positions.
 */
#include "app/TForm1.h"

#include "app/LocationFilter.h"
#include "app/MainSettings.h"
#include "app/TFileCommands.h"
#include "app/TFormPreview.h"
#include "app/TFormSearch.h"
#include "app/THelpCommands.h"
#include "app/TPreviewPane.h"
#include "app/TUnreadFolders.h"
#include "app/Toptionsform.h"
#include "base/MessagePump.h"
#include "base/NembrelError.h"
#include "base/PathHelpers.h"
#include "base/Platform.h"
#include "base/Prompter.h"
#include "base/SpecialFolders.h"
#include "base/TIniSettings.h"
#include "base/WindowPosition.h"
#include "search/THitListModel.h"
#include "search/TRecentSearchCompleter.h"
#include "search/TRecentSearchMemory.h"
#include "search/TResultsGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace
{
constexpr int kDesignWidth = 1311;
constexpr int kDesignHeight = 771; // the client area above the status bar
// Height at scale 1.0. FormCreate multiplies it by the display scale and rounds, so a scale of
// 1.25 gives 27.5 and rows of 28 pixels.
constexpr int kDesignedRowHeight = 22;
// Used both where the grid is first sized and where FormResize tells the preview how far right it
// may reach, so the two edges stay the same.
constexpr int kGridRightMargin = 10;

// Returns the pointer it was given, so a control can be created, named and stored in one
// expression. An empty hint leaves the tool tip unset.
template <typename T> T *named(T *widget, const char *name, const QString &hint = QString())
{
    widget->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        widget->setToolTip(hint);
    return widget;
}
} // namespace

// Picks one of four steps instead of the exact ratio. The limits lie between the usual densities:
// 96 gives 1.0, 120 gives 1.25, 144 gives 1.5 and 192 gives 2.0.
double TForm1::DisplayScaleFor(double dotsPerInch)
{
    // Rounded before the comparisons, so 110.4 counts as 110 and still gives 1.0, while 110.6
    // becomes 111 and gives 1.25.
    const int dpi = int(std::lround(dotsPerInch));
    if (dpi <= 110)
        return 1.0;
    if (dpi <= 134)
        return 1.25;
    if (dpi <= 170)
        return 1.5;
    return 2.0;
}

// The order of the steps matters. The controls and menus must exist before the search and the
// commands receive pointers to them, the preview must exist before setTabOrder asks for its pane,
// and placeControls must record the anchors before FormCreate changes the grid's.
TForm1::TForm1(Prompter &prompter, Platform &platform, TIniSettings &settings, const QStringList &arguments,
               QWidget *parent)
    : QMainWindow(parent), m_prompter(prompter), m_platform(platform), m_settings(settings)
{
    // Dialogs opened by this window run through this member, so replacing it changes how they are
    // answered. Set first, because its address is handed to the help commands below.
    ExecModal = [](QDialog &dialog) { return dialog.exec(); };
    setObjectName(QStringLiteral("Form1"));
    createControls();
    createMenus();
    search = new TFormSearch(m_prompter, grid, this);
    connectSearch();
    // The braces fill TFileCommands::Controls by position. Their order must match the struct's
    // fields exactly: two exchanged actions would still compile and would swap their commands.
    commands =
        new TFileCommands(m_prompter, m_platform,
                          {this, grid, PopupMenu1, ShortcutsMenu, myrenamerbtn, openitem, viewdataitem,
                           renameitem, infopui, removeinfopi, deleteitem, setcreatedtimeitem, setmodifieditem,
                           copyitem, copyfilename, editimageitem, propertiesitem, showinfolderitem},
                          *this);
    preview = new TFormPreview({grid, previewbtn});
    // FormResize itself calls preview->layout, so a layoutChanged emitted from inside that call
    // would make the two call each other without end.
    connect(preview, &TFormPreview::layoutChanged, this, &TForm1::FormResize);
    createRecentSearches();
    new THelpCommands(m_prompter, m_platform, {this, helpbtn, aboutbtn, updatelocationsbtn},
                      m_settings.folder(), &ExecModal);
    placeControls();
    setTabOrder();
    FormCreate(arguments);
}

// Covers a window that is destroyed without having been closed. The call stands in the
// destructor's body because the settings are read from child widgets, which the base class deletes
// afterwards.
TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::connectSearch()
{
    sb->addPermanentWidget(search->progressLabel());
    // CurrentQuery is called when the signal arrives, so the query holds the state of the boxes at
    // that moment and not at the time of connecting.
    connect(this, &TForm1::searchRequested, search, [this] { search->RunSearch(CurrentQuery()); });
    connect(search, &TFormSearch::statusChanged, this, &TForm1::SetStatusText);
    auto *unread = new TUnreadFolders(sbpanel, m_prompter, this);
    connect(search, &TFormSearch::unreadFolders, unread, &TUnreadFolders::setFolders);
    // The folders reported by the previous search are cleared as soon as a new one starts, so they
    // are not shown beside the new results.
    connect(search, &TFormSearch::started, unread, [unread] { unread->setFolders({}); });
    // The walk reads sizes only while the Size column shows: a search fills a column just shown.
    connect(grid, &TResultsGrid::columnsChosen, this, [this] {
        // Only a newly shown Size column without sizes needs a search. Hiding it, or showing it
        // when the last walk read sizes, leaves the list alone.
        if (grid->hitModel()->showSize() && !search->readSizes())
            findbtnClick();
    });
    // Resetting escapesearch here makes an Escape count only for the search it interrupted. The
    // listed handler in createRecentSearches reads the flag to decide whether the text is worth
    // remembering.
    connect(search, &TFormSearch::started, this, [this](const QString &patternPath, const QString &text) {
        searching = true;
        escapesearch = false;
        lastreadfolder = patternPath;
        searchtext = text;
    });
    connect(search, &TFormSearch::stopped, this, [this] { searching = false; });
    connect(search, &TFormSearch::listed, this, [this](int count) { lastreadnumfiles = count; });
    // A rename's own notice must not list the folder again under the name being changed.
    connect(search, &TFormSearch::folderChanged, this, [this] {
        if (!renaming)
            findbtnClick();
    });
    connect(timebtn, &QToolButton::clicked, this, &TForm1::timebtnClick);
    // A filter chosen during a walk applies to the files it examines next.
    for (QRadioButton *rb : {allrb, bothrb, ebayrb, alirb})
        connect(rb, &QRadioButton::toggled, search, [this](bool on) {
            // One choice makes two buttons toggle, the old one off and the new one on. Acting only
            // on the second means CurrentFilter is read once per choice.
            if (on)
                search->setFilter(CurrentFilter());
        });
}

// The four buttons share a parent, so Qt keeps at most one checked. All is the fallback and also
// covers the case where none is checked.
MarketplaceFilter TForm1::CurrentFilter() const
{
    if (bothrb->isChecked())
        return MarketplaceFilter::Both;
    if (ebayrb->isChecked())
        return MarketplaceFilter::Ebay;
    if (alirb->isChecked())
        return MarketplaceFilter::Ali;
    return MarketplaceFilter::All;
}

SearchQuery TForm1::CurrentQuery() const
{
    SearchQuery query;
    // Trimmed in the same way as in findbtnClick, so the folder walked is the one whose existence
    // was checked there. The search text below is passed on with its spaces.
    query.folder = foldered->text().trimmed();
    query.text = finded->text();
    query.recurse = recursecb->isChecked();
    query.developerMode = onmycomputer;
    query.ebayArchive = SearchingEbayArchive;
    query.sortByCreationTime = sortbycreationtime;
    query.filter = CurrentFilter();
    query.searchNotes = notescb->isChecked();
    query.words = wordscb->isChecked();
    query.location = ChosenLocation();
    query.hiddenFolders = hiddenfolders;
    query.excludeFolders = excludefolders;
    query.oneFileSystem = onefilesystem;
    return query;
}

// The search is told of the new order even while the window is hidden; a fresh listing is asked
// for only when there is a visible window to show it.
void TForm1::timebtnClick()
{
    sortbycreationtime = !sortbycreationtime;
    search->setSortByCreationTime(sortbycreationtime);
    if (isVisible())
        findbtnClick();
}

// Changes only the values in memory. They reach the settings when FormDestroy runs.
void TForm1::setPenSettings(int width, int colour)
{
    penwidth = width;
    pencolor = colour;
}

QString TForm1::searchFolder() const
{
    return foldered->text();
}

void TForm1::createControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    Label2 = named(new QLabel(QStringLiteral("Text to find in filenames:"), client), "Label2");
    finded = named(new QLineEdit(client), "finded");
    clearsearchbtn = named(new QToolButton(client), "clearsearchbtn", QStringLiteral("Clear search"));
    clearsearchbtn->setText(QStringLiteral("x"));
    clearsearchbtn->setAccessibleName(QStringLiteral("Clear search"));
    // The icon theme's clear icon, else the style's own; the caption stays as its name.
    clearsearchbtn->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear"),
                                             style()->standardIcon(QStyle::SP_LineEditClearButton)));
    clearsearchbtn->setToolButtonStyle(Qt::ToolButtonIconOnly);
    clearsearchbtn->setCursor(Qt::ArrowCursor);
    clearsearchbtn->setAutoRaise(true);
    // Reached by Tab, but a click leaves the focus (and its frame) where it was.
    clearsearchbtn->setFocusPolicy(Qt::TabFocus);
    findbtn = named(new QPushButton(QStringLiteral("&Find"), client), "findbtn",
                    QStringLiteral("Find text in filenames"));
    previewbtn = named(new QPushButton(QStringLiteral("Preview"), client), "previewbtn",
                       QStringLiteral("Show or hide the preview of the selected file (F3)"));
    myrenamerbtn = named(new QPushButton(QStringLiteral("Format filenames"), client), "myrenamerbtn",
                         QStringLiteral("Modify filename format"));
    ebayarchivecb =
        named(new QCheckBox(QStringLiteral("Search Ebay Archive 2010-2018"), client), "ebayarchivecb");
    allrb = named(new QRadioButton(QStringLiteral("All"), client), "allrb");
    bothrb = named(new QRadioButton(QStringLiteral("Ebay and Aliexpress"), client), "bothrb");
    ebayrb = named(new QRadioButton(QStringLiteral("Ebay"), client), "ebayrb");
    alirb = named(new QRadioButton(QStringLiteral("Aliexpress"), client), "alirb");
    // Gives the group a checked button from the start. The toggled handlers are connected later,
    // in connectSearch, so this does not reach the search.
    allrb->setChecked(true);
    updatelocationsbtn = named(new QPushButton(QStringLiteral("&UL"), client), "updatelocationsbtn",
                               QStringLiteral("Update locations tool"));
    optionsbtn = named(new QPushButton(QStringLiteral("&Options"), client), "optionsbtn",
                       QStringLiteral("Options for this program"));
    timebtn = named(new QToolButton(client), "timebtn",
                    QStringLiteral("Switch between listing by creation time or last modified time"));
    timebtn->setText(QStringLiteral("/"));
    timebtn->setAccessibleName(timebtn->toolTip());
    grid = named(new TResultsGrid(client), "grid");
    Label1 = named(new QLabel(QStringLiteral("Folder:"), client), "Label1");
    foldered = named(new QLineEdit(client), "foldered");
    browsebtn = named(new QPushButton(QStringLiteral("&Browse"), client), "browsebtn",
                      QStringLiteral("Browse for folder"));
    recursecb = named(new QCheckBox(QStringLiteral("Recurse"), client), "recursecb",
                      QStringLiteral("Include sub-folders"));
    notescb = named(new QCheckBox(QStringLiteral("&Notes"), client), "notescb",
                    QStringLiteral("Also find files whose note or location contains the text"));
    notescb->setAccessibleName(QStringLiteral("Notes"));
    notescb->setAccessibleDescription(notescb->toolTip());
    wordscb = named(new QCheckBox(QStringLiteral("&Words"), client), "wordscb",
                    QStringLiteral("Read the text as words in any order, with patterns (*.pdf), alternatives "
                                   "(jpg|png), exclusions (!draft) and ext:, size:, date:, path:, regex:"));
    wordscb->setAccessibleName(QStringLiteral("Words"));
    wordscb->setAccessibleDescription(wordscb->toolTip());
    findlocationlabel = named(new QLabel(QStringLiteral("&Location:"), client), "findlocationlabel");
    findlocationcb = named(new QComboBox(client), "findlocationcb",
                           QStringLiteral("List only the files kept at this location"));
    findlocationcb->setAccessibleName(QStringLiteral("Location"));
    findlocationcb->setAccessibleDescription(findlocationcb->toolTip());
    findlocationlabel->setBuddy(findlocationcb);
    helpbtn = named(new QPushButton(QStringLiteral("&Help"), client), "helpbtn",
                    QStringLiteral("Help on using this software"));
    aboutbtn = named(new QPushButton(QStringLiteral("&About"), client), "aboutbtn",
                     QStringLiteral("About this software"));
    openbtn = named(new QPushButton(QStringLiteral("&Open"), client), "openbtn",
                    QStringLiteral("Open/view the selected file"));
    sb = named(new QStatusBar(this), "sb");
    setStatusBar(sb);
    sbpanel = named(new QLabel(sb), "sbpanel");
    // Read by its text (the count); a fixed name would hide it.
    sbpanel->setAccessibleDescription(QStringLiteral("Status"));
    sb->addPermanentWidget(sbpanel, 1);
    Label1->setBuddy(foldered);
    Label2->setBuddy(finded);
    folderTimer = new QTimer(this);
    folderTimer->setObjectName(QStringLiteral("folderTimer"));
    // Starting a running timer begins its wait anew, so only a pause in typing lets it fire. Edits
    // at 0, 100 and 200 ms lead to one timeout at about 500 ms.
    folderTimer->setSingleShot(true);
    folderTimer->setInterval(300);
    connect(folderTimer, &QTimer::timeout, this, &TForm1::folderedSettled);

    // The filter looks through ShortcutsMenu when a key is pressed, and that menu is made only in
    // createMenus. No event loop may run between this point and there.
    finded->installEventFilter(this);
    foldered->installEventFilter(this);

    connect(findbtn, &QPushButton::clicked, this, &TForm1::findbtnClick);
    connect(clearsearchbtn, &QToolButton::clicked, this, &TForm1::clearsearchbtnClick);
    connect(browsebtn, &QPushButton::clicked, this, &TForm1::browsebtnClick);
    connect(optionsbtn, &QPushButton::clicked, this, &TForm1::optionsbtnClick);
    // The check boxes are joined by clicked, not toggled. Qt emits clicked for the user's action
    // but not for setChecked, so loading the settings in FormCreate does not call these slots.
    connect(recursecb, &QCheckBox::clicked, this, &TForm1::recursecbClick);
    connect(notescb, &QCheckBox::clicked, this, &TForm1::notescbClick);
    connect(wordscb, &QCheckBox::clicked, this, &TForm1::notescbClick);
    connect(findlocationcb, &QComboBox::activated, this, &TForm1::findlocationcbChange);
    connect(foldered, &QLineEdit::textChanged, this, &TForm1::foldered_Change);
    // Unlike the folder box, the search text has no timer: each change goes straight to
    // findbtnClick, which gives up the walk for the text before it.
    connect(finded, &QLineEdit::textChanged, this, &TForm1::findedChange);
    connect(ebayarchivecb, &QCheckBox::clicked, this, &TForm1::ebayarchivecbClick);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // createRecentSearches finds this shortcut by its name. If only one of the two places is
    // renamed, Escape no longer puts the offered texts away.
    escape->setObjectName(QStringLiteral("escapekey"));
    connect(escape, &QShortcut::activated, this, &TForm1::findedKeyDown);
    // As in a browser or a file manager: Ctrl+F or Ctrl+L, from anywhere in the window, to type a new search.
    for (const QKeySequence &keys : {QKeySequence(QKeySequence::Find), QKeySequence(QStringLiteral("Ctrl+L"))}) {
        auto *toSearch = new QShortcut(keys, this);
        connect(toSearch, &QShortcut::activated, this, [this] {
            finded->setFocus(Qt::ShortcutFocusReason);
            finded->selectAll();
        });
    }
    // On a click Qt emits toggled before clicked, so the filter in connectSearch has already been
    // passed on when this starts the new search.
    for (QRadioButton *rb : {allrb, bothrb, ebayrb, alirb})
        connect(rb, &QRadioButton::clicked, this, &TForm1::findbtnClick);
}

// Makes a command of the grid's menu and, if it has a key, a second action that carries the key
// for the whole window. Both menus must exist before the first call. The returned item is the one
// to connect commands to, since the copy only triggers it.
QAction *TForm1::addMenuItem(const QString &name, const QString &caption, const QKeySequence &keys)
{
    auto *item = new QAction(caption, this);
    item->setObjectName(name);
    PopupMenu1->addAction(item);
    if (!keys.isEmpty()) {
        // The visible menu shows the key; the hidden copy makes it work anywhere in the window.
        item->setShortcut(keys);
        // The item belongs only to the menu, so with this context its key does not act in the
        // window. If both actions answered the key window-wide, Qt would find it ambiguous and
        // trigger neither.
        item->setShortcutContext(Qt::WidgetShortcut);
        auto *copy = new QAction(caption, this);
        // TFileCommands relies on this naming: the copy of "openitem" is "openitem_key". A copy
        // with another ending would not be taken for the item's key.
        copy->setObjectName(name + QStringLiteral("_key"));
        copy->setShortcut(keys);
        copy->setShortcutContext(Qt::WindowShortcut);
        // Triggering a disabled action does nothing, so a key whose visible item is disabled has
        // no effect even while the copy itself is enabled.
        connect(copy, &QAction::triggered, item, &QAction::trigger);
        ShortcutsMenu->addAction(copy);
        // Adding the copy to the window is what makes its key work there; a menu that is never
        // shown would not be enough.
        addAction(copy);
    }
    return item;
}

void TForm1::createMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ShortcutsMenu = new QMenu(this);
    ShortcutsMenu->setObjectName(QStringLiteral("ShortcutsMenu"));

    openitem = addMenuItem(QStringLiteral("openitem"), QStringLiteral("&Open"),
                           QKeySequence(QStringLiteral("Ctrl+O")));
    PopupMenu1->addSeparator();
    viewdataitem = addMenuItem(QStringLiteral("viewdataitem"), QStringLiteral("Associated data"),
                               QKeySequence(QStringLiteral("Ctrl+A")));
    PopupMenu1->addSeparator();
    renameitem = addMenuItem(QStringLiteral("renameitem"), QStringLiteral("&Rename file"),
                             QKeySequence(QStringLiteral("Ctrl+R")));
    infopui =
        addMenuItem(QStringLiteral("infopui"), QStringLiteral("Mark as \"[Info]\" (Rename)"), QKeySequence());
    removeinfopi = addMenuItem(QStringLiteral("removeinfopi"),
                               QStringLiteral("Remove \"[Info]\" from file name"), QKeySequence());
    PopupMenu1->addSeparator();
    deleteitem = addMenuItem(QStringLiteral("deleteitem"), QStringLiteral("&Delete file"),
                             QKeySequence(QStringLiteral("Ctrl+D")));
    PopupMenu1->addSeparator();
    setcreatedtimeitem = addMenuItem(QStringLiteral("setcreatedtimeitem"),
                                     QStringLiteral("Set file creation time"), QKeySequence());
    setmodifieditem = addMenuItem(QStringLiteral("setmodifieditem"),
                                  QStringLiteral("Set file last modified time"), QKeySequence());
    PopupMenu1->addSeparator();
    copyitem = addMenuItem(QStringLiteral("copyitem"), QStringLiteral("&Copy file to clipboard"),
                           QKeySequence(QStringLiteral("Ctrl+C")));
    copyfilename =
        addMenuItem(QStringLiteral("copyfilename"), QStringLiteral("Copy full file &name to clipboard"),
                    QKeySequence(QStringLiteral("Ctrl+Alt+C")));
    PopupMenu1->addSeparator();
    editimageitem = addMenuItem(QStringLiteral("editimageitem"), QStringLiteral("Edit image"),
                                QKeySequence(QStringLiteral("Ctrl+E")));
    PopupMenu1->addSeparator();
    propertiesitem = addMenuItem(QStringLiteral("propertiesitem"), QStringLiteral("&File properties"),
                                 QKeySequence(QStringLiteral("Ctrl+P")));
    // Beside Open: the file's folder in the file manager, with the file selected.
    showinfolderitem = new QAction(QStringLiteral("Sho&w in folder"), this);
    showinfolderitem->setObjectName(QStringLiteral("showinfolderitem"));
    // At this point actions().at(0) is Open and at(1) is the separator after it. Inserting before
    // that separator puts the new item directly below Open; adding anything between those two
    // would move it.
    PopupMenu1->insertAction(PopupMenu1->actions().at(1), showinfolderitem);

    // Going through the action, not straight to the command, makes the button follow the item's
    // enabled state and reach everything else connected to the item.
    connect(openbtn, &QPushButton::clicked, openitem, &QAction::trigger);
    // Only a row has a menu; the window's hidden shortcut copies are never shown.
    connect(grid, &TResultsGrid::gridContextMenu, this, [this](const QPoint &globalPos, int row) {
        if (grid->hitModel()->hitIndexOfRow(row) >= 0)
            PopupMenu1->popup(globalPos);
    });
}

// Needs the Escape shortcut, the search and a filled PopupMenu1, so it comes after they are made.
// An action added to the menu later would not be connected to hitActedOn.
void TForm1::createRecentSearches()
{
    recentsearches = new TRecentSearchMemory(this);
    new TRecentSearchCompleter(*recentsearches, finded);
    // A text stops standing once it changes or another search starts.
    connect(finded, &QLineEdit::textChanged, recentsearches, &TRecentSearchMemory::searchStarted);
    connect(this, &TForm1::searchRequested, recentsearches, &TRecentSearchMemory::searchStarted);
    // Escape puts the offered texts away, as it cancels a running search.
    connect(findChild<QShortcut *>(QStringLiteral("escapekey")), &QShortcut::activated, this, [this] {
        if (finded->completer()->popup()->isVisible())
            finded->completer()->popup()->hide();
    });
    // A list that Escape did not cut short: the search ran to the end.
    connect(search, &TFormSearch::listed, this, [this] {
        if (!escapesearch)
            recentsearches->searchCompleted(finded->text());
    });
    // Every command on a hit, from the menu, its keys, a click or Enter, goes through these items.
    for (QAction *item : PopupMenu1->actions())
        connect(item, &QAction::triggered, this, [this] {
            // An action can be triggered by its key with no hit selected. Such a press did nothing
            // to a file and must not count as use of the search text.
            if (grid->hitModel()->hitIndexOfRow(grid->selectedRow()) >= 0)
                recentsearches->hitActedOn();
        });
}

void TForm1::setTabOrder()
{
    // With the view's own Tab handling on, Tab would step from cell to cell and the keyboard could
    // not pass through the grid to the controls after it.
    grid->setTabKeyNavigation(false);
    // Top left to bottom right, as the window reads.
    TPreviewPane *pane = preview->pane();
    const QList<QWidget *> order{finded,
                                 clearsearchbtn,
                                 previewbtn,
                                 findbtn,
                                 timebtn,
                                 updatelocationsbtn,
                                 optionsbtn,
                                 allrb,
                                 bothrb,
                                 ebayrb,
                                 alirb,
                                 ebayarchivecb,
                                 myrenamerbtn,
                                 grid,
                                 pane->previewnameed,
                                 pane->previewlocationed,
                                 pane->previewsizeed,
                                 pane->previewcreateded,
                                 pane->previewmodifieded,
                                 pane->previewnotememo,
                                 foldered,
                                 browsebtn,
                                 recursecb,
                                 notescb,
                                 wordscb,
                                 findlocationcb,
                                 helpbtn,
                                 aboutbtn,
                                 openbtn};
    // Qt takes the order as pairs, so the list is chained: first to second, second to third and so
    // on. A new control needs only a place in the list, provided it already exists here.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// Sets the starting geometry and records which edges each control follows. A row is laid out from
// the right: Options starts at 1311 - 10 - 90 = 1211, the UL button at 1211 - 8 - 60 = 1143, and
// the next ones are counted back in the same way.
void TForm1::placeControls()
{
    // Designed on a 1311 x 771 client area; anchors keep the edges in place on resize.
    const int W = kDesignWidth;
    const int H = kDesignHeight;
    Label2->setGeometry(10, 8, 300, 18);
    finded->setGeometry(10, 28, 700, 28);
    clearsearchbtn->resize(24, 24);
    optionsbtn->setGeometry(W - 10 - 90, 27, 90, 30);
    updatelocationsbtn->setGeometry(optionsbtn->x() - 8 - 60, 27, 60, 30);
    timebtn->setGeometry(updatelocationsbtn->x() - 16 - 30, 27, 30, 30);
    findbtn->setGeometry(timebtn->x() - 16 - 90, 27, 90, 30);
    previewbtn->setGeometry(findbtn->x() - 8 - 90, 27, 90, 30);
    allrb->setGeometry(10, 64, 60, 22);
    bothrb->setGeometry(80, 64, 170, 22);
    ebayrb->setGeometry(260, 64, 70, 22);
    alirb->setGeometry(340, 64, 110, 22);
    ebayarchivecb->setGeometry(W - 10 - 240 - 8 - 150, 64, 240, 22);
    myrenamerbtn->setGeometry(W - 10 - 150, 60, 150, 30);
    grid->setGeometry(10, 96, W - 10 - kGridRightMargin, 600);
    helpbtn->setGeometry(W - 10 - 3 * 90 - 2 * 8, H - 40, 90, 30);
    aboutbtn->setGeometry(helpbtn->x() + 98, H - 40, 90, 30);
    openbtn->setGeometry(aboutbtn->x() + 98, H - 40, 90, 30);
    // The zeros here are only placeholders: FormResize works out the horizontal positions of this
    // group from the Help button. Height, width and vertical position do count.
    recursecb->setGeometry(0, H - 36, 90, 22);
    notescb->setGeometry(0, H - 36, 80, 22);
    // As narrow as its caption: the folder box keeps its room in a narrow window.
    wordscb->setGeometry(0, H - 36, wordscb->sizeHint().width(), 22);
    findlocationlabel->setGeometry(0, H - 34, 70, 18);
    findlocationcb->setGeometry(0, H - 39, 140, 28);
    browsebtn->setGeometry(0, H - 40, 90, 30);
    Label1->setGeometry(10, H - 34, 50, 18);
    foldered->setGeometry(60, H - 39, 400, 28);

    m_designSize = QSize(W, H);
    // Copies the control's geometry at the time of the call, so it must run after setGeometry.
    // Controls without an anchor either keep their top left place or are positioned by FormResize.
    auto anchor = [this](QWidget *w, bool right, bool bottom, bool stretch = false) {
        m_anchors.append(Anchor{w, right, bottom, stretch, w->geometry()});
    };
    for (QWidget *w : {static_cast<QWidget *>(optionsbtn), static_cast<QWidget *>(updatelocationsbtn),
                       static_cast<QWidget *>(timebtn), static_cast<QWidget *>(findbtn),
                       static_cast<QWidget *>(previewbtn), static_cast<QWidget *>(ebayarchivecb),
                       static_cast<QWidget *>(myrenamerbtn)})
        anchor(w, true, false);
    for (QWidget *w :
         {static_cast<QWidget *>(helpbtn), static_cast<QWidget *>(aboutbtn), static_cast<QWidget *>(openbtn)})
        anchor(w, true, true);
    for (QWidget *w : {static_cast<QWidget *>(browsebtn), static_cast<QWidget *>(recursecb),
                       static_cast<QWidget *>(notescb), static_cast<QWidget *>(wordscb),
                       static_cast<QWidget *>(findlocationlabel), static_cast<QWidget *>(findlocationcb),
                       static_cast<QWidget *>(Label1), static_cast<QWidget *>(foldered)})
        anchor(w, false, true);
    anchor(grid, false, false, true);

    setMinimumSize(900, 514);
    // The designed height is that of the client area alone. The status bar's height is added so
    // that the central widget gets its full 771 pixels.
    resize(W, H + sb->sizeHint().height());
}

// Starts from the designed rectangles each time, not from the current ones, so repeated resizing
// cannot add up errors. With a client area of 1411 x 871 both differences are 100: Options moves
// from 1211 to 1311, and Help from 731 down to 831.
void TForm1::applyAnchors()
{
    const QWidget *client = centralWidget();
    const int dw = client->width() - m_designSize.width();
    const int dh = client->height() - m_designSize.height();
    for (const Anchor &a : m_anchors) {
        QRect r = a.designed;
        // A stretched control keeps its left edge and grows, so the grid's designed 1291 becomes
        // 1391 when the window is 100 wider. Its height is left to FormResize.
        if (a.stretch)
            r.setWidth(r.width() + dw);
        else if (a.right)
            r.moveLeft(r.left() + dw);
        if (a.bottom)
            r.moveTop(r.top() + dh);
        // Only the anchored coordinates change here; FormResize sets the stretched widths.
        if (a.stretch)
            a.control->resize(r.width(), a.control->height());
        else if (a.right || a.bottom)
            a.control->move(a.right ? r.left() : a.control->x(), r.top());
    }
}

// Puts defaults in place, then the saved settings over them, then the first command-line argument
// over the saved folder. The window is hidden throughout, so the slots reached from here start no
// search.
void TForm1::FormCreate(const QStringList &arguments)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Nembrel"));
    setWindowTitle(QStringLiteral("Nembrel"));
    m_settings.setProductName(QStringLiteral("Nembrel"));

    foldered->clear();
    renaming = false;
    searching = false;

    onmycomputer = IsDeveloperMachine();
    ebayarchivecb->setVisible(onmycomputer);
    sortbycreationtime = true;
    findbtn->setVisible(true);
    singleclick = true;
    finded->clear();

    // With the filter buttons hidden the user could not change a filter, so All is checked before
    // they disappear.
    if (!onmycomputer) {
        allrb->setChecked(true);
        for (QWidget *w :
             {static_cast<QWidget *>(allrb), static_cast<QWidget *>(bothrb), static_cast<QWidget *>(ebayrb),
              static_cast<QWidget *>(alirb), static_cast<QWidget *>(myrenamerbtn)})
            w->setVisible(false);
        // Without the filter row the grid moves up into its place.
        for (Anchor &a : m_anchors)
            if (a.control == grid) {
                // setTop moves only the top edge: 600 pixels from 96 become 632 from 64, with the
                // bottom unchanged. The loop takes each anchor by reference so that the change is
                // kept in the list.
                a.designed.setTop(64);
                grid->setGeometry(a.designed);
            }
    }

    // Centred first, so that a position read from the settings in the next step has the last word.
    CentreOnScreen(this);
    readwindowpos(m_settings, this, QString());

    const MainSettings values = ReadMainSettings(m_settings, onmycomputer);
    {
        const QSignalBlocker block(foldered); // nothing is searched while the window is hidden anyway
        foldered->setText(values.folder);
    }
    singleclick = values.singleClick;
    recursecb->setChecked(values.recurse);
    notescb->setChecked(values.searchNotes);
    wordscb->setChecked(values.searchWords);
    sortbycreationtime = values.sortByCreationTime;
    lastreadfolder = values.lastReadFolder;
    lastreadnumfiles = values.lastReadNumFiles;
    enabledata = values.enableData;
    grid->chooseColumn(THitListModel::SizeColumn, values.sizeColumn);
    grid->chooseColumn(THitListModel::FolderColumn, values.folderColumnShown);
    grid->chooseColumn(THitListModel::LocationColumn, values.locationColumnShown);
    grid->chooseColumn(THitListModel::NoteColumn, values.noteColumnShown);
    hiddenfolders = values.hiddenFolders;
    onefilesystem = values.oneFileSystem;
    excludefolders = values.excludeFolders;
    penwidth = values.penWidth;
    pencolor = values.penColor;
    grid->setFolderColumnWidth(values.folderColumnWidth);
    preview->setWidth(values.previewWidth);
    preview->setShown(values.preview);
    recentsearches->read(m_settings);
    if (onmycomputer) {
        ebayarchivecb->setChecked(values.searchEbayArchive);
        // setChecked does not emit clicked, so the slot is called by hand to copy the box into
        // SearchingEbayArchive, which CurrentQuery reads.
        ebayarchivecbClick();
    }

    // Must be set before the location list is filled. Until then the empty path also tells
    // changeEvent that it is too early to reload the list.
    locationsfile = JoinPath(m_settings.folder(), QStringLiteral("locations.txt"));
    LoadLocationFilter(values.searchLocation);

    grid->setFont(font());
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->verticalHeader()->setVisible(false);
    grid->setSortingEnabled(false);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    SetGridColumns(enabledata);

    // The argument replaces the saved folder, and FormDestroy later saves whatever the box then
    // shows. The signals are blocked so that the box's change handler is not called.
    if (!arguments.isEmpty()) {
        const QSignalBlocker block(foldered);
        foldered->setText(arguments.constFirst());
    }

    SetStatusText(QStringLiteral("  0 items"));

    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without a screen to ask, 96 dots per inch is assumed, which gives scale 1.0 and rows of 22
    // pixels.
    displayscale = DisplayScaleFor(screen ? screen->logicalDotsPerInch() : 96.0);
    grid->verticalHeader()->setDefaultSectionSize(int(std::lround(kDesignedRowHeight * displayscale)));
}

// The model gets its columns and time heading first; the widths are applied last because they
// depend on which columns are there.
void TForm1::SetGridColumns(bool withData)
{
    grid->hitModel()->setEnableData(withData);
    grid->hitModel()->SetTimeColumnHeader(sortbycreationtime);
    grid->applyColumnWidths();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window can be shown more than once, but the first search belongs to the first time only.
    // The queued call lets the show event finish before FormShow starts a search or opens a
    // message.
    if (!m_shown) {
        m_shown = true;
        QMetaObject::invokeMethod(this, &TForm1::FormShow, Qt::QueuedConnection);
    }
}

void TForm1::FormShow()
{
    finded->setFocus();
    findbtnClick();
    FormResize();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyAnchors();
    FormResize();
}

// Places the bottom row from right to left, each control relative to the one just moved, so the
// order of these lines matters. With Help at 1015, the location box lands at 1015 - 140 - 40 = 835
// and its label at 835 - 70 - 4 = 761. Help and Preview must already have been placed by
// applyAnchors.
void TForm1::FormResize()
{
    // Recurse, Notes, Words and Location stand together left of the Help button.
    findlocationcb->move(helpbtn->x() - findlocationcb->width() - 40, findlocationcb->y());
    findlocationlabel->move(findlocationcb->x() - findlocationlabel->width() - 4, findlocationlabel->y());
    wordscb->move(findlocationlabel->x() - wordscb->width() - 6, wordscb->y());
    notescb->move(wordscb->x() - notescb->width(), notescb->y());
    recursecb->move(notescb->x() - recursecb->width(), recursecb->y());
    browsebtn->move(recursecb->x() - browsebtn->width() - 10, browsebtn->y());
    // The folder box takes what is left up to Browse, less a gap of 10, but never less than 40, so
    // a narrow window cannot give it a negative width.
    foldered->resize(qMax(40, browsebtn->x() - foldered->x() - 10), foldered->height());
    // The Preview button stands between the search box and Find.
    finded->resize(qMax(40, previewbtn->x() - finded->x() - 10), finded->height());
    // Sits inside the right end of the search box. With the box at x 10 and 873 wide, the button
    // goes to 10 + 873 - 24 - 2 = 857, and it is centred vertically.
    clearsearchbtn->move(finded->x() + finded->width() - clearsearchbtn->width() - 2,
                         finded->y() + (finded->height() - clearsearchbtn->height()) / 2);
    // The button and the search box are siblings that overlap, so the button has to be on top to
    // be seen and clicked.
    clearsearchbtn->raise();
    // The Filename column stretches with the grid by itself.
    grid->resize(grid->width(), qMax(40, browsebtn->y() - grid->y() - 10));
    // The grid's area reaches to the designed margin; the preview pane, when shown, takes its right part.
    preview->layout(centralWidget()->width() - kGridRightMargin);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormDestroy();
    QMainWindow::closeEvent(event);
}

// Reached from closeEvent and again from the destructor; m_destroyed lets only the first call
// save. A setting added to MainSettings has to be filled in here as well as read in FormCreate, or
// its value is not carried over to the next run.
void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // The search is closed before anything is collected, so the last-read folder and count are
    // taken after it has ended.
    search->CloseSearch();
    // All keys in memory first, then one write: a big hand-edited file is written once, not once a key.
    m_settings.BeginUpdate();
    writewindowpos(m_settings, this, QString());
    MainSettings values;
    values.folder = foldered->text();
    values.singleClick = singleclick;
    values.recurse = recursecb->isChecked();
    values.searchNotes = notescb->isChecked();
    values.searchWords = wordscb->isChecked();
    values.searchLocation = ChosenLocation();
    values.sortByCreationTime = sortbycreationtime;
    values.enableData = enabledata;
    values.sizeColumn = grid->columnChosen(THitListModel::SizeColumn);
    values.folderColumnShown = grid->columnChosen(THitListModel::FolderColumn);
    values.locationColumnShown = grid->columnChosen(THitListModel::LocationColumn);
    values.noteColumnShown = grid->columnChosen(THitListModel::NoteColumn);
    values.hiddenFolders = hiddenfolders;
    values.oneFileSystem = onefilesystem;
    values.excludeFolders = excludefolders;
    values.lastReadFolder = lastreadfolder;
    values.lastReadNumFiles = lastreadnumfiles;
    values.penWidth = penwidth;
    values.penColor = pencolor;
    values.searchEbayArchive = ebayarchivecb->isChecked();
    values.folderColumnWidth = grid->folderColumnWidth();
    values.preview = preview->isShown();
    values.previewWidth = preview->width();
    // A failed write is shown as a message. This also runs from the destructor, and an exception
    // leaving a destructor would end the program.
    try {
        WriteMainSettings(m_settings, values, onmycomputer);
        recentsearches->write(m_settings);
        m_settings.EndUpdate();
    } catch (const NembrelError &error) {
        m_prompter.ShowInfoMessage(error.message(), error.detail());
    }
}

void TForm1::SetStatusText(const QString &text)
{
    sbpanel->setText(text);
}

QString TForm1::StatusText() const
{
    return sbpanel->text();
}

void TForm1::findbtnClick()
{
    if (!isVisible())
        return;
    // A newer request wins over the running walk, whatever started it.
    const bool wasSearching = searching;
    search->SupersedeSearch();
    // A folder edit may still be waiting for its pause. The search about to start reads the same
    // box, so the timer would only start it a second time.
    folderTimer->stop();
    const QString folder = foldered->text().trimmed();
    // The test for an empty text is needed on its own: QDir treats an empty path as the current
    // directory, which exists.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        // The walk given up was emptying the grid for a folder no longer shown.
        if (wasSearching)
            search->ShowNoFolder();
        if (folder.isEmpty())
            m_prompter.ShowInfoMessage(
                QStringLiteral("The search folder must be specified"),
                QStringLiteral("Enter the full path of a folder at the bottom of the application window."));
        else
            m_prompter.ShowInfoMessage(QStringLiteral("Folder not found"), folder);
        return;
    }
    Q_EMIT searchRequested();
}

void TForm1::browsebtnClick()
{
    const QString folder = m_prompter.BrowseForFolder(QString(), QStringLiteral("Browse for folder"), true);
    if (folder.isEmpty())
        return;
    // Setting the text goes through foldered_Change, so the search follows after the typing pause.
    // Choosing the folder already shown changes nothing and starts no search.
    if (QDir(folder).exists())
        foldered->setText(folder);
    else
        m_prompter.ShowInfoMessage(QStringLiteral("Directory not found"));
}

// The dialog works on copies: its boxes are filled from the members, and nothing is taken back
// unless it is accepted.
void TForm1::optionsbtnClick()
{
    Toptionsform form(this);
    form.singleclickcb->setChecked(singleclick);
    form.datacb->setChecked(enabledata);
    form.hiddencb->setChecked(hiddenfolders);
    form.onefscb->setChecked(onefilesystem);
    form.setLeftOutFolders(excludefolders);
    if (ExecModal(form) != QDialog::Accepted)
        return;
    singleclick = form.singleclickcb->isChecked();
    // A change of what the walk enters is searched at once.
    const bool walkChanged = hiddenfolders != form.hiddencb->isChecked() ||
                             onefilesystem != form.onefscb->isChecked() ||
                             excludefolders != form.leftOutFolders();
    hiddenfolders = form.hiddencb->isChecked();
    onefilesystem = form.onefscb->isChecked();
    excludefolders = form.leftOutFolders();
    if (walkChanged && isVisible())
        findbtnClick();
    const bool wasEnabled = enabledata;
    enabledata = form.datacb->isChecked();
    // Turning data on needs a new search after the columns change, while turning it off only takes
    // the column away from the list already there.
    if (enabledata && !wasEnabled) {
        SetGridColumns(true);
        FormResize();
        findbtnClick();
    } else if (!enabledata && wasEnabled) {
        SetGridColumns(false);
        FormResize();
    }
}

// An actual change emits textChanged, which starts the search with the empty text. Clearing a box
// that is already empty does nothing.
void TForm1::clearsearchbtnClick()
{
    finded->clear();
}

void TForm1::foldered_Change()
{
    if (!isVisible())
        return;
    // The walk of a folder the box no longer shows stops at once; the new text
    // is searched when typing pauses.
    search->SupersedeSearch();
    folderTimer->start();
}

// A half-typed path is normal here, so a missing folder only changes the list through
// ShowNoFolder. The messages of findbtnClick are kept for an explicit request.
void TForm1::folderedSettled()
{
    const QString folder = foldered->text().trimmed();
    if (!folder.isEmpty() && QDir(folder).exists())
        findbtnClick();
    else
        search->ShowNoFolder();
}

// Serves both the Notes and the Words box. CurrentQuery reads their states, so nothing has to be
// stored here.
void TForm1::notescbClick()
{
    if (isVisible())
        findbtnClick();
}

void TForm1::findlocationcbChange()
{
    if (isVisible())
        findbtnClick();
}

// Entry 0 stands for no filter, and an empty box has index -1; both give an empty string. The text
// of entry 0 therefore never reaches the query as a location.
QString TForm1::ChosenLocation() const
{
    return findlocationcb->currentIndex() > 0 ? findlocationcb->currentText() : QString();
}

// Refills the box from the locations file and keeps the chosen entry. An empty choice selects
// entry 0, and so does a choice missing from the items, since indexOf gives -1 and qMax raises it
// to 0.
void TForm1::LoadLocationFilter(const QString &chosen)
{
    const QStringList items = LocationFilterItems(locationsfile, chosen);
    QStringList before;
    for (int i = 0; i < findlocationcb->count(); ++i)
        before.append(findlocationcb->itemText(i));
    // This runs on each activation of the window. Leaving an unchanged list alone avoids
    // rebuilding the box every time.
    if (items == before && ChosenLocation() == chosen)
        return;
    // Refilled without a user's choice: nothing is searched.
    const QSignalBlocker block(findlocationcb);
    findlocationcb->clear();
    findlocationcb->addItems(items);
    findlocationcb->setCurrentIndex(chosen.isEmpty() ? 0 : qMax(0, int(items.indexOf(chosen))));
}

void TForm1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The locations file may have been changed while another window was active, so it is read
    // again when this one becomes active, with the present choice kept.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !locationsfile.isEmpty())
        LoadLocationFilter(ChosenLocation());
}

void TForm1::recursecbClick()
{
    if (isVisible())
        findbtnClick();
}

void TForm1::ebayarchivecbClick()
{
    SearchingEbayArchive = ebayarchivecb->isChecked();
    if (isVisible())
        findbtnClick();
}

void TForm1::findedKeyDown()
{
    // Set before the search is told to cancel, so that a listing delivered during that call is
    // already known to be cut short and its text is not remembered.
    escapesearch = true;
    search->CancelSearch();
}

void TForm1::findedKeyPress_Enter()
{
    search->SupersedeSearch();
    // Handling waiting events can run other slots, including ones that change the boxes. The call
    // to findbtnClick comes after this and reads the boxes afresh.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    findbtnClick();
}

void TForm1::findedChange()
{
    findbtnClick();
}

// Moves the focus from the search box to the grid on the release of a navigation key. The key
// itself is not passed on, so the first press only enters the grid and the next one moves within
// it.
void TForm1::findedKeyUp(int key)
{
    const QAbstractItemModel *model = grid->model();
    const int rows = model ? model->rowCount() : 0;
    // Without a current row this is -1, which fails the test for Up below and differs from the
    // last row's number in the test for Down.
    const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        grid->setFocus();
        break;
    case Qt::Key_Up:
        // From row 0 there is nowhere further up to go, so the focus stays in the search box; from
        // row 1 on it moves to the grid.
        if (current >= 1)
            grid->setFocus();
        break;
    case Qt::Key_Down:
        // Nothing selected yet: the first row is, as the grid takes the focus.
        if (rows > 0 && !grid->selectionModel()->hasSelection()) {
            grid->selectRowOf(0);
            grid->setFocus();
        } else if (rows > 0 && current != rows - 1) {
            // On the last row the focus stays where it is: with five rows, a current row of 4
            // fails the test above, while rows 0 to 3 pass.
            grid->setFocus();
        }
        break;
    default:
        break;
    }
}

QString TForm1::SelectedFilePath() const
{
    return grid->selectedPath();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends this event ahead of the key press to ask whether the focused box wants the key for
    // itself. Returning true hides the question from the box, and ignoring the event lets the
    // shortcut run: Ctrl+A opens the item data instead of selecting the text. Both edit boxes are
    // covered, but only for keys in ShortcutsMenu.
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's command keys win over the edit boxes' own (Ctrl+C copies the file, not text).
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction *action : ShortcutsMenu->actions())
            if (action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
    }
    // The folder box is watched only for the command keys above. Enter and the navigation keys
    // have these meanings in the search box alone.
    if (watched == finded) {
        if (event->type() == QEvent::KeyPress) {
            // Keys that change the text supersede the walk through the text change;
            // modifiers, arrows and the like leave it running. Escape cancels (a window shortcut).
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                findedKeyPress_Enter();
                // The Enter press is used up here and does not reach the line edit. The release
                // below is still passed on after the focus has been dealt with.
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            findedKeyUp(static_cast<QKeyEvent *>(event)->key());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
