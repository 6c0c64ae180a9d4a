#pragma once

#include "search/SearchFolder.h"

#include <QString>

// The status text after a search: '  2,345 items', with what could not be
// read added ('  12 items; 3 folders could not be read').
QString SearchStatusText(qint64 count, const SearchOutcome &outcome);

// Added to the status text when the system cannot watch every searched
// subfolder: those nearest the top are watched, the rest are seen anew by the next search.
QString WatchLimitStatusText();
