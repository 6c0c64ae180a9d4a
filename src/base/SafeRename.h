#pragma once

#include <QString>

// Renames (moves within one file system) a file without ever replacing an
// existing one: false when the target exists or the move fails. A change of
// letter case only is allowed on file systems that ignore case.
bool RenameFileNoReplace(const QString &from, const QString &to);
