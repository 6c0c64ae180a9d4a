#include "app/LocationFilter.h"

#include "itemdata/LocationList.h"

QStringList LocationFilterItems(const QString &locationsFile, const QString &chosen)
{
    QStringList locations = LoadLocationList(locationsFile);
    if (locations.isEmpty())
        locations = DefaultLocations();
    QStringList items{AnyLocationName()};
    for (const QString &location : std::as_const(locations))
        if (!items.contains(location)) // one item a name: a choice is saved by its name
            items.append(location);
    if (!chosen.isEmpty() && !items.contains(chosen))
        items.append(chosen);
    return items;
}
