/*
 * Builds a fixed-size dialog that swaps old location names for new ones in the notes of a folder,
 * working from two list files. The user fills three path fields by typing, browsing or dropping a
 * file. An update then runs in a fixed order: check the inputs, ask for confirmation, rewrite the
 * notes on a worker thread, replace the old list if every note was rewritten, and report. While
 * the worker runs, m_running blocks a second update and the ways of closing the window.
 */
#include "itemdata/Tupdatelocationsform.h"

#include "base/FileSystemName.h"
#include "base/Prompter.h"
#include "base/THourglass.h"
#include "base/WindowPosition.h"
#include "help/TbwHelpDialog.h"
#include "itemdata/LocationUpdate.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace
{
// Applied with setFixedSize, so the window doesn't grow: a longer label or larger font has to fit
// within these pixels.
constexpr int kClientWidth = 1109;
constexpr int kClientHeight = 350;
const QString kFileFilter = QStringLiteral("*.TXT (Text files) (*.txt *.TXT)");

// Hands back the same pointer with its own type, so a widget can be created, named and stored in
// one expression. An empty hint leaves the tooltip unset.
template <typename T> T *named(T *widget, const char *name, const QString &hint = QString())
{
    widget->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        widget->setToolTip(hint);
    return widget;
}

// The hint serves as tooltip and as accessible name, because the visible "..." tells a screen
// reader nothing.
QToolButton *browseButton(QWidget *parent, const char *name, const QString &hint)
{
    auto *b = named(new QToolButton(parent), name, hint);
    b->setText(QStringLiteral("..."));
    b->setAutoRaise(true);
    b->setAccessibleName(hint);
    return b;
}

// The first dropped name, as a local path.
QString droppedName(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    // URLs that are not local files are passed over: a web link dropped with a.txt and b.txt gives
    // a.txt, and b.txt is ignored. A drop of web links alone gives an empty string, which
    // eventFilter takes as "leave this to the edit field".
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return LocalFileOfUrl(url);
    }
    return {};
}
} // namespace

Tupdatelocationsform::Tupdatelocationsform(Prompter &prompter, Platform &platform,
                                           const QString &settingsFolder, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_platform(platform)
{
    setObjectName(QStringLiteral("updatelocationsform"));
    setWindowTitle(QStringLiteral("Update locations"));
    // A fixed dialog frame: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(15);
    setFont(f);
    // The clock is a callable member, so another time source can be assigned; updatebtnClick calls
    // it when it replaces the old list.
    Now = [] { return QDateTime::currentDateTime(); };

    // The designed line breaks suit one font only; here the label wraps the words itself.
    const QString explanation =
        QStringLiteral("This tool updates old locations with new locations: (used in Associated Data for "
                       "items). This function could be used in the situation \r\nwhere you move house, and "
                       "all items are now stored in different locations. You will need to create a new "
                       "locations file, with a\r\ndifferent name, that has the same number of entries as "
                       "the old one.");
    Label2 =
        named(new QLabel(QString(explanation).replace(QStringLiteral("\r\n"), QStringLiteral(" ")), this),
              "Label2");
    // Taken from the string before the replacement, so the accessible name keeps the line breaks
    // that the visible text has turned into spaces.
    Label2->setAccessibleName(explanation);
    QFont italic = Label2->font();
    italic.setItalic(true);
    italic.setPixelSize(17);
    Label2->setFont(italic);
    Label2->setWordWrap(true);

    Label4 = named(new QLabel(QStringLiteral("Old locations list file:"), this), "Label4");
    oldloced = named(new QLineEdit(this), "oldloced");
    oldloced->setAccessibleName(QStringLiteral("Old locations list file"));
    SpeedButton1 = browseButton(this, "SpeedButton1", QStringLiteral("Browse for file"));
    Label3 = named(new QLabel(QStringLiteral("New locations list file:"), this), "Label3");
    newloced = named(new QLineEdit(this), "newloced");
    newloced->setAccessibleName(QStringLiteral("New locations list file"));
    SpeedButton2 = browseButton(this, "SpeedButton2", QStringLiteral("Browse for file"));
    Label1 = named(new QLabel(QStringLiteral("Folder containing data .txt files"), this), "Label1");
    dattxtdired = named(new QLineEdit(this), "dattxtdired");
    dattxtdired->setAccessibleName(QStringLiteral("Folder containing data .txt files"));
    SpeedButton3 = browseButton(this, "SpeedButton3", QStringLiteral("Browse for folder"));
    Label4->setBuddy(oldloced);
    Label3->setBuddy(newloced);
    Label1->setBuddy(dattxtdired);
    // Replaces the accessible name set by browseButton, since both file buttons share the hint
    // "Browse for file" and would otherwise sound the same.
    SpeedButton1->setAccessibleName(QStringLiteral("Browse for old locations list file"));
    SpeedButton2->setAccessibleName(QStringLiteral("Browse for new locations list file"));

    updatebtn = named(new QPushButton(QStringLiteral("&Update"), this), "updatebtn",
                      QStringLiteral("Update locations"));
    cancelbtn = named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelbtn");
    helpbtn =
        named(new QPushButton(QStringLiteral("&Help"), this), "helpbtn", QStringLiteral("Help on this tool"));
    for (QPushButton *b : {updatebtn, cancelbtn, helpbtn}) {
        // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in
        // a path field could press one of them, such as Update.
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
    }

    // Created once with the form as parent, so it is reused for each Help click and deleted with
    // the form.
    bwHelpDialog1 = new TbwHelpDialog(&prompter, &platform, this);
    bwHelpDialog1->Title = QStringLiteral("Help");
    bwHelpDialog1->FormWidth = 700;
    bwHelpDialog1->Position = TFormPosition::ScreenCenter;
    QFont helpFont(QStringLiteral("Calibri"));
    helpFont.setPixelSize(20);
    bwHelpDialog1->setFont(helpFont);
    bwHelpDialog1->FontSize = 12;
    bwHelpDialog1->ItalicHeading = true;
    bwHelpDialog1->LeftMargin = 0.3;
    bwHelpDialog1->RightMargin = 0.9;
    bwHelpDialog1->ShowModal = false;
    bwHelpDialog1->SizeGrip = TSizeGrip::sgStatusBar;
    bwHelpDialog1->AllowCopy = true;
    bwHelpDialog1->DarkMode = false;

    // Made without a parent: addLayout below hands this grid, and the button row, to the column
    // layout that belongs to the window.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(oldloced, 0, 1);
    grid->addWidget(SpeedButton1, 0, 2);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(newloced, 1, 1);
    grid->addWidget(SpeedButton2, 1, 2);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(dattxtdired, 2, 1);
    grid->addWidget(SpeedButton3, 2, 2);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(updatebtn);
    buttons->addWidget(cancelbtn);
    buttons->addWidget(helpbtn);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(Label2);
    column->addSpacing(12);
    column->addLayout(grid);
    column->addStretch(1);
    column->addLayout(buttons);
    // The size is fixed before centring, so that the position is worked out from the final size.
    setFixedSize(kClientWidth, kClientHeight);
    CentreOnScreen(this);

    connect(SpeedButton1, &QToolButton::clicked, this, &Tupdatelocationsform::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tupdatelocationsform::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Tupdatelocationsform::SpeedButton3Click);
    connect(updatebtn, &QPushButton::clicked, this, &Tupdatelocationsform::updatebtnClick);
    // The call is virtual, so Cancel reaches the override of reject below and does nothing during
    // an update.
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpbtn, &QPushButton::clicked, this, &Tupdatelocationsform::helpbtnClick);

    // Drops are handled in eventFilter rather than in a line edit subclass; a path field added
    // later needs this step too.
    for (QLineEdit *edit : {oldloced, newloced, dattxtdired}) {
        edit->setAcceptDrops(true);
        edit->installEventFilter(this);
    }

    // Only the old list and the folder get a default. The new list stays blank, so the user has to
    // name it.
    const TLocationUpdateDefaults defaults = LocationUpdateDefaults(settingsFolder);
    oldloced->setText(defaults.oldFile);
    dattxtdired->setText(defaults.folder);
}

void Tupdatelocationsform::SpeedButton1Click()
{
    FileChooserRequest request;
    request.caption = QStringLiteral("Browse for old locations list file");
    request.filter = kFileFilter;
    request.fileName = oldloced->text();
    // An empty answer means no file was chosen, and the typed path is then kept.
    const QString file = m_prompter.ChooseOpenFile(request);
    if (!file.isEmpty())
        oldloced->setText(file);
}

void Tupdatelocationsform::SpeedButton2Click()
{
    FileChooserRequest request;
    request.caption = QStringLiteral("Browse for new locations list file");
    request.filter = kFileFilter;
    request.fileName = newloced->text();
    const QString file = m_prompter.ChooseOpenFile(request);
    if (!file.isEmpty())
        newloced->setText(file);
}

void Tupdatelocationsform::SpeedButton3Click()
{
    const QString folder = m_prompter.BrowseForFolder(dattxtdired->text(), QStringLiteral("Select folder:"));
    if (!folder.isEmpty())
        dattxtdired->setText(folder);
}

void Tupdatelocationsform::helpbtnClick()
{
    // Read at each click, so a help file name set after construction still takes effect.
    bwHelpDialog1->HTMLFileName = helpfilename;
    bwHelpDialog1->ShowHelpTopic(QStringLiteral("Updating locations"));
}

void Tupdatelocationsform::updatebtnClick()
{
    // The wait below runs a nested event loop, so this slot could be entered again before the
    // first call has returned.
    if (m_running)
        return;
    // The paths are copied once, so the check, the worker and the list replacement all use the
    // same values. The worker captures locals by reference, which holds because this function
    // waits for it to end.
    const QString folder = dattxtdired->text();
    const QString oldFile = oldloced->text();
    const QString newFile = newloced->text();
    const TLocationUpdateInputs in = CheckLocationUpdateInputs(Label1->text(), folder, oldFile, newFile);
    if (!in.ok()) {
        m_prompter.ShowInfoMessage(in.message, in.detail);
        return;
    }
    if (!m_prompter.AskYesNo(QStringLiteral(
            "Are you sure you want to update the locations, in associated data, to those in the new file?")))
        return;

    // Reset only after the user has agreed: a failed check or a "no" leaves the counts of the
    // previous run in place.
    examined = 0;
    modified = 0;
    // Declared outside the block because the worker writes into it and the reporting below still
    // needs it.
    TLocationUpdateResult result;
    {
        // A big tree takes a while: the window stays drawn but takes no input meanwhile.
        m_running = true;
        HourglassScope busy;
        setEnabled(false);
        // A thread of its own, started from here, so that it runs with this thread's rights.
        std::unique_ptr<QThread> worker(
            QThread::create([&] { result = UpdateLocationsInFolder(folder, in.oldList, in.newList); }));
        QEventLoop loop;
        // Connected before start, so the signal can't be missed. It is emitted in the worker
        // thread and therefore queued to this one: if the worker ends just after the isFinished
        // test, the quit is still waiting when exec starts.
        connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        if (!worker->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The finished signal comes slightly before the thread has really ended. Waiting makes it
        // safe to destroy the QThread and to read result here.
        worker->wait();
        setEnabled(true);
        m_running = false;
    }
    examined = result.examined;
    modified = result.modified;

    // Stays false unless the old list was really replaced, and the summary is told so. A run that
    // completes without rewriting every note takes neither branch below, so the old list is kept
    // to match the notes that still use it.
    bool replaced = false;
    if (!result.completed()) {
        m_prompter.ShowInfoMessage(
            QStringLiteral("Could not write the data file. The update has stopped."),
            FsDisplay(result.failedFile) +
                (result.error.isEmpty() ? QString() : QStringLiteral("\n\n") + result.error));
    } else if (result.everyNoteRewritten()) {
        switch (ReplaceLocationList(oldFile, newFile, Now())) {
        case TListReplacement::Replaced:
            replaced = true;
            break;
        case TListReplacement::BackupFailed:
            m_prompter.ShowInfoMessage(QStringLiteral("Could not rename old locations file."));
            break;
        case TListReplacement::CopyFailed:
            m_prompter.ShowInfoMessage(
                QStringLiteral("Could not copy the new locations file to the old name."));
            break;
        }
    }
    // Shown after a failure as well, so a stopped update gives two messages in a row: the error,
    // then the summary.
    const QString summary = LocationUpdateSummary(result, replaced);
    m_prompter.ShowInfoMessage(summary, UnreadableDetail(result));
}

void Tupdatelocationsform::setHighlight(QLineEdit *edit, bool on)
{
    QPalette p = edit->palette();
    // The normal colour comes from the form's palette, not the field's own, which may already be
    // yellow.
    p.setColor(QPalette::Base, on ? QColor(Qt::yellow) : palette().color(QPalette::Base));
    edit->setPalette(p);
}

// Returning true keeps an event from the line edit; returning false lets it act as usual. File
// drags are taken over here, while plain text can still be dragged into a field.
bool Tupdatelocationsform::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *e = static_cast<QDragEnterEvent *>(event);
        if (droppedName(e->mimeData()).isEmpty())
            return false;
        // A proposed move becomes a copy, so the source has no reason to remove its file; a link
        // stays a link. accept() is used because acceptProposedAction() would put the proposed
        // action back.
        e->setDropAction(e->proposedAction() == Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
        e->accept();
        setHighlight(edit, true);
        return true;
    }
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (droppedName(e->mimeData()).isEmpty())
            return false;
        e->accept();
        return true;
    }
    case QEvent::DragLeave:
        // Reached for drags that were never highlighted too, where it merely sets the normal
        // colour again. The line edit still gets the event to end its own drag handling.
        setHighlight(edit, false);
        return false;
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        const QString name = droppedName(e->mimeData());
        // No DragLeave follows a drop, so the highlight has to be cleared here, before the early
        // return.
        setHighlight(edit, false);
        if (name.isEmpty())
            return false;
        // The path replaces the whole text, where the line edit's own drop would insert at the
        // cursor.
        edit->setText(name);
        e->setDropAction(e->proposedAction() == Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
        e->accept();
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// The title bar's close button arrives here even while the form is disabled. Outside an update the
// base class goes on to call reject().
void Tupdatelocationsform::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape and Cancel both end up here. Ignoring them during an update keeps the window open until
// updatebtnClick has finished with the worker.
void Tupdatelocationsform::reject()
{
    if (!m_running)
        QDialog::reject();
}
