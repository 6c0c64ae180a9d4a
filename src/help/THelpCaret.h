#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

// The font style set of a character run.
enum TFontStyleFlag : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The caret of a rich-text document: the character attributes that the next
// inserted text gets, and the paragraph format of the paragraph it is in.
// Sizes are whole points; indents are points as well.
class THelpCaret
{
public:
    static constexpr int kMinSize = 1;
    static constexpr int kMaxSize = 1638;

    // Starts at position; the attributes are those at the position, or the
    // default font for an empty document.
    THelpCaret(QTextDocument *document, int position, const QFont &defaultFont, qreal pixelsPerInch = 96);

    QString fontName;
    QColor colour;     // invalid: the view's text colour
    int style = 0;     // TFontStyleFlag bits
    QColor background; // invalid: no background

    int size() const { return m_size; }
    void setSize(qint64 points);

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    int firstIndent() const { return m_firstIndent; }
    void setFirstIndent(int points);
    int rightIndent() const { return m_rightIndent; }
    void setRightIndent(int points);

    void insertText(const QString &text);
    // A paragraph break; the new paragraph keeps the paragraph format.
    void newLine();
    // The picture as one character, drawn at width x height pixels.
    void insertImage(const QImage &image, int width, int height);

    int position() const { return m_cursor.position(); }
    // The paragraph the caret is in, counted from 0, and its text.
    int lineNumber() const { return m_cursor.blockNumber(); }
    QString lineText() const { return m_cursor.block().text(); }

    QTextCharFormat charFormat() const;
    QTextCursor &cursor() { return m_cursor; }
    qreal pixelsPerInch() const { return m_ppi; }

private:
    QTextBlockFormat blockFormat() const;
    void applyBlockFormat();

    QTextCursor m_cursor;
    qreal m_ppi;
    // The format of the last insertion, reused while the attributes stay the same.
    struct CachedFormat {
        bool valid = false;
        QString fontName;
        int size = 0;
        QColor colour;
        int style = 0;
        QColor background;
        QTextCharFormat format;
    };
    mutable CachedFormat m_cached;
    int m_size = 12;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_firstIndent = 0;
    int m_rightIndent = 0;
};
