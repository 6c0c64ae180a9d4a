/*
 * Works out the folders the program uses from Qt's standard locations, the program file's place
 * and the environment. Each call computes its answer anew, and no folder is created here.
 */
#include "base/SpecialFolders.h"

#include "base/PathHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString GetAppDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString GetDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString GetTempFolder()
{
    return AddTrailingSeparator(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}

QString ProgramFolder()
{
    // applicationDirPath() needs an application object, so before one exists the answer is empty.
    if (!QCoreApplication::instance())
        return QString();
    return AddTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString HelpFolder()
{
    return HelpFolderFor(ProgramFolder());
}

QString HelpFolderFor(const QString &programFolder)
{
    // For "/usr/bin" the first candidate is "/usr/share/nembrel"; for "/usr/libexec/nembrel" the
    // second one leads there. When no help file is found, the folder beside the program is
    // returned all the same, so the result does not prove that help exists.
    const QString beside = AddTrailingSeparator(programFolder);
    if (QFileInfo::exists(beside + QStringLiteral("nembrel help.html")))
        return beside;
    for (const QString &up : {QStringLiteral("../share/nembrel"), QStringLiteral("../../share/nembrel")}) {
        const QString installed = QDir::cleanPath(beside + up);
        if (QFileInfo::exists(JoinPath(installed, QStringLiteral("nembrel help.html"))))
            return AddTrailingSeparator(installed);
    }
    return beside;
}

QString SettingsFolder()
{
    return JoinPath(JoinPath(GetAppDataFolder(), QStringLiteral("Brackwin")), QStringLiteral("Nembrel"));
}

bool IsDeveloperMachine()
{
    return QFileInfo::exists(JoinPath(SettingsFolder(), QStringLiteral("developer-mode")));
}

QString StateFolder()
{
    // Qt 6.4 has no standard location for state; the variable and its default are the desktop's rule.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable gives empty text, which is not absolute either, so this one test covers
    // both cases.
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Nembrel");
}
