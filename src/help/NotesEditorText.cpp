#include "help/NotesEditorText.h"

#include <QUrl>

#include <cmath>

QString NotesStatusText(bool showLineAndColumn, int line, int column, bool showPercentage, int length,
                        int maxLength)
{
    QString text;
    if (showLineAndColumn)
        text = QStringLiteral(" Line: ") + QString::number(line + 1) + QStringLiteral("  Col: ") +
               QString::number(column + 1);
    if (showPercentage && maxLength != 0) {
        // Halves to even, as the rest of the program rounds.
        const auto percent = static_cast<long>(std::nearbyint(double(length) / maxLength * 100.0));
        text += (text.isEmpty() ? QStringLiteral("  ") : QStringLiteral("    ")) + QString::number(percent) +
                QStringLiteral(" % full");
    }
    return text;
}

void AddressWordBounds(const QString &text, int position, int *start, int *end)
{
    auto blank = [&](int i) { return text.at(i).isSpace() || text.at(i) == QChar::ParagraphSeparator; };
    int s = qBound(0, position, int(text.size()));
    int e = s;
    while (s > 0 && !blank(s - 1))
        --s;
    while (e < text.size() && !blank(e))
        ++e;
    *start = s;
    *end = e;
}

QString MailAddressUrl(const QString &word)
{
    if (word.isEmpty() || !word.contains(QLatin1Char('@')))
        return QString();
    // The whole word is the address: a '?' or '&' in it never adds headers or attachments.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(word, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

QString WebAddressUrl(const QString &word)
{
    if (!word.contains(QLatin1String("http:"), Qt::CaseInsensitive) &&
        !word.contains(QLatin1String("www."), Qt::CaseInsensitive))
        return QString();
    // Only web addresses are handed on: never a local file or another scheme's handler.
    const QUrl url = QUrl::fromUserInput(word);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return QString();
    return url.toString(QUrl::FullyEncoded);
}
