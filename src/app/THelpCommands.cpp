/*
 * Opens the help window, the about box and the update-locations dialog from three buttons of the
 * main window. The constructor builds the help and about dialogs once and keeps them for every
 * later click, while the update dialog is made anew each time. Help is placed again beside the
 * main window at each click. Modal dialogs run through the function behind execModal when a
 * pointer was given; it is held by pointer, so it has to outlive this object.
 */
#include "app/THelpCommands.h"

#include "base/PathHelpers.h"
#include "base/SpecialFolders.h"
#include "base/WindowPlacement.h"
#include "help/TbwAboutDialog.h"
#include "help/TbwHelpDialog.h"
#include "itemdata/Tupdatelocationsform.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace
{
// Who makes the program: the deployment's own details. A page or address left
// blank hides its row, so the box never offers a link that leads nowhere.
const QString kCopyright = QStringLiteral("Copyright \u00A9 2026 the Nembrel developers");
const QString kAuthor = QStringLiteral("Free software by the Nembrel developers");
const QString kSoftwarePage;
const QString kPhilosophyPage;
const QString kEmail;
const QString kEmailSubject = QStringLiteral("Nembrel");
} // namespace

THelpCommands::THelpCommands(Prompter &prompter, Platform &platform, const Controls &controls,
                             const QString &settingsFolder, const std::function<int(QDialog &)> *execModal)
    : QObject(controls.window), m_prompter(prompter), m_platform(platform), m_controls(controls),
      m_settingsFolder(settingsFolder), m_execModal(execModal)
{
    setObjectName(QStringLiteral("helpcommands"));
    bwHelpDialog = new TbwHelpDialog(&prompter, &platform, controls.window);
    bwAboutDialog = new TbwAboutDialog(&platform, controls.window);
    bwAboutDialog->Title = QStringLiteral("About Nembrel");
    bwAboutDialog->ProgramName = QStringLiteral("Nembrel");
    bwAboutDialog->VersionString = QStringLiteral("v1.55");
    bwAboutDialog->AuthorName = kAuthor;
    bwAboutDialog->CopyrightMessage = kCopyright;
    bwAboutDialog->SoftwarePageURL = kSoftwarePage;
    bwAboutDialog->PhilosophyPageURL = kPhilosophyPage;
    bwAboutDialog->EmailAddress = kEmail;
    bwAboutDialog->EmailSubject = kEmailSubject;
    bwAboutDialog->DataPath = settingsFolder;
    bwAboutDialog->Position = TFormPosition::OwnerCenter;
    // The pointer is captured, not the function behind it, so a function put there later is used
    // from the next opening on. With a null pointer, ExecModal is left as the dialog set it up.
    if (execModal)
        bwAboutDialog->ExecModal = [execModal](QDialog &d) { return (*execModal)(d); };

    connect(controls.helpbtn, &QPushButton::clicked, this, &THelpCommands::helpbtnClick);
    connect(controls.aboutbtn, &QPushButton::clicked, this, &THelpCommands::aboutbtnClick);
    connect(controls.updatelocationsbtn, &QPushButton::clicked, this,
            &THelpCommands::updatelocationsbtnClick);
}

QString THelpCommands::ProgramHelpFile()
{
    return JoinPath(HelpFolder(), QStringLiteral("nembrel help.html"));
}

void THelpCommands::helpbtnClick()
{
    TbwHelpDialog *help = bwHelpDialog;
    help->HTMLFileName = ProgramHelpFile();
    help->Position = TFormPosition::Designed;
    help->FormWidth = 700;
    help->FormHeight = 800;
    QWidget *window = m_controls.window;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, an area of 1920 by 1080 stands in, so the sums below always have
    // something to work with.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QRect centred = CentredOnScreen(QRect(0, 0, help->FormWidth, help->FormHeight), area);
    help->FormTop = centred.top();
    // Beside the main window, as far as the screen allows.
    int left = window->x() + window->width() - 20;
    // QRect::right() is left + width - 1, hence the + 1. On an area 0 to 1919, a window at x 1000
    // and 900 wide gives left 1880; 1880 + 700 passes 1920, so the help window moves back to 1220
    // and overlaps the main window.
    if (left + help->FormWidth > area.right() + 1)
        left = area.right() + 1 - help->FormWidth;
    help->FormLeft = left;
    help->ShowHelp();
}

void THelpCommands::aboutbtnClick()
{
    bwAboutDialog->execute();
}

void THelpCommands::updatelocationsbtnClick()
{
    Tupdatelocationsform form(m_prompter, m_platform, m_settingsFolder, m_controls.window);
    form.helpfilename = ProgramHelpFile();
    if (m_execModal)
        (*m_execModal)(form);
    else
        form.exec();
}
