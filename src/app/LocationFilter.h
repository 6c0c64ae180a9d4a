#pragma once

#include <QString>
#include <QStringList>

// The first item of the main window's Location box: no filter.
inline QString AnyLocationName()
{
    return QStringLiteral("Any");
}

// The items of the Location box: "Any", then the list of locations of the
// file (the five defaults while it holds none, "None" first). A chosen
// location no longer in the list is added at the end, so that a choice
// survives an edit of the list.
QStringList LocationFilterItems(const QString &locationsFile, const QString &chosen);
