/*
 * Small string functions that return new strings and leave their arguments as they were.
 * CapitalizeWords builds on AsciiLower, and the case functions share two range tests on plain
 * letters, so the locale plays no part in them; only FormatCount depends on one.
 */
#include "base/TextHelpers.h"

namespace
{
bool isLowerAscii(QChar c)
{
    return c >= QLatin1Char('a') && c <= QLatin1Char('z');
}
bool isUpperAscii(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}
} // namespace

QString AsciiUpper(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (isLowerAscii(c))
            c = QChar(c.unicode() - 32);
    return result;
}

QString AsciiLower(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (isUpperAscii(c))
            c = QChar(c.unicode() + 32);
    return result;
}

// A start below 1 counts as 1, and an empty pattern returns start unchanged. "b?d" in "abcdbxd"
// from 3 tries indexes 2 to 4 and matches at 4, so the result is 5. A pattern longer than the text
// makes last negative, and the loop never runs.
int PosFrom(const QString &pattern, const QString &text, int start)
{
    if (pattern.isEmpty())
        return start;
    const qsizetype first = qMax(start, 1) - 1;
    const qsizetype last = text.size() - pattern.size();
    for (qsizetype i = first; i <= last; ++i) {
        qsizetype j = 0;
        while (j < pattern.size() && (pattern[j] == QLatin1Char('?') || pattern[j] == text[i + j]))
            ++j;
        if (j == pattern.size())
            return int(i + 1);
    }
    return 0;
}

// Everything is lowered first, so "DON'T stop" becomes "Don't Stop", or "Don't stop" without
// allWords. An apostrophe does not start a word, which keeps the t small.
QString CapitalizeWords(const QString &text, bool allWords)
{
    QString result = AsciiLower(text);
    bool atWordStart = true;
    for (QChar &c : result) {
        if (isLowerAscii(c)) {
            if (atWordStart) {
                c = QChar(c.unicode() - 32);
                if (!allWords)
                    break;
            }
            atWordStart = false;
        } else {
            atWordStart = c != QLatin1Char('\'');
        }
    }
    return result;
}

QString PluralSuffix(qint64 count, const QString &word, const QString &suffix)
{
    // A suffix other than "s" is the whole plural: 2 with "mouse" and "mice" gives "mice", while 2
    // with "file" and "s" gives "files".
    if (word.isEmpty() || suffix != QLatin1String("s"))
        return count == 1 ? word : suffix;
    return count == 1 ? word : word + suffix;
}

QString FormatCount(int decimals, double number, const QLocale &locale)
{
    // Zero has no decimals, whatever was asked for.
    if (number == 0.0)
        return QStringLiteral("0");
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(number, 'f', qMax(decimals, 0));
}

QString PadNumber(qint64 number, int width)
{
    QString digits = QString::number(number);
    // 7 at width 3 gives "007"; a number already that wide is never cut.
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return digits;
}

bool MatchesAny(const QString &text, const QStringList &list)
{
    return list.contains(text, Qt::CaseSensitive);
}
