#pragma once

#include "help/TFormPosition.h"

#include <QObject>
#include <QString>
#include <functional>

class Platform;
class QDialog;
class QWidget;
class TAboutForm;

// Shows the modal about window, filled from these properties.
class TbwAboutDialog : public QObject
{
    Q_OBJECT

public:
    // owner: the window the about box belongs to (may be null).
    TbwAboutDialog(Platform *platform, QWidget *owner);

    QString Title = QStringLiteral("About this program");
    QString ProgramName = QStringLiteral("Program Name");
    QString VersionString = QStringLiteral("v1.0");
    QString AuthorName;
    QString CopyrightMessage;
    QString EmailAddress;
    QString EmailSubject;
    // The maker's two pages; a row without an address is not shown.
    QString SoftwarePageURL;
    QString PhilosophyPageURL;
    QString FilesLocationText = QStringLiteral("Data files location");
    QString DataPath;
    QString AdvertBtnText;
    QString AdvertBtnHint;
    QString AdvertURL;
    TFormPosition Position = TFormPosition::ScreenCenter;
    int FormLeft = 0;
    int FormTop = 0;
    bool Scaled = true;
    bool ShowHint = false;
    bool AutoScroll = false;
    bool ManualScale = false;

    // Runs the window modally; tests replace it to look at the window and answer.
    std::function<int(QDialog &)> ExecModal;

    // Fills a window from the properties (the first steps of execute).
    void Fill(TAboutForm &form) const;
    // True when the window was closed with OK.
    bool execute();

private:
    Platform *m_platform;
    QWidget *m_owner;
};
