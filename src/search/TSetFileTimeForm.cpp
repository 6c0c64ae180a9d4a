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

template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

const QString kNoCreationTime = QStringLiteral("Linux cannot set the creation time of a file: "
                                               "setting it reports \"Failed to set file time.\"");

} // namespace

TSetFileTimeForm::TSetFileTimeForm(Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("SetFileTimeForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(960, 225);

    fnamelabel = named(new QLabel(QStringLiteral("File name:"), this), "fnamelabel");
    Edit1 = named(new QLineEdit(this), "Edit1");
    browsebtn = named(new QPushButton(QStringLiteral("Browse"), this), "browsebtn");
    Label2 = named(new QLabel(QStringLiteral("Set file to date and time:"), this), "Label2");
    datepicker = named(new QDateEdit(this), "datepicker");
    timepicker = named(new QTimeEdit(this), "timepicker");
    okbtn = named(new QPushButton(QStringLiteral("&Ok"), this), "okbtn");
    cancelbtn = named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelbtn");
    fnamelabel->setBuddy(Edit1);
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

    const QString hint = Fmode == mdcreationtime ? kNoCreationTime : QString();
    setToolTip(hint);
    okbtn->setToolTip(hint);

    for (QWidget *w : {static_cast<QWidget *>(fnamelabel), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(browsebtn)})
        w->setEnabled(!FDisEnableFilename);
}

void TSetFileTimeForm::okbtnClick()
{
    if (Fmode != mdnone) {
        // The date picker's day with the time picker's time of day, whatever date each also carries.
        const QDateTime value(datepicker->date(), timepicker->time(), Qt::LocalTime);
        // The box shows a name that is not valid UTF-8 with its bytes as "\xE9"; unchanged, it is that file.
        const QString shown = Edit1->text();
        const QString file = shown == FsDisplay(FFilename) ? FFilename : FsFromDisplay(shown);
        if (!FsExists(file))
            m_prompter.ShowInfoMessage(QStringLiteral("File not found"));
        else if (!SetFileTimeOf(file, Fmode, value))
            m_prompter.ShowInfoMessage(QStringLiteral("Failed to set file time."));
    }
    accept();
}

void TSetFileTimeForm::browsebtnClick()
{
    FileChooserRequest request;
    request.caption = QStringLiteral("Open");
    request.fileName = Edit1->text();
    request.folder = QFileInfo(Edit1->text()).absolutePath();
    request.filter = QStringLiteral("All files (*)");
    const QString chosen = m_prompter.ChooseOpenFile(request);
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}
