#pragma once

#include <QString>

// The program the desktop opens a file with (its default application for the
// file's type), as a path; empty when there is none.
QString DefaultProgramForFile(const QString &file);
// The program named by the Exec line of a desktop entry file's contents.
QString ProgramOfDesktopEntry(const QByteArray &contents);
