#pragma once

#include <QString>

// The pieces of the notes editor that need no window.

// The status line: " Line: 3  Col: 7" and, with a length limit, "    25 % full"
// (or "  25 % full" alone). line and column are 0-based.
QString NotesStatusText(bool showLineAndColumn, int line, int column, bool showPercentage, int length,
                        int maxLength);

// The run of non-blank characters around position (a double-clicked "word",
// addresses included); start and end are a half-open range, empty when the
// position is on a blank.
void AddressWordBounds(const QString &text, int position, int *start, int *end);

// What a double-clicked word offers to open; empty when it is not an address.
QString MailAddressUrl(const QString &word);
QString WebAddressUrl(const QString &word);
