/*
 * Loads one time of a file into a date and a time picker and writes the picked value back on Ok.
 * The caller sets the file name and the mode before showing the dialog, because showEvent() fills
 * the widgets from them through FormActivate() and then lets FormShow() warn about a missing mode.
 * FFilename keeps the real name while Edit1 holds its display form, and okbtnClick() decides which
 * of them names the file. Messages and the file chooser go through the Prompter, which must
 * outlive the dialog.
 */
#include "search/TSetFileTimeForm.h"

#include "base/FileSystemName.h"
#include "base/Prompter.h"
#include "base/WindowPosition.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimeEdit>

namespace
{

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TSetFileTimeForm::TSetFileTimeForm(Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("SetFileTimeForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The size is fixed because the widgets below are placed by coordinates, not by a layout. The
    // right column ends at 848 + 96 = 944, which leaves the same margin of 16 as on the left; a
    // change of size needs new coordinates.
    setFixedSize(960, 225);

    fnamelabel = named(new QLabel(QStringLiteral("File name:"), this), "fnamelabel");
    Edit1 = named(new QLineEdit(this), "Edit1");
    browsebtn = named(new QPushButton(QStringLiteral("Browse"), this), "browsebtn");
    Label2 = named(new QLabel(QStringLiteral("Set file to date and time:"), this), "Label2");
    datepicker = named(new QDateEdit(this), "datepicker");
    timepicker = named(new QTimeEdit(this), "timepicker");
    reasonlabel = named(new QLabel(this), "reasonlabel");
    okbtn = named(new QPushButton(QStringLiteral("&Ok"), this), "okbtn");
    cancelbtn = named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelbtn");
    fnamelabel->setBuddy(Edit1);
    datepicker->setAccessibleName(QStringLiteral("Date"));
    timepicker->setAccessibleName(QStringLiteral("Time"));
    reasonlabel->setWordWrap(true);
    reasonlabel->hide();
    datepicker->setCalendarPopup(true);
    // The full range of dates a file system keeps, not the picker's default from 1752 on.
    datepicker->setMinimumDate(QDate(1601, 1, 1));
    timepicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    okbtn->setDefault(true);

    fnamelabel->setGeometry(16, 16, 120, 22);
    Edit1->setGeometry(16, 40, 820, 28);
    browsebtn->setGeometry(848, 39, 96, 30);
    Label2->setGeometry(16, 88, 300, 22);
    datepicker->setGeometry(16, 112, 180, 28);
    timepicker->setGeometry(208, 112, 140, 28);
    reasonlabel->setGeometry(16, 160, 700, 56);
    okbtn->setGeometry(740, 176, 96, 32);
    cancelbtn->setGeometry(848, 176, 96, 32);

    connect(okbtn, &QPushButton::clicked, this, &TSetFileTimeForm::okbtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(browsebtn, &QPushButton::clicked, this, &TSetFileTimeForm::browsebtnClick);

    Edit1->clear();
    FFilename.clear();
    Fmode = mdnone;
    CentreOnScreen(this);
}

QString TSetFileTimeForm::CaptionFor(tchangetimemode mode)
{
    // There is no default case, so that a compiler can warn of a mode added without a caption; any
    // value not listed ends at the last return.
    switch (mode) {
    case mdcreationtime:
        return QStringLiteral("Set File Creation Time");
    case mdmodifiedtime:
        return QStringLiteral("Set File Last Modified Time");
    case mdlastaccessedtime:
        return QStringLiteral("Set File Last Accessed Time");
    case mdnone:
        break;
    }
    return QStringLiteral("Mode not set");
}

void TSetFileTimeForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Filling the form again then would throw away the date and time the user had
    // picked.
    if (event->spontaneous())
        return;
    // The window is filled before the warning so that it shows behind it already set up.
    FormActivate();
    FormShow();
}

void TSetFileTimeForm::FormShow()
{
    if (Fmode == mdnone)
        m_prompter.ShowInfoMessage(QStringLiteral("Mode has not been set"));
}

void TSetFileTimeForm::FormActivate()
{
    // The present moment stays in the pickers when no mode is set, the file does not exist or its
    // time cannot be read.
    QDateTime time = QDateTime::currentDateTime();
    setWindowTitle(CaptionFor(Fmode));
    if (Fmode != mdnone && FsExists(FFilename)) {
        const QDateTime fileTime = ReadFileTimeOf(FFilename, Fmode);
        if (fileTime.isValid())
            time = fileTime;
    }
    Edit1->setText(FsDisplay(FFilename));
    datepicker->setDate(time.date());
    timepicker->setTime(time.time());

    // A time that can never be set is shown for reading, with the reason and no Ok.
    const QString reason = TimeCannotBeSetReason(Fmode);
    const bool settable = reason.isEmpty();
    reasonlabel->setText(reason);
    reasonlabel->setVisible(!settable);
    setAccessibleDescription(reason);
    Label2->setText(settable ? QStringLiteral("Set file to date and time:")
                             : QStringLiteral("Date and time:"));
    datepicker->setReadOnly(!settable);
    timepicker->setReadOnly(!settable);
    okbtn->setVisible(settable);
    okbtn->setDefault(settable);
    // Exactly one of the two buttons is the default, so that Enter closes the dialog when Ok is
    // hidden.
    cancelbtn->setDefault(!settable);
    cancelbtn->setText(settable ? QStringLiteral("&Cancel") : QStringLiteral("&Close"));

    for (QWidget *w : {static_cast<QWidget *>(fnamelabel), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(browsebtn)})
        w->setEnabled(!FDisEnableFilename);
}

void TSetFileTimeForm::okbtnClick()
{
    // Without a mode there is nothing to write, and Ok merely closes the dialog.
    if (Fmode != mdnone) {
        // The date picker's day with the time picker's time of day, whatever date each also carries.
        const QDateTime value(datepicker->date(), timepicker->time(), Qt::LocalTime);
        // The box shows a name that is not valid UTF-8 with its bytes as "\xE9"; unchanged, it is that file.
        const QString shown = Edit1->text();
        // An untouched box yields FFilename itself, with no trip through the display form; only an
        // edited text is converted back.
        const QString file = shown == FsDisplay(FFilename) ? FFilename : FsFromDisplay(shown);
        if (!FsExists(file))
            m_prompter.ShowInfoMessage(QStringLiteral("File not found"));
        else if (!SetFileTimeOf(file, Fmode, value))
            m_prompter.ShowInfoMessage(QStringLiteral("Failed to set file time."));
    }
    // Reached after a failure too, so an accepted result does not tell the caller that the time
    // was written.
    accept();
}

void TSetFileTimeForm::browsebtnClick()
{
    FileChooserRequest request;
    request.caption = QStringLiteral("Open");
    request.fileName = Edit1->text();
    // The chooser opens in the folder of the name now in the box; a relative name is resolved
    // against the current directory.
    request.folder = QFileInfo(Edit1->text()).absolutePath();
    request.filter = QStringLiteral("All files (*)");
    const QString chosen = m_prompter.ChooseOpenFile(request);
    // An empty answer leaves the box as it was. A chosen file changes only the box: FFilename and
    // the pickers keep their values, so Ok puts the date and time on show onto the new file.
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}
