#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

// The command-line search: `nembrel --find TEXT [--recurse] [--modified] FOLDER`
// prints the hits in grid order (newest first), one a line: the local date-time
// in ISO 8601, a tab, the Data mark, a tab, the full path.
//
// Returns the exit code when the arguments ask for a command-line answer
// (--find, --help, --version or a mistake), nothing when the window is to open.
// arguments include the program name, as QCoreApplication::arguments() gives them.
std::optional<int> RunFindCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);
