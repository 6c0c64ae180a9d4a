/*
 * Runs the dialog in which one item's note, location and picture are viewed, changed and saved.
 * The caller sets filename and the location list first; each show by the program then goes through
 * showEvent() to FormActivate(), which reads the item into m_data and fills the controls from it.
 * Edits stay in the controls, marked by three separate flags, until Save() copies them back into
 * m_data and hands that to the store functions. Closing goes through done(), which asks about
 * unsaved changes. A location that is missing from the list lives in the combo box as a specially
 * marked entry, and many methods have to treat it apart.
 */
#include "itemdata/Titemdataform.h"

#include "base/FileSystemName.h"
#include "base/PathHelpers.h"
#include "base/Prompter.h"
#include "base/StatusBarText.h"
#include "base/THourglass.h"
#include "base/WindowPosition.h"
#include "help/TbwMemoDialog.h"
#include "imaging/view/TMyImageScrollBox.h"
#include "itemdata/ItemDataStore.h"
#include "itemdata/ItemImageFile.h"
#include "itemdata/LocationList.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace
{

// Returns the widget it was given, with its concrete type kept by the template, so that creation,
// naming and assignment fit in one expression and hinted() can be wrapped around it.
template <typename T> T *named(T *widget, const char *name, const QString &accessible)
{
    widget->setObjectName(QLatin1String(name));
    widget->setAccessibleName(accessible);
    return widget;
}

template <typename T> T *hinted(T *widget, const QString &hint)
{
    widget->setToolTip(hint);
    return widget;
}

const QString kNoImage = QStringLiteral("Image: [No Image]");
const QString kImage = QStringLiteral("Image:");

// Keeps the order of the drag and skips addresses that are not local files: a drag of one file and
// one web address gives a list of one. Null data or data without addresses gives an empty list,
// which the drag handlers take as "not for us".
QList<QUrl> LocalFileUrls(const QMimeData *mime)
{
    QList<QUrl> files;
    if (mime && mime->hasUrls())
        for (const QUrl &url : mime->urls())
            if (url.isLocalFile())
                files.append(url);
    return files;
}

// JPEG encoding of a big picture takes longer than a frame: it runs on a worker
// while the window keeps painting, and user input waits for it.
QByteArray EncodeOffTheUiThread(const QImage &picture, QString *error, const PictureMetadata &metadata,
                                QString *metadataError)
{
    // Lasts until the function returns, so the busy cursor covers the whole wait.
    HourglassScope busy;
    QString failure;
    QString leftOut;
    QFutureWatcher<QByteArray> watcher;
    QEventLoop loop;
    // Connected before the future is set, so that the end of even a very short job is not missed.
    QObject::connect(&watcher, &QFutureWatcher<QByteArray>::finished, &loop, &QEventLoop::quit);
    // The picture and metadata are captured by value, and a QImage copy only shares the pixels, so
    // the worker has its own hold on them. The two strings are captured by reference; that works
    // because this function does not return before the worker has ended.
    watcher.setFuture(QtConcurrent::run([picture, metadata, &failure, &leftOut] {
        return EncodeItemImage(picture, ItemImageQuality, &failure, metadata, &leftOut);
    }));
    // A job that has already ended needs no event loop. The loop excludes user input, so no click
    // can start a second save or change the item while this one is being encoded.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The strings are read after this line, when the worker has finished writing them.
    const QByteArray bytes = watcher.result();
    if (error)
        *error = failure;
    if (metadataError)
        *metadataError = leftOut;
    return bytes;
}

} // namespace

Titemdataform::Titemdataform(Prompter &prompter, Platform &platform, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_platform(platform)
{
    setObjectName(QStringLiteral("itemdataform"));
    setWindowTitle(QStringLiteral("Item data"));
    // A sizeable window with only the close box: no minimise, maximise or help buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(500, 600);
    // The order matters: layOut() places the widgets that createControls() makes.
    createControls();
    layOut();
    resize(794, 871);

    // The whole window takes dropped files.
    setAcceptDrops(true);
    // A scroll area gets its drag events at the viewport, not at the widget itself, so the filter
    // has to sit there for eventFilter() to see them before the editor does.
    memo->viewport()->installEventFilter(this);
    DataTextFileExists = false;
    DataImageExists = false;
    memo->clear();
    ItemDatafolder.clear();
    CentreOnScreen(this);
    editbtn->setEnabled(true);
}

Titemdataform::~Titemdataform() = default;

void Titemdataform::createControls()
{
    locationlabel =
        named(new QLabel(QStringLiteral("Location: "), this), "locationlabel", QStringLiteral("Location"));
    locationcb = named(new QComboBox(this), "locationcb", QStringLiteral("Location"));
    locationcb->setMaxVisibleItems(24);
    locationcb->setMinimumContentsLength(20);
    locationcb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    locationlabel->setBuddy(locationcb);
    locationsbtn = hinted(named(new QPushButton(QStringLiteral("&Edit locations"), this), "locationsbtn",
                                QStringLiteral("Edit locations")),
                          QStringLiteral("Edit locations, one location per line"));
    Label1 = named(new QLabel(QStringLiteral("Notes:"), this), "Label1", QStringLiteral("Notes"));
    memo = named(new QPlainTextEdit(this), "memo", QStringLiteral("Notes"));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of putting a tab character into the note.
    memo->setTabChangesFocus(true);
    Label1->setBuddy(memo);
    imagelabel = named(new QLabel(kNoImage, this), "imagelabel", QStringLiteral("Image"));

    image = named(new TMyImageScrollBox(&m_prompter, &m_platform, this), "image", QStringLiteral("Image"));
    image->SetZoomPercent(100);
    image->SetSaveQuality(ItemImageQuality);
    image->SetAllowSelection(false);
    image->SetAllowDragging(true);
    image->SetFitImage(true);
    image->SetScrollbarsProportional(false);
    image->SetAnnotationFontSize(12);
    image->SetAnnotationX(10);
    image->SetAnnotationY(10);
    image->SetModified(false);
    image->SetCompressUndoImages(true);
    image->SetMaxUndoImages(10);
    image->setMinimumSize(200, 150);

    imagegb = named(new QGroupBox(QStringLiteral("Image "), this), "imagegb", QStringLiteral("Image"));
    loadbtn =
        hinted(named(new QPushButton(QStringLiteral("&Load"), imagegb), "loadbtn", QStringLiteral("Load")),
               QStringLiteral("Load an image associated with this item"));
    clearimagebtn = hinted(
        named(new QPushButton(QStringLiteral("Clear"), imagegb), "clearimagebtn", QStringLiteral("Clear")),
        QStringLiteral("Clear image"));
    copybtn =
        hinted(named(new QPushButton(QStringLiteral("Copy"), imagegb), "copybtn", QStringLiteral("Copy")),
               QStringLiteral("Copy image to clipboard"));
    pastebtn =
        hinted(named(new QPushButton(QStringLiteral("&Paste"), imagegb), "pastebtn", QStringLiteral("Paste")),
               QStringLiteral("Paste image from clipboard"));
    editbtn =
        hinted(named(new QPushButton(QStringLiteral("&Edit"), imagegb), "editbtn", QStringLiteral("Edit")),
               QStringLiteral("Edit image"));
    zoominbtn = hinted(named(new QToolButton(imagegb), "zoominbtn", QStringLiteral("Zoom in")),
                       QStringLiteral("Zoom in"));
    zoominbtn->setText(QStringLiteral("+"));
    zoominbtn->setAutoRaise(true);
    zoomoutbtn = hinted(named(new QToolButton(imagegb), "zoomoutbtn", QStringLiteral("Zoom out")),
                        QStringLiteral("Zoom out"));
    zoomoutbtn->setText(QStringLiteral("-"));
    zoomoutbtn->setAutoRaise(true);

    clearallbtn = hinted(named(new QPushButton(QStringLiteral("&Clear All"), this), "clearallbtn",
                               QStringLiteral("Clear All")),
                         QStringLiteral("Clear all associated data (Notes/Location/Image) for current item"));
    cleanupbtn = hinted(
        named(new QPushButton(QStringLiteral("&Clean up"), this), "cleanupbtn", QStringLiteral("Clean up")),
        QStringLiteral("Delete un-associated (orphan) data files for the folder of the current file"));
    savebtn = hinted(named(new QPushButton(QStringLiteral("&Save"), this), "savebtn", QStringLiteral("Save")),
                     QStringLiteral("Save any changes"));
    cancelbtn =
        hinted(named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelbtn", QStringLiteral("Cancel")),
               QStringLiteral("Exit this dialog"));
    // Enter presses Save unless the focused control uses the key itself, as the note does for a
    // new line.
    savebtn->setDefault(true);
    sb = named(new QStatusBar(this), "sb", QStringLiteral("Status"));
    ExposeStatusText(sb, QStringLiteral("Status"));

    // One memo dialog is made here and reused. What is set here is its starting state;
    // locationsbtnClick() sets position, title, height and font size again each time it opens it.
    bwMemoDialog = new TbwMemoDialog(m_prompter, m_platform, this);
    bwMemoDialog->setObjectName(QStringLiteral("bwMemoDialog"));
    bwMemoDialog->Title = QStringLiteral("Notes");
    bwMemoDialog->FormLeft = 0;
    bwMemoDialog->FormTop = 0;
    bwMemoDialog->FormWidth = 458;
    bwMemoDialog->FormHeight = 352;
    bwMemoDialog->Position = TMemoPosition::ScreenCenter;
    bwMemoDialog->MaxLength = 0;
    QFont font = TbwMemoDialog::DefaultFont();
    font.setPixelSize(20);
    bwMemoDialog->Font = font;
    bwMemoDialog->ReadOnly = false;
    bwMemoDialog->Modal = true;
    bwMemoDialog->Scaled = true;
    bwMemoDialog->ShowHint = false;
    bwMemoDialog->AutoScroll = false;
    bwMemoDialog->ManualScale = false;
    bwMemoDialog->ScaleAmt = 1;
    bwMemoDialog->ShowSearchPrompt = false;
    bwMemoDialog->ShowHelpButton = false;

    // activated is sent when the user picks an entry and not when code calls setCurrentIndex().
    // Filling the box while an item loads therefore does not mark the location as changed. With
    // currentIndexChanged it would.
    connect(locationcb, &QComboBox::activated, this, &Titemdataform::locationcbChange);
    connect(locationsbtn, &QPushButton::clicked, this, &Titemdataform::locationsbtnClick);
    connect(loadbtn, &QPushButton::clicked, this, &Titemdataform::loadbtnClick);
    connect(clearimagebtn, &QPushButton::clicked, this, &Titemdataform::clearimagebtnClick);
    connect(copybtn, &QPushButton::clicked, this, &Titemdataform::copybtnClick);
    connect(pastebtn, &QPushButton::clicked, this, &Titemdataform::pastebtnClick);
    connect(editbtn, &QPushButton::clicked, this, &Titemdataform::editbtnClick);
    connect(zoominbtn, &QToolButton::clicked, this, &Titemdataform::zoominbtnClick);
    connect(zoomoutbtn, &QToolButton::clicked, this, &Titemdataform::zoomoutbtnClick);
    connect(clearallbtn, &QPushButton::clicked, this, &Titemdataform::clearallbtnClick);
    connect(cleanupbtn, &QPushButton::clicked, this, &Titemdataform::cleanupbtnClick);
    connect(savebtn, &QPushButton::clicked, this, &Titemdataform::savebtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on the picture does the same as the Edit button, including the message when
    // there is no picture.
    connect(image, &TMyImageScrollBox::OnDblClick, this, &Titemdataform::editbtnClick);
}

void Titemdataform::layOut()
{
    // Top to bottom: location row (Edit locations at the right), the note across the
    // width at its own height, the picture taking all the room left, the buttons, the status.
    auto *locationRow = new QHBoxLayout;
    locationRow->addWidget(locationlabel);
    locationRow->addWidget(locationcb);
    locationRow->addStretch(1);
    locationRow->addWidget(locationsbtn);

    auto *imageButtons = new QHBoxLayout(imagegb);
    // The casts give the braced list a single element type, since push buttons and tool buttons
    // are mixed in it.
    for (QWidget *w :
         {static_cast<QWidget *>(loadbtn), static_cast<QWidget *>(clearimagebtn),
          static_cast<QWidget *>(copybtn), static_cast<QWidget *>(pastebtn), static_cast<QWidget *>(editbtn),
          static_cast<QWidget *>(zoominbtn), static_cast<QWidget *>(zoomoutbtn)})
        imageButtons->addWidget(w);

    auto *bottomRow = new QHBoxLayout;
    bottomRow->addWidget(imagegb);
    bottomRow->addStretch(1);
    auto *dialogButtons = new QHBoxLayout;
    for (QPushButton *b : {clearallbtn, cleanupbtn, savebtn, cancelbtn})
        dialogButtons->addWidget(b);
    bottomRow->addLayout(dialogButtons);
    bottomRow->setAlignment(dialogButtons, Qt::AlignBottom);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 6);
    body->addLayout(locationRow);
    body->addWidget(Label1);
    memo->setMinimumHeight(80);
    memo->setFixedHeight(220);
    body->addWidget(memo);
    body->addWidget(imagelabel);
    // The stretch factor of 1 gives the picture the extra height when the window grows; the note
    // above it has a fixed height.
    body->addWidget(image, 1);
    body->addLayout(bottomRow);

    auto *layout = new QVBoxLayout(this);
    // The outer layout has no margins so that the status bar reaches the window's edges; the body
    // brings its own.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    layout->addWidget(sb);
}

// Replaces all entries, so a marked unlisted entry and the current choice are lost. Call it before
// the dialog is shown, because loadNote() looks up the item's location in this list. The first
// entry stands for "no location": takeNoteFromControls() turns index 0 into an empty name. An
// empty list leaves nothing selected (-1).
void Titemdataform::SetLocationList(const QStringList &locations)
{
    locationcb->clear();
    locationcb->addItems(locations);
    locationcb->setCurrentIndex(locations.isEmpty() ? -1 : 0);
    showLocationControls(true);
}

// Edit locations stays visible whatever is passed, so that the user can fill the list again after
// emptying it.
void Titemdataform::showLocationControls(bool show)
{
    locationlabel->setVisible(show);
    locationcb->setVisible(show);
}

// The three parts keep their changed state in different places: the note in its document, the
// location in a flag of this class, the picture in its view. Whatever loads or saves one of them
// has to reset that part's own flag, or done() asks about changes that do not exist.
bool Titemdataform::Modified() const
{
    return memo->document()->isModified() || locationmodified || image->Modified();
}

void Titemdataform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Loading then would clear the controls and lose unsaved edits, so the item is read
    // only when the program shows the dialog.
    if (!event->spontaneous())
        FormActivate();
}

// Closes a dialog that has nothing to show. It is called while the show event is still being
// handled, so the close waits for the next turn of the event loop. Passing this as the context
// drops the call if the dialog is destroyed before then.
void Titemdataform::abandon()
{
    QTimer::singleShot(0, this, [this] {
        // Lets the close pass the question in done(). It is set back afterwards because the same
        // dialog object may be shown again and must then ask as usual.
        m_closing = true;
        QDialog::done(Rejected);
        m_closing = false;
    });
}

// Loads the item named by filename. The steps are ordered: empty the controls and m_data, check
// the folder, read the item, fill the controls, reset the changed flags, and put restored work on
// top last. When the folder is missing or the item's data cannot be loaded, it reports that and
// closes the dialog through abandon().
void Titemdataform::FormActivate()
{
    // Taken out of the member, so that restored work goes into one show only and cannot turn up in
    // the next item.
    const TRestoredWork restored = std::exchange(m_restored, {});
    // Nothing of the item shown before may leak into this one.
    memo->clear();
    // loadNote() locks the note and the location box for an item whose note must not be written.
    // The lock is undone here for the next item.
    memo->setReadOnly(false);
    locationcb->setEnabled(true);
    dropUnlistedLocation();
    m_data = TItemData();
    locationmodified = false;
    memo->document()->setModified(false);
    image->SetModified(false);
    sb->clearMessage();

    const QString baseFolder = QFileInfo(filename).absolutePath();
    if (filename.isEmpty() || !FsIsDir(baseFolder)) {
        m_prompter.ShowInfoMessage(QStringLiteral("Base folder not found"), FsDisplay(baseFolder), QString(),
                                   true);
        abandon();
        return;
    }
    ItemDatafolder = GetItemDataFolder(filename);
    if (!LoadItemData(filename, m_data)) {
        m_prompter.ShowInfoMessage(QStringLiteral("Cannot create data folder"), FsDisplay(ItemDatafolder),
                                   QString(), true);
        abandon();
        return;
    }
    // Named after the item, so that two such windows (or the task bar) tell which file is which.
    setWindowTitle(QStringLiteral("Associated Data \u2014 ") + FsDisplay(QFileInfo(filename).fileName()));
    loadNote();
    // Filling the controls is not an edit, so the flags are reset once they are filled.
    locationmodified = false;
    memo->document()->setModified(false);
    loadImage();
    image->SetModified(false);
    // Has to come after the flags are reset: it marks the restored parts as changed, and a reset
    // after it would let the dialog close without asking about them.
    showRestored(restored);
    locationcb->setFocus();
}

// Puts the note and its location into the controls. A locked note is still shown, but the editor
// becomes read-only and the location box is disabled, and the user is told why; the location is
// then not looked up.
void Titemdataform::loadNote()
{
    memo->setPlainText(m_data.note);
    if (noteLocked()) {
        // Shown as far as it can be, and never written over.
        QString problem = QStringLiteral("Could not read the notes file");
        QString why = QStringLiteral("It is left as it is.");
        if (m_data.noteLock == TItemData::NoteLock::NotText) {
            problem = QStringLiteral("The notes file is not a text file");
        } else if (m_data.noteLock == TItemData::NoteLock::LinkOfAnotherUser) {
            problem = QStringLiteral("The notes file is a link made by another user");
            why = QStringLiteral("It is shown but not saved: a save would write to the file it leads to.");
        }
        memo->setReadOnly(true);
        locationcb->setEnabled(false);
        m_prompter.ShowInfoMessage(problem, FsDisplay(m_data.notePath) + QStringLiteral("\n\n") + why,
                                   QString(), true);
        return;
    }
    if (m_data.noteAsRead.hasLocation() && !locationcb->isHidden()) {
        // MatchFixedString compares whole names without regard to case, so a note that says "shelf
        // 2" selects the entry "Shelf 2". A name that matches nothing gets an entry of its own.
        const int index = locationcb->findText(m_data.location, Qt::MatchFixedString);
        if (index >= 0)
            locationcb->setCurrentIndex(index);
        else if (!m_data.location.isEmpty())
            showUnlistedLocation(m_data.location);
    }
}

// An index of -1, meaning no selection, counts as not unlisted, so callers can pass currentIndex()
// unchecked.
bool Titemdataform::isUnlistedLocation(int index) const
{
    return index >= 0 && locationcb->itemData(index, kUnlistedRole).toBool();
}

void Titemdataform::showUnlistedLocation(const QString &name)
{
    // Kept as an entry of its own, so that saving the note keeps it, until the user picks another.
    locationcb->addItem(name);
    const int index = locationcb->count() - 1;
    locationcb->setItemData(index, true, kUnlistedRole);
    locationcb->setItemData(index, QStringLiteral("Not in the list of locations"), Qt::ToolTipRole);
    locationcb->setCurrentIndex(index);
}

void Titemdataform::dropUnlistedLocation()
{
    // Runs backwards because removing an entry shifts those after it. With entries 0 to 3 and the
    // marked one at 3, the removal leaves 0 to 2 still to be looked at under their old numbers.
    for (int i = locationcb->count() - 1; i >= 0; --i) {
        if (!isUnlistedLocation(i))
            continue;
        // Asked before the removal, which changes the current index by itself. If the marked entry
        // was selected, the choice goes back to the first entry, or to none when the box is empty.
        const bool current = locationcb->currentIndex() == i;
        locationcb->removeItem(i);
        if (current)
            locationcb->setCurrentIndex(locationcb->count() > 0 ? 0 : -1);
    }
}

void Titemdataform::loadImage()
{
    // The view reads the picture file itself: it finishes a save a crash stopped, decodes off
    // the window's thread (Escape stops it) and keeps the photo's metadata for the next save.
    image->SetFileNameOnly(QString());
    imagelabel->setText(kNoImage);
    image->clearimage();
    // A missing file is the normal case of an item without a picture. A file that is there but
    // leaves the view empty is noted in m_data, which later goes to SaveItemPicture(), so the two
    // cases can be told apart.
    if (FsExists(m_data.picturePath)) {
        image->LoadFile(m_data.picturePath);
        if (!image->Empty())
            pictureShown();
        else
            m_data.pictureUnreadable = true;
    }
}

// Brings the caption and the status bar in line with the view, for example "1920 x 1080 pixels".
// It is called after a picture has come in, and expects the view not to be empty.
void Titemdataform::pictureShown()
{
    imagelabel->setText(kImage);
    const QImage &picture = image->Bitmap();
    sb->showMessage(QString::number(picture.width()) + QStringLiteral(" x ") +
                    QString::number(picture.height()) + QStringLiteral(" pixels"));
}

// Both parts are tried, each with its own result, so a note that cannot be written does not keep
// the picture from being saved. The result is true when both went well. The three existence flags
// are read from the disk afterwards, so they are right after a partial failure too.
bool Titemdataform::Save()
{
    const bool noteSaved = saveNote();
    const bool imageSaved = saveImage();
    DataTextFileExists = FsExists(m_data.notePath);
    DataImageExists = FsExists(m_data.picturePath);
    DataExists = DataTextFileExists || DataImageExists;
    return noteSaved && imageSaved;
}

// Asks before a file that changed since it was read is replaced. The detail names the file and
// adds either the lines now on the disk or that it was deleted, so the user can judge what would
// be lost.
bool Titemdataform::askReplace(const TItemDataOutcome &changed, const QString &what)
{
    QString detail = FsDisplay(changed.path);
    if (changed.linesOnDisk)
        detail += QStringLiteral("\n\nNow on the disk:\n") + changed.linesOnDisk->join(QLatin1Char('\n'));
    else if (changed.goneFromDisk)
        detail += QStringLiteral("\n\nIt has been deleted.");
    return m_prompter.AskYesNo(
        QStringLiteral("The %1 of this item was changed on the disk after it was opened here. Replace it?")
            .arg(what),
        detail, true, true, true);
}

// Copies the note side of the controls into m_data. With the entries "None" and "Shelf", index 0
// gives an empty location and index 1 gives "Shelf". A marked unlisted entry counts at any index,
// even at 0 when the list itself is empty. A hidden box gives an empty location.
void Titemdataform::takeNoteFromControls()
{
    // isHidden() tells whether the box was hidden on purpose. isVisible() would also be false
    // whenever the dialog itself is not on screen.
    const bool shown = !locationcb->isHidden();
    const int index = locationcb->currentIndex();
    const bool unlisted = shown && isUnlistedLocation(index);
    m_data.note = memo->toPlainText();
    // A location not in the list stays as its line was read, until the user picks another.
    m_data.location = shown && (index > 0 || unlisted) ? locationcb->currentText() : QString();
    m_data.locationFromList = !unlisted;
    m_data.noteChanged = memo->document()->isModified() || locationmodified;
}

// An empty view is passed on as a null picture. Together with pictureChanged, this is how a
// cleared picture reaches the save.
void Titemdataform::takePictureFromView()
{
    m_data.picture = image->Empty() ? QImage() : image->Bitmap();
    m_data.pictureMetadata = image->Metadata();
    m_data.pictureChanged = image->Modified();
}

// The first try gives no consent, so a note changed on the disk is reported instead of replaced.
// Only after a yes is the save repeated with consent. False means the note is not saved; its flags
// then stay set and the dialog stays open.
bool Titemdataform::saveNote()
{
    takeNoteFromControls();
    TItemDataOutcome result = SaveItemNote(m_data);
    if (result.kind == TItemDataOutcome::ChangedOnDisk) {
        if (!askReplace(result, QStringLiteral("note")))
            return false;
        TItemDataConsent consent;
        consent.replaceChangedOnDisk = true;
        result = SaveItemNote(m_data, consent);
    }
    switch (result.kind) {
    case TItemDataOutcome::CouldNotRemove:
        m_prompter.ShowInfoMessage(QStringLiteral("Could not delete file"), FsDisplay(result.path));
        return false;
    case TItemDataOutcome::CouldNotWrite:
        m_prompter.ShowInfoMessage(QStringLiteral("Could not save file"),
                                   FsDisplay(result.path) + QStringLiteral("\n\n") + result.reason);
        return false;
    case TItemDataOutcome::Saved:
        memo->document()->setModified(false);
        locationmodified = false;
        return true;
    default:
        return true;
    }
}

// May call SaveItemPicture() up to three times: without consent, after a yes to replacing a file
// changed on the disk, and after the question about an existing picture. The consent object is
// kept between the tries, so an earlier yes still holds in the last one.
bool Titemdataform::saveImage()
{
    takePictureFromView();
    // The value holds no second reference to the shown picture, which would make its next change copy it.
    const auto letGo = qScopeGuard([this] { m_data.picture = QImage(); });
    // The store is given the encoder as a function, so it decides when to encode while the waiting
    // and the busy cursor stay here.
    const TItemPictureEncoder encode = [](const QImage &picture, const PictureMetadata &metadata,
                                          QString *error, QString *metadataLeftOut) {
        return EncodeOffTheUiThread(picture, error, metadata, metadataLeftOut);
    };
    TItemDataConsent consent;
    TItemDataOutcome result = SaveItemPicture(m_data, consent, encode);
    if (result.kind == TItemDataOutcome::ChangedOnDisk) {
        if (!askReplace(result, QStringLiteral("picture")))
            return false;
        consent.replaceChangedOnDisk = true;
        result = SaveItemPicture(m_data, consent, encode);
    }
    if (result.kind == TItemDataOutcome::WouldReplace) {
        // A no is passed on as Keep, not treated as a failure: the save is called again so that
        // the store can finish with the existing file left in place.
        consent.existingPicture =
            m_prompter.AskYesNo(
                QStringLiteral("Image already exists. Are you sure you want to overwrite it?"),
                FsDisplay(result.path))
                ? TItemDataConsent::Existing::Replace
                : TItemDataConsent::Existing::Keep;
        result = SaveItemPicture(m_data, consent, encode);
    }
    switch (result.kind) {
    case TItemDataOutcome::CouldNotWrite:
        m_prompter.ShowInfoMessage(QStringLiteral("Could not save file"),
                                   FsDisplay(result.path) + QStringLiteral("\n\n") + result.reason);
        return false;
    case TItemDataOutcome::CouldNotRemove:
        // The rest of the save goes on.
        m_prompter.ShowInfoMessage(QStringLiteral("Could not delete file"), FsDisplay(result.path));
        break;
    case TItemDataOutcome::Saved:
        if (!result.metadataLeftOut.isEmpty())
            m_prompter.ShowInfoMessage(
                QStringLiteral("The picture was saved without its camera data (EXIF, XMP, IPTC)."),
                QStringLiteral("Reason: ") + result.metadataLeftOut);
        break;
    default:
        break;
    }
    image->SetModified(false);
    return true;
}

void Titemdataform::savebtnClick()
{
    // When a part was not saved the dialog stays open, with the edits still in its controls.
    if (Save())
        accept();
}

// QDialog's accept(), reject(), Escape and the close box end up here, so the question is asked in
// one place. After a successful Save() nothing is modified and the dialog closes directly. On Yes
// it closes only if the save worked, on No it closes with the result it was called with, and on
// Cancel it stays open.
void Titemdataform::done(int result)
{
    if (m_closing || !Modified()) {
        QDialog::done(result);
        return;
    }
    switch (m_prompter.AskYesNoCancel(QStringLiteral("Data has been modified."),
                                      QStringLiteral("Do you want to save changes?"), true)) {
    case DialogResult::Yes:
        // What was saved is reported to the opener as after Save.
        if (Save())
            QDialog::done(Accepted);
        return;
    case DialogResult::No:
        QDialog::done(result);
        return;
    case DialogResult::Cancel:
    case DialogResult::None:
        return;
    }
}

void Titemdataform::loadbtnClick()
{
    FileChooserRequest request;
    request.caption = QStringLiteral("Open");
    request.folder = QFileInfo(filename).absolutePath();
    // Patterns in both cases: file choosers on Linux compare names with case.
    request.filter =
        QStringLiteral("All Supported Formats (*.JPG *.JPEG *.PNG *.jpg *.jpeg *.png);;"
                       "JPEG files (*.JPG *.JPEG *.jpg *.jpeg);;PNG files (*.PNG *.png)");
    request.overwritePrompt = false;
    const QString path = m_prompter.ChooseOpenFile(request);
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension with its dot, in capitals: "photo.jpeg" gives ".JPEG". A name without a dot
    // gives an empty string and is refused. The check is needed besides the filter, because a file
    // chooser may let the user type any name.
    const QString ext = dot < 0 ? QString() : name.mid(dot).toUpper();
    if (ext != QLatin1String(".JPG") && ext != QLatin1String(".JPEG") && ext != QLatin1String(".PNG")) {
        m_prompter.ShowInfoMessage(QStringLiteral("Image must be of type JPG/JPEG or PNG"));
        return;
    }
    if (!FsIsFile(path)) {
        m_prompter.ShowInfoMessage(QStringLiteral("File not found"), FsDisplay(path));
        return;
    }
    // A chosen file takes the same way as a dropped one, so both follow the same rules for failed
    // reads and the changed flag.
    DropFiles({path});
}

// Takes the first path and ignores the others, as an item has one picture. The file is only loaded
// into the view; nothing is written before Save.
void Titemdataform::DropFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const QString path = paths.first();
    if (!FsExists(path)) {
        m_prompter.ShowInfoMessage(QStringLiteral("File not found"), FsDisplay(path));
        return;
    }
    if (FsIsDir(path)) {
        m_prompter.ShowInfoMessage(QStringLiteral("A folder cannot be shown as an image"), FsDisplay(path));
        return;
    }
    // A picture that cannot be read leaves the shown one, and whether it changed, as they were.
    const bool wasModified = image->Modified();
    // A shared copy, not a second set of pixels. It keeps the old picture's data alive so that the
    // cache keys can be compared after the load.
    const QImage before = image->Bitmap();
    image->LoadFile(path);
    // Each test marks a load that did not happen: nothing is shown, the view names another file,
    // or its picture still has the old cache key. In these cases the earlier changed flag is put
    // back and the caption is left alone.
    if (image->Empty() || image->FileName() != path || image->Bitmap().cacheKey() == before.cacheKey()) {
        image->SetModified(wasModified);
        return;
    }
    pictureShown();
    image->SetModified(true);
}

void Titemdataform::dragEnterEvent(QDragEnterEvent *event)
{
    if (!LocalFileUrls(event->mimeData()).isEmpty()) {
        // Offers link or copy but never move, since after an accepted move the program the file
        // came from may delete the original.
        event->setDropAction(event->proposedAction() == Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
        event->accept();
    }
}

void Titemdataform::dragMoveEvent(QDragMoveEvent *event)
{
    if (!LocalFileUrls(event->mimeData()).isEmpty()) {
        event->setDropAction(event->proposedAction() == Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
        event->accept();
    }
}

void Titemdataform::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = LocalFileUrls(event->mimeData());
    if (urls.isEmpty())
        return;
    event->setDropAction(event->proposedAction() == Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
    // Accepted before the picture is loaded, as the loading may bring up a message and take a
    // while.
    event->accept();
    DropFiles({LocalFileOfUrl(urls.first())});
}

bool Titemdataform::eventFilter(QObject *watched, QEvent *event)
{
    // Files dropped on the note go to the window; dragged text still goes into the note.
    if (watched == memo->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // Drag enter and drag move events both derive from QDropEvent, so one cast reaches the
            // data of all three kinds.
            auto *drop = static_cast<QDropEvent *>(event);
            if (LocalFileUrls(drop->mimeData()).isEmpty())
                break;
            if (event->type() == QEvent::Drop)
                dropEvent(drop);
            else
                dragMoveEvent(static_cast<QDragMoveEvent *>(event));
            // Keeps the event from the editor, which would otherwise insert the file's address
            // into the note as text.
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Titemdataform::clearimagebtnClick()
{
    image->clearimage();
    image->SetFileNameOnly(QString());
    // An empty view marked as changed is what asks the next save to remove the picture. Without
    // the flag the clearing would not count as a change, and the dialog would close without
    // asking.
    image->SetModified(true);
    image->update();
    imagelabel->setText(kNoImage);
    sb->clearMessage();
}

// Empties the controls after a yes. The files on the disk are left alone until Save, so Cancel can
// still bring everything back.
void Titemdataform::clearallbtnClick()
{
    if (!m_prompter.AskYesNo(
            QStringLiteral("Are you sure you want to clear all of the associated data for the currently "
                           "selected item?"),
            QStringLiteral("Will clear location, notes, and any associated image."), false, false, true))
        return;
    // A locked note and its location stay as shown; the picture is cleared in either case.
    if (!noteLocked()) {
        // Emptying the note and the location is a change to be saved, like the cleared picture.
        const bool had = !memo->toPlainText().isEmpty() || locationcb->currentIndex() > 0;
        memo->clear();
        locationcb->setCurrentIndex(locationcb->count() > 0 ? 0 : -1);
        dropUnlistedLocation();
        if (had)
            memo->document()->setModified(true);
    }
    clearimagebtnClick();
}

void Titemdataform::cleanupbtnClick()
{
    CleanUpOrphanData(filename, m_prompter);
}

void Titemdataform::copybtnClick()
{
    image->CopyToClipboard();
}

// The view does the pasting and sets its own changed flag. The caption and size are updated only
// if a changed picture is there afterwards, so a failed paste into an empty view leaves "[No
// Image]" standing.
void Titemdataform::pastebtnClick()
{
    image->PasteImageFromClipboard();
    if (!image->Empty() && image->Modified())
        pictureShown();
}

void Titemdataform::zoominbtnClick()
{
    image->zoomin(TMyImageScrollBox::CentreOfView, TMyImageScrollBox::CentreOfView, false);
}

void Titemdataform::zoomoutbtnClick()
{
    image->zoomout(TMyImageScrollBox::CentreOfView, TMyImageScrollBox::CentreOfView, false);
}

// Hands a picture to the EditImage callback and takes the result back if the callback returns
// true. If it returns false, the picture and the pen settings stay as they were. With no callback
// set, the button does nothing.
void Titemdataform::editbtnClick()
{
    if (image->Empty()) {
        m_prompter.ShowInfoMessage(QStringLiteral("No image to edit"));
        return;
    }
    if (!EditImage)
        return;
    TItemImageEdit edit;
    edit.owner = this;
    // copy() duplicates the pixels, so drawing in the editor cannot reach the shown picture before
    // the edit is accepted.
    edit.picture = image->Bitmap().copy();
    edit.penwidth = penwidth;
    edit.pencolor = pencolor;
    if (!EditImage(edit))
        return;
    if (edit.modified && !edit.picture.isNull()) {
        image->LoadBitmap(&edit.picture);
        image->FitImageToPaintbox();
        image->DoPaint(nullptr);
        pictureShown();
    }
    // Kept for the next edit, so the pen starts with the width and colour used last.
    penwidth = edit.penwidth;
    pencolor = edit.pencolor;
    image->SetModified(true);
}

void Titemdataform::locationcbChange()
{
    locationmodified = true;
    // Once the user picks a listed entry, the marked one is removed and can no longer be chosen.
    // Picking the marked entry itself keeps it.
    if (!isUnlistedLocation(locationcb->currentIndex()))
        dropUnlistedLocation();
}

// Refills the box after the list was edited and tries to keep the choice. If the name is still in
// the list, whatever its case, it is selected. If it is not, a name that was unlisted before gets
// its marked entry back, while a name just deleted from the list falls back to the first entry.
void Titemdataform::fillLocations(const QStringList &locations, const QString &select, bool unlisted)
{
    locationcb->clear();
    locationcb->addItems(locations);
    locationcb->setCurrentIndex(0);
    const int index = locationcb->findText(select, Qt::MatchFixedString);
    if (index >= 0)
        locationcb->setCurrentIndex(index);
    else if (unlisted)
        showUnlistedLocation(select);
}

// Opens the list file in the memo dialog and reloads the box from it. If there is no such file
// yet, one is first written from the entries in the box, so the user does not start from an empty
// page. If that fails, the editor is not opened.
void Titemdataform::locationsbtnClick()
{
    const QScreen *screen = this->screen();
    bwMemoDialog->Position = TMemoPosition::Designed;
    bwMemoDialog->FormLeft = x() + 100;
    bwMemoDialog->FormTop = y() + 100;
    // A third of the screen's height: 360 on a screen 1080 high, and 300 when no screen is known.
    bwMemoDialog->FormHeight = (screen ? screen->geometry().height() : 900) / 3;
    bwMemoDialog->Title = QStringLiteral("Edit locations");
    if (!QFileInfo::exists(locationsfilename)) {
        QStringList entries;
        // A note's location that is not in the list does not join it unasked.
        for (int i = 0; i < locationcb->count(); ++i)
            if (!isUnlistedLocation(i))
                entries << locationcb->itemText(i);
        QString error;
        if (!SaveLocationList(locationsfilename, entries, &error)) {
            m_prompter.ShowInfoMessage(QStringLiteral("Could not save file"),
                                       locationsfilename + QStringLiteral("\n\n") + error);
            return;
        }
    }
    bwMemoDialog->SetFileName(locationsfilename);
    QFont font = bwMemoDialog->Font;
    font.setPointSize(10);
    bwMemoDialog->Font = font;
    // Both are read before the box is refilled, because clear() removes the entry and its mark.
    const QString remembered = locationcb->currentText();
    const bool rememberedUnlisted = isUnlistedLocation(locationcb->currentIndex());
    if (!bwMemoDialog->Execute() || !QFileInfo::exists(locationsfilename))
        return;
    const QStringList locations = LoadLocationList(locationsfilename);
    // With no entries left there is nothing to choose, so the label and box are hidden. Other
    // methods test for this with isHidden() before they use the location.
    if (locations.isEmpty()) {
        locationcb->clear();
        showLocationControls(false);
        return;
    }
    fillLocations(locations, remembered, rememberedUnlisted);
    showLocationControls(true);
}

// Leaves out the picture, and is false for a locked note, which takes no changes.
bool Titemdataform::NoteModified() const
{
    return !noteLocked() && (memo->document()->isModified() || locationmodified);
}

QString Titemdataform::NoteText() const
{
    return memo->toPlainText();
}

QString Titemdataform::NoteLocation() const
{
    return locationcb->isHidden() || locationcb->currentIndex() <= 0 ? QString() : locationcb->currentText();
}

// Only stores the values; they appear at the next show, when FormActivate() has loaded the item.
// Call it before showing the dialog.
void Titemdataform::RestoreNote(const QString &text, const QString &location)
{
    m_restored.note.emplace(text, location);
}

void Titemdataform::RestorePicture(const QImage &picture)
{
    m_restored.picture = picture;
}

// Puts unsaved work from earlier over what was read from the disk. Picture and note are
// independent, and a null picture or an unset note leaves that part as loaded. Restored parts are
// marked as changed, so they get saved or asked about.
void Titemdataform::showRestored(const TRestoredWork &restored)
{
    if (!restored.picture.isNull()) {
        image->LoadBitmap(&restored.picture);
        image->FitImageToPaintbox();
        image->DoPaint(nullptr);
        pictureShown();
        image->SetModified(true);
    }
    // A note that could not be read is never written over, restored or not.
    if (!restored.note || noteLocked())
        return;
    const auto &[text, location] = *restored.note;
    memo->setPlainText(text);
    // Set after setPlainText(), which leaves the document marked as unmodified.
    memo->document()->setModified(true);
    if (!locationcb->isHidden()) {
        dropUnlistedLocation();
        // An empty name means no location and selects the first entry without a search. A name
        // that is not in the list gets a marked entry, as in loadNote().
        const int index = location.isEmpty() ? 0 : locationcb->findText(location, Qt::MatchFixedString);
        if (index >= 0)
            locationcb->setCurrentIndex(index);
        else
            showUnlistedLocation(location);
        locationmodified = true;
    }
}
