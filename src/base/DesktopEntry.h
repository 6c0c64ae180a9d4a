#pragma once

#include <QString>
#include <QStringList>

// The keys of a desktop entry file's [Desktop Entry] group that launching it needs.
struct DesktopEntry {
    bool valid = false; // the group exists and has an Exec line
    QString name;
    QString icon;
    QString exec; // with the string escapes (\s \n \t \r \\) already resolved
    QString tryExec;
    QString path; // the working folder
    bool terminal = false;
};

DesktopEntry ParseDesktopEntry(const QByteArray &contents);

// Splits an Exec value into its arguments by the desktop entry quoting rules:
// blanks separate, double quotes group, and inside quotes a backslash escapes
// '"', '`', '$' and '\'. False for an unclosed quote.
bool SplitExecLine(const QString &exec, QStringList *arguments);

// The command line that opens one local file with the entry: %f and %F become
// the path, %u and %U its URL, %i the icon option, %c the name, %k the entry
// file, %% a percent sign; deprecated codes are dropped. A line without a file
// code gets the path appended. Terminal applications run inside the given
// terminal command. Empty, with the reason in error, when it cannot be built.
QStringList LaunchCommandFor(const DesktopEntry &entry, const QString &entryFile, const QString &file,
                             const QStringList &terminal, QString *error);

// The command that runs a program in the desktop's terminal emulator, the
// program's own arguments to follow; empty when none is installed.
QStringList TerminalCommand();

// The desktop entry file of the desktop's default application for the file's
// type; empty when there is none.
QString DefaultDesktopEntryForFile(const QString &file);
