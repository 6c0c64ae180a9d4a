#pragma once

#include <QString>

// Each returns empty text when the system cannot tell.
QString GetAppDataFolder();
QString GetDocumentsFolder();
// Ends with a separator.
QString GetTempFolder();
// The folder of the program file, ending with a separator.
QString ProgramFolder();
// Where the help files live: beside the program, else the installed data folder.
QString HelpFolder();
// The same for a program in programFolder: beside it, else share/nembrel above
// it (a program in bin/, or the window program in libexec/nembrel/).
QString HelpFolderFor(const QString &programFolder);
// The program's folder for state that outlives a run: $XDG_STATE_HOME/Nembrel, or
// ~/.local/state/Nembrel when the variable is unset or not an absolute path.
QString StateFolder();
// The folder of the program's settings file (application data / Brackwin / Nembrel).
QString SettingsFolder();
// Developer mode: the file "developer-mode" exists in the settings folder.
bool IsDeveloperMachine();
// Decides between modern and classic dialogs; always true on this platform.
constexpr bool IsVersion6OrLater()
{
    return true;
}
