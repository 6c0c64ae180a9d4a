#pragma once

#include <cstddef>

// Finds a text in a run of name bytes as the search compares them: the
// haystack's 'a' to 'z' count as 'A' to 'Z', every other byte as itself. The
// needle is given in that upper case. Made for scanning a folder's names as one
// block: a few bytes a cycle where a name at a time costs a call per name.
// Returns the first match at or after begin, or nullptr.
const char *FindFolded(const char *begin, const char *end, const char *needle, size_t needleLength);

// The same bytes folded into out (which holds length bytes).
void FoldInto(const char *bytes, size_t length, char *out);
