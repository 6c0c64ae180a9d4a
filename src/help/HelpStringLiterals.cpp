/*
 * Cuts a text into short pieces, preferably behind a space or a tag, and writes each as a quoted
 * literal.
 */
#include "help/HelpStringLiterals.h"

namespace
{
constexpr qsizetype kPieceLength = 200;

QString literal(QString piece)
{
    // Doubling comes after the cut, so kPieceLength counts the characters before it.
    piece.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + piece + QLatin1Char('\'');
}
} // namespace

QString ConvertLongHTMLStringToStringLiterals(const QString &html)
{
    QString rest = html;
    rest.remove(QLatin1Char('\n'));
    rest.replace(QLatin1Char('\r'), QLatin1Char(' '));
    QString result = QStringLiteral("HTML = \r\n");
    while (rest.size() > kPieceLength) {
        qsizetype cut = kPieceLength;
        // A space as the 150th character gives a piece of 150 that keeps the space; without a
        // match the cut stays at 200.
        for (qsizetype p = kPieceLength; p >= 2; --p) {
            const QChar c = rest.at(p - 1);
            if (c == QLatin1Char(' ') || c == QLatin1Char('>')) {
                cut = p;
                break;
            }
        }
        result += literal(rest.left(cut)) + QStringLiteral(" +\r\n");
        rest.remove(0, cut);
    }
    result += literal(rest) + QStringLiteral(";\r\n");
    return result;
}
