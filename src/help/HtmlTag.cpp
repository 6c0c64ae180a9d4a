/*
 * Splits the inside of a tag into a name and a list of attributes in one pass from left to right.
 */
#include "help/HtmlTag.h"

#include "base/TextHelpers.h"

namespace
{
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}
} // namespace

QString THtmlTag::attribute(QLatin1String upperName) const
{
    for (const auto &a : attributes)
        if (a.first == upperName)
            return a.second;
    return {};
}

THtmlTag ParseHtmlTag(QStringView text, bool closing)
{
    THtmlTag tag;
    tag.closing = closing;
    const QStringView t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n && !isBlank(t[i]) && t[i] != QLatin1Char('/') && t[i] != QLatin1Char('>'))
        ++i;
    tag.name = AsciiUpper(t.left(i).toString());
    // Only a slash directly behind the name marks a closing tag: "br/" sets closing, while in "br
    // /" the slash is read as an attribute without "=" and ends the list.
    if (i < n && t[i] == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    while (i < n) {
        while (i < n && isBlank(t[i]))
            ++i;
        if (i >= n)
            break;
        const qsizetype nameStart = i;
        while (i < n && !isBlank(t[i]) && t[i] != QLatin1Char('='))
            ++i;
        const QString name = AsciiUpper(t.mid(nameStart, i - nameStart).trimmed().toString());
        while (i < n && isBlank(t[i]))
            ++i;
        if (i >= n || t[i] != QLatin1Char('='))
            break; // an attribute without "=" ends the list
        ++i;
        while (i < n && isBlank(t[i]))
            ++i;
        QString value;
        if (i < n && t[i] == QLatin1Char('"')) {
            qsizetype close = t.indexOf(QLatin1Char('"'), i + 1);
            // Without a closing quote the value runs to the end of the text; i then becomes n + 1,
            // which is why the loops test i < n before they read t[i].
            if (close < 0)
                close = n;
            value = t.mid(i + 1, close - i - 1).toString();
            i = close + 1;
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(t[i]))
                ++i;
            value = t.mid(start, i - start).toString();
        }
        value.remove(QLatin1Char('"'));
        tag.attributes.append({name, value});
    }
    return tag;
}
