#pragma once

#include <QObject>
#include <QString>
#include <functional>

class Platform;
class Prompter;
class QDialog;
class QPushButton;
class QWidget;
class TbwAboutDialog;
class TbwHelpDialog;

// The main window's Help, About and update-locations buttons.
class THelpCommands : public QObject
{
    Q_OBJECT
public:
    struct Controls {
        QWidget *window;
        QPushButton *helpbtn;
        QPushButton *aboutbtn;
        QPushButton *updatelocationsbtn;
    };
    // settingsFolder: the folder of the settings file, shown in the about box.
    // execModal: how the window runs a modal dialog (read at each use).
    THelpCommands(Prompter &prompter, Platform &platform, const Controls &controls,
                  const QString &settingsFolder, const std::function<int(QDialog &)> *execModal);

    TbwHelpDialog *bwHelpDialog;
    TbwAboutDialog *bwAboutDialog;

    // The program's help file: beside the program or in the installed data folder.
    static QString ProgramHelpFile();

    void helpbtnClick();
    void aboutbtnClick();
    void updatelocationsbtnClick();

private:
    Prompter &m_prompter;
    Platform &m_platform;
    Controls m_controls;
    QString m_settingsFolder;
    const std::function<int(QDialog &)> *m_execModal;
};
