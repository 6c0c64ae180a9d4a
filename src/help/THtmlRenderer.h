#pragma once

#include "help/TCSS.h"
#include "help/THelpCaret.h"
#include "help/TLinkRec.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <memory>

class QTextDocument;
struct THtmlTag;

// What the renderer needs to know about the view it writes for.
struct THtmlRenderSettings {
    QFont font = QFont(QStringLiteral("Calibri"), 12);
    qreal pixelsPerInch = 96;
    double leftMargin = 0.3;    // centimetres
    double rightMargin = 0.9;   // centimetres; -1: as the left margin
    int clientWidth = 0;        // pixels
    int clientHeight = 0;       // pixels
    qreal devicePixelRatio = 1; // device pixels to a pixel of the view: pictures keep that detail
    QColor linkColour = QColor(0, 0, 255);
};

// The formatting saved when a tag opens, one record per tag name.
struct TSaveAttributesRec {
    QString tag;
    int size = 12;
    QColor colour;
    QString fontName;
    int style = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

int CentimetresToPixels(double centimetres, qreal pixelsPerInch);

// Turns the HTML of a help page into formatted text in one forward pass,
// writing at a caret of the document and collecting the page's active ranges.
// It never runs or opens anything; it only reads style sheets and pictures.
class THtmlRenderer
{
public:
    static constexpr int kMaxListDepth = 20;

    THtmlRenderer(QTextDocument *document, QList<TUrlEntry> &urls, const THtmlRenderSettings &settings);

    // Renders at position; styleFolder is where linked style sheets are also
    // looked for. Returns the caret position after the rendering.
    int InputHTML(const QString &html, int position, const QString &styleFolder);

private:
    void reset();
    void renderText(QString run);
    void renderTag(const THtmlTag &tag);

    void save(const QString &tag);
    void restore(const QString &tag);
    void applyCss(const QString &element, const THtmlTag &tag);
    void newLine();

    void paragraphTag(const THtmlTag &tag);
    void listTag(const THtmlTag &tag, bool ordered);
    void listItemTag(const THtmlTag &tag);
    void linkTag(const THtmlTag &tag);
    void headingTag(const THtmlTag &tag, int level);
    void preTag(const THtmlTag &tag);
    void codeTag(const THtmlTag &tag);
    void fontTag(const THtmlTag &tag);
    void spanTag(const THtmlTag &tag);
    void ruleTag(const THtmlTag &tag);
    void pictureTag(const THtmlTag &tag);
    void styleSheetLinkTag(const THtmlTag &tag);
    void blockquoteTag(const THtmlTag &tag);
    void tableTag(const THtmlTag &tag);
    void applyInlineStyle(const QString &style);
    void applyFontSizeAttribute(const QString &value);

    // An existing file for a name of the page: as given, or in the page's folder.
    QString existingFile(const QString &name) const;

    QTextDocument *m_document;
    QList<TUrlEntry> &m_urls;
    THtmlRenderSettings m_settings;
    QString m_folder;

    std::unique_ptr<THelpCaret> m_caret;
    std::unique_ptr<TCSS> m_css;
    QHash<QString, TSaveAttributesRec> m_saved;

    int m_listDepth = 0;
    int m_listOverflow = 0; // list tags opened beyond the deepest level
    std::array<int, kMaxListDepth + 1> m_counter{};
    std::array<bool, kMaxListDepth + 1> m_indented{};
    bool m_listJustOpened = false;

    bool m_inPre = false, m_inStyle = false, m_inHead = false, m_inScript = false;
    bool m_inTable = false, m_inFont = false, m_inSpan = false;
    bool m_lastPWasOpening = false;
    QString m_styleText;
    bool m_hasRememberedBackground = false;
    QColor m_rememberedBackground;
    int m_blockquoteDepth = 0;

    // What "A", "PRE" and "CODE" put back when they close.
    struct Remembered {
        bool valid = false;
        int style = 0;
        int size = 12;
        QColor colour;
        QString fontName;
    };
    Remembered m_link, m_pre, m_code;

    // A page that names the same style sheet or picture many times reads it once.
    QSet<QString> m_loadedStyleSheets;
    qint64 m_styleSheetBytes = 0;
    QHash<QString, QImage> m_pictures;
};
