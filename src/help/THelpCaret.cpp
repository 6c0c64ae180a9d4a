/*
 * Writes text, paragraph breaks and pictures into a QTextDocument at a moving cursor, with
 * attributes the caller sets beforehand. Character attributes are plain state that the next
 * insertion turns into a format, while alignment and indents change the current paragraph at once
 * and pass on to the paragraphs that newLine opens. The constructor reads its starting attributes
 * from the document, so a caret made later at the same place picks up the formatting found there.
 */
#include "help/THelpCaret.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Characters the document reserves for its own structure never come from page text.
QChar safeChar(QChar c)
{
    // Each reserved character is swapped for U+FFFD rather than dropped, so the text keeps its
    // length.
    switch (c.unicode()) {
    case 0xFFFC: // object replacement: pictures
    case 0xFDD0: // frame start
    case 0xFDD1: // frame end
    case 0x0000:
        return QChar(0xFFFD);
    default:
        return c;
    }
}

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}
} // namespace

THelpCaret::THelpCaret(QTextDocument *document, int position, const QFont &defaultFont, qreal pixelsPerInch)
    : m_cursor(document), m_ppi(pixelsPerInch > 0 ? pixelsPerInch : 96)
{
    // characterCount includes the final paragraph separator, so the last valid position is one
    // less; an empty document has a count of 1 and gives 0.
    position = std::clamp(position, 0, std::max(0, document->characterCount() - 1));
    m_cursor.setPosition(position);
    fontName = defaultFont.family();
    setSize(defaultFont.pointSize() > 0 ? defaultFont.pointSize() : 12);
    // With nothing to read back, the default font, left alignment and zero indents stay.
    if (document->isEmpty())
        return;
    const QTextCharFormat f = m_cursor.charFormat();
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        fontName = families.first();
    if (f.fontPointSize() > 0)
        setSize(qRound(f.fontPointSize()));
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        colour = f.foreground().color();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        background = f.background().color();
    style = (f.fontWeight() >= QFont::Bold ? fsBold : 0) | (f.fontItalic() ? fsItalic : 0) |
            (f.fontUnderline() ? fsUnderline : 0) | (f.fontStrikeOut() ? fsStrikeOut : 0);
    const QTextBlockFormat b = m_cursor.blockFormat();
    m_alignment = b.alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    if (!m_alignment)
        m_alignment = Qt::AlignLeft;
    // The inverse of blockFormat: at 96 pixels per inch a margin of 24 pixels becomes 18 points.
    m_firstIndent = std::max(0, int(qRound(b.leftMargin() * 72 / m_ppi)));
    m_rightIndent = std::max(0, int(qRound(b.rightMargin() * 72 / m_ppi)));
}

void THelpCaret::setSize(qint64 points)
{
    // The 64-bit parameter lets callers add to a size without int overflow before the range is
    // applied.
    m_size = int(std::clamp<qint64>(points, kMinSize, kMaxSize));
}

void THelpCaret::setAlignment(Qt::Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    applyBlockFormat();
}

void THelpCaret::setFirstIndent(int points)
{
    // As in a rich-text control, an indent never goes below zero: a list that
    // takes back more than it gave leaves the next list at the usual indent.
    points = std::max(0, points);
    if (points == m_firstIndent)
        return;
    // Stored first, because applyBlockFormat builds the paragraph format from the fields.
    m_firstIndent = points;
    applyBlockFormat();
}

void THelpCaret::setRightIndent(int points)
{
    points = std::max(0, points);
    if (points == m_rightIndent)
        return;
    m_rightIndent = points;
    applyBlockFormat();
}

QTextCharFormat THelpCaret::charFormat() const
{
    // Some attributes are public fields that change without a setter, so the cache is checked by
    // comparing each value.
    if (m_cached.valid && m_cached.size == m_size && m_cached.style == style && m_cached.colour == colour &&
        m_cached.background == background && m_cached.fontName == fontName)
        return m_cached.format;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{fontName});
    if (fontName.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        f.setFontStyleHint(QFont::TypeWriter);
    f.setFontPointSize(m_size);
    f.setFontWeight((style & fsBold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(style & fsItalic);
    f.setFontUnderline(style & fsUnderline);
    f.setFontStrikeOut(style & fsStrikeOut);
    // An invalid colour leaves the property unset, which the constructor's hasProperty test relies
    // on when it reads the format back.
    if (colour.isValid())
        f.setForeground(colour);
    if (background.isValid())
        f.setBackground(background);
    m_cached = CachedFormat{true, fontName, m_size, colour, style, background, f};
    return f;
}

QTextBlockFormat THelpCaret::blockFormat() const
{
    QTextBlockFormat b;
    b.setAlignment(m_alignment);
    b.setLeftMargin(m_firstIndent * m_ppi / 72);
    b.setRightMargin(m_rightIndent * m_ppi / 72);
    return b;
}

void THelpCaret::applyBlockFormat()
{
    m_cursor.setBlockFormat(blockFormat());
}

void THelpCaret::insertText(const QString &text)
{
    if (text.isEmpty())
        return;
    const QTextCharFormat f = charFormat();
    QString piece;
    piece.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // For "a\r\nb" the piece "a" is written, the pair counts as one break, and "b" goes into
        // the new paragraph after the loop.
        if (isBreak(c)) {
            m_cursor.insertText(piece, f);
            piece.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            newLine();
            continue;
        }
        piece.append(safeChar(c));
    }
    m_cursor.insertText(piece, f);
}

void THelpCaret::newLine()
{
    m_cursor.insertBlock(blockFormat(), charFormat());
}

void THelpCaret::insertImage(const QImage &image, int width, int height)
{
    // Counted across all documents, so that a picture does not take the resource name of an
    // earlier one.
    static std::atomic<quint64> serial{0};
    const QUrl name(QStringLiteral("nembrel-picture:%1").arg(++serial));
    m_cursor.document()->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat f;
    f.setName(name.toString());
    f.setWidth(width);
    f.setHeight(height);
    m_cursor.insertImage(f);
}
