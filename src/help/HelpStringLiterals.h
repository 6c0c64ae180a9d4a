#pragma once

#include <QString>

// A developer aid: an HTML text as source-code string literals of at most 200
// characters, "HTML = " first, joined with " +" and closed with ";".
QString ConvertLongHTMLStringToStringLiterals(const QString &html);
