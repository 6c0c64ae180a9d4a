#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// Text helpers. Case rules touch the letters 'a' to 'z' only; every other
// character compares and stays exactly as it is.

QString AsciiUpper(const QString &text);
QString AsciiLower(const QString &text);
// 1-based position of pattern in text at or after start, 0 when none; '?' matches any one character.
int PosFrom(const QString &pattern, const QString &text, int start);
QString CapitalizeWords(const QString &text, bool allWords);
QString PluralSuffix(qint64 count, const QString &word, const QString &suffix);
// Always with thousands separators, in the given (default: the user's) locale.
QString FormatCount(int decimals, double number, const QLocale &locale = QLocale());
QString PadNumber(qint64 number, int width);
bool MatchesAny(const QString &text, const QStringList &list);
