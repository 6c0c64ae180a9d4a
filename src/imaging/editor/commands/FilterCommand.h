#pragma once

#include "imaging/editor/EditorCommand.h"
#include "imaging/pixels/EditorFilters.h"

#include <optional>

// The filter a command opens its filter dialog with; none for a command that is no filter.
std::optional<TFilterKind> FilterKindFor(EditorCommand command);
