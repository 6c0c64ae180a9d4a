#pragma once

#include <cstddef>
#include <vector>

// The names of a run of NUL-terminated names, laid one after the other, that
// hold the needle as the search compares names: the names' 'a' to 'z' count as
// 'A' to 'Z', every other byte as itself, and the needle comes in that upper
// case. Their indexes are appended to `found`, each once and in order; the
// run's first name has index `firstIndex`. A needle that holds a NUL is in no
// name. Made for scanning a folder's names as one block: a few bytes a cycle,
// where a name at a time costs a call per name.
void FindFoldedNames(const char *names, size_t size, const char *needle, size_t needleLength,
                     unsigned firstIndex, std::vector<unsigned> &found);

// The same scan in sixteen-byte steps, which every x86-64 processor can take:
// what FindFoldedNames falls back on where the wider steps are not to be had.
void FindFoldedNamesNarrow(const char *names, size_t size, const char *needle, size_t needleLength,
                           unsigned firstIndex, std::vector<unsigned> &found);
// Whether FindFoldedNames takes wider steps on this processor.
bool FindFoldedNamesIsWide();
