#pragma once

#include <QByteArray>
#include <QString>

// Reads a file of the program's own (the walk cache, anything under the cache
// folder) only when it is what the program wrote there: a regular file owned
// by the user, at most maxBytes long. A link is not followed and a pipe or a
// device is not waited on: anything else is refused at once, with the reason
// in error (when given), and bytes stays empty.
bool ReadPrivateFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error = nullptr);
