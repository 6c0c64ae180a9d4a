#pragma once

#include <QString>

// Whether the desktop's trash can take the file: the user's own trash on the
// same file system, or a trash folder at the top of the file system that holds it.
bool HasTrashFor(const QString &path);
