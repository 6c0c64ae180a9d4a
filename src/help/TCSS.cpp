/*
 * Parses a simple style sheet into flat lists and applies its rules to a THelpCaret. Loading
 * strips comments, upper-cases the text and appends selectors to elements and declarations to
 * properties, with the split form of each declaration in m_parsed at the same index. Lookups find
 * a selector through the hash and then walk its run of neighbouring declarations. The lists and
 * the hash refer to each other by index, so entries may only be added at the end. Loading clears
 * nothing: a second sheet adds to the first.
 */
#include "help/TCSS.h"

#include "base/TextHelpers.h"
#include "help/HtmlColours.h"
#include "help/THelpCaret.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace
{
// Style sheets are small; a bigger "file" is not one of ours (or a device).
constexpr qint64 kMaxStyleSheetBytes = 4 * 1024 * 1024;

QString withoutComments(const QString &css)
{
    QString out;
    out.reserve(css.size());
    qsizetype i = 0;
    while (i < css.size()) {
        const qsizetype open = css.indexOf(QLatin1String("/*"), i);
        if (open < 0) {
            out.append(QStringView(css).mid(i));
            break;
        }
        out.append(QStringView(css).mid(i, open - i));
        const qsizetype close = css.indexOf(QLatin1String("*/"), open + 2);
        if (close < 0)
            break;
        i = close + 2;
    }
    return out;
}

bool isDelimiter(QChar c)
{
    return c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}');
}

// Splits at the first colon, so later colons stay in the value. Of a list only the first entry is
// kept: FONT-FAMILY: "ARIAL", SERIF gives the name FONT-FAMILY and the value ARIAL. Without a
// colon the whole text is the name and the value is empty.
void splitDeclaration(const QString &declaration, QString &name, QString &value)
{
    const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        name = declaration.trimmed();
        value.clear();
        return;
    }
    name = declaration.left(colon).trimmed();
    value = declaration.mid(colon + 1);
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    if (comma >= 0)
        value.truncate(comma);
    value = value.trimmed();
    auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
    if (!value.isEmpty() && isQuote(value.front()))
        value.remove(0, 1);
    if (!value.isEmpty() && isQuote(value.back()))
        value.chop(1);
}

// A whole number of at most nine digits (larger ones are no size we could use).
bool wholeNumber(const QString &text, qint64 &number)
{
    // Nine digits keep the sum at 999999999 or less, which also fits a 32-bit int.
    if (text.isEmpty() || text.size() > 9)
        return false;
    number = 0;
    for (QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
        number = number * 10 + (c.unicode() - '0');
    }
    return true;
}
} // namespace

// Walks the text piece by piece, with inside telling whether a piece is a selector or a
// declaration. From "p{color:red;font-size:12px}" it stores the element P with number 0 and two
// properties that both have number 0, the index of P.
void TCSS::LoadCSSFromString(const QString &css)
{
    // Comments must go first, because a brace or semicolon inside one would end a piece.
    const QString text = AsciiUpper(withoutComments(css));
    bool inside = false;
    bool firstPending = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto pieceEnd = [&](qsizetype from) {
        qsizetype j = from;
        while (j < n && !isDelimiter(text.at(j)))
            ++j;
        // Gives n when no delimiter follows, so callers check the result before they read the
        // character there.
        return j;
    };
    while (i < n) {
        const QChar c = text.at(i);
        if (!inside) {
            if (c == QLatin1Char(' ') || c == QLatin1Char(':') || isDelimiter(c)) {
                ++i;
                continue;
            }
            const qsizetype end = pieceEnd(i);
            const QString selector = text.mid(i, end - i).trimmed();
            // Only "{" opens a rule; a piece that ends at ";" is still stored as an element, but
            // without declarations.
            if (end < n && text.at(end) == QLatin1Char('{'))
                inside = true;
            if (!selector.isEmpty()) {
                if (!m_firstSelector.contains(selector)) // a repeated selector stays with its first rule
                    m_firstSelector.insert(selector, int(elements.size()));
                // A repeated selector gets an entry of its own too, so the declarations that
                // follow have an index to refer to.
                elements.append({selector, -1});
                firstPending = true;
            }
            i = end + 1;
            continue;
        }
        const qsizetype end = pieceEnd(i);
        const QString declaration = text.mid(i, end - i).trimmed();
        if (end < n && text.at(end) == QLatin1Char('}'))
            inside = false;
        // Declarations before any selector belong to nothing.
        if (!declaration.isEmpty() && !elements.isEmpty()) {
            const int selector = int(elements.size()) - 1;
            properties.append({declaration, selector});
            Declaration parsed;
            splitDeclaration(declaration, parsed.name, parsed.value);
            m_parsed.append(parsed);
            // Only the first declaration is recorded; the others follow it directly in properties,
            // since new ones always go to the newest element.
            if (firstPending) {
                elements[selector].number = int(properties.size()) - 1;
                firstPending = false;
            }
        }
        i = end + 1;
    }
}

bool TCSS::LoadCSSFromFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    // The test for a regular file also keeps folders and devices from being opened.
    if (!info.isFile() || info.size() > kMaxStyleSheetBytes)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The read has its own limit, as the file may have grown since its size was checked.
    LoadCSSFromString(QString::fromUtf8(file.read(kMaxStyleSheetBytes)));
    return true;
}

int TCSS::findSelector(const QString &selector) const
{
    return m_firstSelector.value(selector, -1);
}

// Trims and upper-cases the value itself, so it also takes text that did not come from a loaded
// sheet. A fraction or a sign, as in "1.5PX" or "-2", gives -1.
qint64 TCSS::ApplyFontSize(const QString &value, int currentSize)
{
    const QString v = AsciiUpper(value.trimmed());
    qint64 number = 0;
    if (v.endsWith(QLatin1String("PX")))
        return wholeNumber(v.chopped(2).trimmed(), number) ? number : -1;
    // With a current size of 15, "150%" is 22.5 and gives 22; with 13 it is 19.5 and gives 20.
    if (v.endsWith(QLatin1Char('%'))) {
        if (!wholeNumber(v.chopped(1).trimmed(), number))
            return -1;
        // Halves go to the even neighbour.
        return qint64(std::nearbyint(double(currentSize) * double(number) / 100.0));
    }
    return wholeNumber(v, number) ? number : -1;
}

// Expects the selector upper-cased and with its "." or "#". An unknown selector or an empty rule
// leaves the caret as it is, and so does a value that is not recognised.
void TCSS::applySelector(THelpCaret &caret, const QString &selector) const
{
    const int index = findSelector(selector);
    if (index < 0 || elements[index].number < 0)
        return;
    // The run ends where number changes to another selector. This relies on LoadCSSFromString
    // storing a rule's declarations next to each other.
    for (int p = elements[index].number; p < m_parsed.size() && properties[p].number == index; ++p) {
        const QString &name = m_parsed[p].name;
        const QString &value = m_parsed[p].value;
        if (name == QLatin1String("COLOR")) {
            const QColor c = ParseHtmlColour(value);
            if (c.isValid())
                caret.colour = c;
        } else if (name == QLatin1String("FONT-FAMILY")) {
            if (!value.isEmpty())
                caret.fontName = value;
        } else if (name == QLatin1String("FONT-WEIGHT")) {
            if (value == QLatin1String("NORMAL") || value == QLatin1String("400"))
                caret.style &= ~fsBold;
            else if (value == QLatin1String("BOLD") || value == QLatin1String("700"))
                caret.style |= fsBold;
        } else if (name == QLatin1String("FONT-STYLE")) {
            // NORMAL clears every style flag, bold included, so the order of FONT-WEIGHT and
            // FONT-STYLE within a rule matters.
            if (value == QLatin1String("NORMAL"))
                caret.style = 0;
            else if (value == QLatin1String("BOLD"))
                caret.style |= fsBold;
            else if (value == QLatin1String("ITALIC") || value == QLatin1String("OBLIQUE"))
                caret.style |= fsItalic;
            else if (value == QLatin1String("UNDERLINE"))
                caret.style |= fsUnderline;
            else if (value == QLatin1String("STRIKEOUT"))
                caret.style |= fsStrikeOut;
        } else if (name == QLatin1String("FONT-SIZE")) {
            // A percentage refers to the caret's size at this moment, which an earlier rule may
            // already have changed.
            const qint64 size = ApplyFontSize(value, caret.size());
            if (size >= 0)
                caret.setSize(size);
        } else if (name == QLatin1String("TEXT-ALIGN")) {
            if (value == QLatin1String("LEFT"))
                caret.setAlignment(Qt::AlignLeft);
            else if (value == QLatin1String("RIGHT"))
                caret.setAlignment(Qt::AlignRight);
            else if (value == QLatin1String("CENTER"))
                caret.setAlignment(Qt::AlignHCenter);
        }
    }
}

// The three passes write to the same caret, so where they set the same thing an id wins over a
// class and a class over the element. The names are upper-cased here to match the stored
// selectors.
void TCSS::DoCSS(THelpCaret &caret, const QString &cssClass, const QString &element, const QString &id) const
{
    if (elements.isEmpty())
        return;
    if (!element.isEmpty())
        applySelector(caret, AsciiUpper(element.trimmed()));
    if (!cssClass.isEmpty())
        applySelector(caret, QLatin1Char('.') + AsciiUpper(cssClass.trimmed()));
    if (!id.isEmpty())
        applySelector(caret, QLatin1Char('#') + AsciiUpper(id.trimmed()));
}

QString TCSS::GetValueFromCSS(const QString &element, const QString &property, const QString &kind) const
{
    const QString name = AsciiUpper(element.trimmed());
    const QString upperKind = AsciiUpper(kind.trimmed());
    QString selector = name;
    if (upperKind == QLatin1String("CLASS"))
        selector = QLatin1Char('.') + name;
    else if (upperKind == QLatin1String("ID"))
        selector = QLatin1Char('#') + name;
    int index = findSelector(selector);
    // With any kind given, a rule for "#name" takes precedence over the selector chosen above;
    // without a kind only the bare name counts.
    if (!upperKind.isEmpty()) {
        const int byId = findSelector(QLatin1Char('#') + name);
        if (byId >= 0)
            index = byId;
    }
    if (index < 0 || elements[index].number < 0)
        return {};
    const QString wanted = AsciiUpper(property.trimmed());
    QString result;
    // The loop runs on after a match, so the last non-empty value wins: COLOR:RED;COLOR:BLUE gives
    // BLUE.
    for (int p = elements[index].number; p < m_parsed.size() && properties[p].number == index; ++p) {
        if (m_parsed[p].name == wanted && !m_parsed[p].value.isEmpty())
            result = m_parsed[p].value;
    }
    return result;
}

QStringList TCSS::DumpLines() const
{
    QStringList lines;
    lines << QStringLiteral("Elements ------------");
    // A single arg call fills all three places, so a "%" with a digit in the sheet's text is not
    // taken for a place marker.
    for (int i = 0; i < elements.size(); ++i)
        lines << QStringLiteral("%1. %2 %3")
                     .arg(QString::number(i), elements[i].text, QString::number(elements[i].number));
    lines << QStringLiteral("Properties ----------");
    for (int i = 0; i < properties.size(); ++i)
        lines << QStringLiteral("%1. %2 %3")
                     .arg(QString::number(i), properties[i].text, QString::number(properties[i].number));
    lines << QStringLiteral("---------------------");
    return lines;
}

void TCSS::Debug_OutputAllCSSToRichEdit(QTextDocument *document) const
{
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    for (const QString &line : DumpLines()) {
        // An empty document already has one block, so a new one here would leave a blank first
        // line.
        if (!document->isEmpty())
            cursor.insertBlock();
        cursor.insertText(line);
    }
}
