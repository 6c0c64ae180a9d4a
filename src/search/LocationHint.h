#pragma once

#include <QString>

// The hint over an item's Data mark: its location, "[no location]" when its
// note has lines but no location line, else empty.
QString LocationHint(const QString &itemPath);
