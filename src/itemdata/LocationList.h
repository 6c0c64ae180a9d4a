#pragma once

#include <QString>
#include <QStringList>

// "None", at position 0 of every non-empty list, stands for "no location".
inline QString NoLocationName()
{
    return QStringLiteral("None");
}

// The list used while the user has none of their own.
QStringList DefaultLocations();
// The list file in the settings folder; empty when there is no settings folder.
QString LocationListFileName();
// The location names of the list file, one a line in file order, with "None"
// put first unless it is there already; empty when the file is missing or has
// no names (the caller decides what an empty list means).
QStringList LoadLocationList(const QString &path);
// Writes the list file, one name a line, making its folder when missing; false, with the
// reason in error, when it cannot be written.
bool SaveLocationList(const QString &path, const QStringList &names, QString *error);
