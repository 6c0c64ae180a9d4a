#pragma once

#include <QString>

// Character references of help pages: "&#" + a decimal number, or one of the
// named entities of HTML 4.01 (plus "apos"), each closed by ";". Anything that
// is not a well-formed known reference stays as typed.

// The character a named entity stands for, or 0 when the name is unknown (case matters).
char32_t LookupHtmlEntity(const QString &name);
QString DecodeCharacterReferences(const QString &text);
