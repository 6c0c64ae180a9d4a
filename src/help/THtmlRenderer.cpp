/*
 * Turns one HTML page into formatted text in a QTextDocument, in a single forward pass with no
 * element tree. InputHTML() cuts the page into text runs and tags; renderText() writes the runs at
 * the caret, and renderTag() passes each tag to the code that changes the caret's formatting or
 * writes line breaks, rules and pictures. Formatting lives in the caret, so a tag affects what is
 * written after it, and save() and restore() undo it by tag name. Style rules likewise reach only
 * the tags that follow them. Links, anchors and picture placeholders are appended to m_urls with
 * their document positions.
 */
#include "help/THtmlRenderer.h"

#include "base/TextHelpers.h"
#include "help/HtmlColours.h"
#include "help/HtmlEntities.h"
#include "help/HtmlTag.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kListIndent = 10;       // points per list level
constexpr int kBlockquoteIndent = 30; // points
constexpr int kMaxRuleLength = 4000;  // underscores
constexpr int kMaxPictureSide = 10000;
// Bounds the decoded size of a picture, which a small compressed file says little about.
constexpr qint64 kMaxPicturePixels = 64LL * 1024 * 1024;
// Counts all linked style sheets of a page together, not each one.
constexpr qint64 kMaxStyleSheetBytesPerPage = 16LL * 1024 * 1024;
const QString kRuleText = QStringLiteral("---------");

// Reads an ALIGN value without regard to case or outer spaces. A missing or unknown value, such as
// "justify", gives the caller's fallback.
Qt::Alignment alignmentOf(const QString &value, Qt::Alignment otherwise)
{
    const QString v = AsciiUpper(value.trimmed());
    if (v == QLatin1String("LEFT"))
        return Qt::AlignLeft;
    if (v == QLatin1String("RIGHT"))
        return Qt::AlignRight;
    if (v == QLatin1String("CENTER"))
        return Qt::AlignHCenter;
    return otherwise;
}

// Callers must test the result before using number, which is written even on failure. Values of a
// billion or more in size are refused, which leaves room for later arithmetic in 64 bits.
bool parseNumber(const QString &text, qint64 &number)
{
    bool ok = false;
    number = text.trimmed().toLongLong(&ok);
    return ok && std::llabs(number) < 1000000000LL;
}

// A picture dimension: pixels, or a percentage of the given extent; -1 when unknown.
int pictureDimension(QString value, int extent)
{
    value = value.trimmed();
    if (AsciiUpper(value).endsWith(QLatin1String("PX")))
        value.chop(2);
    qint64 number = 0;
    if (value.endsWith(QLatin1Char('%'))) {
        if (!parseNumber(value.chopped(1), number) || number <= 0)
            return -1;
        // 50% of an extent of 440 gives 220. A percentage above 100 is allowed here and limited by
        // the cap below.
        number = qint64(std::nearbyint(double(extent) * double(number) / 100.0));
    } else if (!parseNumber(value, number)) {
        return -1;
    }
    // A percentage that rounds to nothing, such as 1% of 40, also counts as unknown. The cap is
    // applied before the conversion to int, so the value fits.
    return number > 0 ? int(std::min<qint64>(number, kMaxPictureSide)) : -1;
}

QString fileNamePart(const QString &path)
{
    // Both separators count, whatever the platform. With neither present both searches give -1,
    // and the whole string is returned.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// The value of one property of an inline style, found by name without regard to case.
QString inlineValue(const QString &style, QLatin1String name)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = style.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0)
            return {};
        // Set before the match is judged, so that a rejected match moves the search forward
        // instead of being found again.
        from = at + 1;
        // "color" must not be read out of "background-color".
        if (at > 0) {
            const QChar before = style.at(at - 1);
            if (before.isLetterOrNumber() || before == QLatin1Char('-'))
                continue;
        }
        qsizetype i = at + name.size();
        while (i < style.size() && (style.at(i) == QLatin1Char(' ') || style.at(i) == QLatin1Char(':')))
            ++i;
        qsizetype end = i;
        // The value runs to the next semicolon, quote or the end of the string: in "font-size:
        // 12pt; margin: 0", font-size gives "12pt".
        while (end < style.size() && style.at(end) != QLatin1Char(';') && style.at(end) != QLatin1Char('"'))
            ++end;
        return style.mid(i, end - i).trimmed();
    }
}

int underscoreWidth(const QString &fontName, qreal pixelsPerInch)
{
    // Without a GUI application there are no font metrics; half an em is close enough.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::max(1, qRound(10 * pixelsPerInch / 72 / 2));
    QFont font(fontName);
    font.setPointSize(10);
    // At least 1, because ruleTag() divides by this width.
    return std::max(1, QFontMetrics(font).horizontalAdvance(QLatin1Char('_')));
}
} // namespace

// For example, 2 cm at 96 pixels per inch is 75.59, which gives 76.
int CentimetresToPixels(double centimetres, qreal pixelsPerInch)
{
    return int(std::nearbyint(pixelsPerInch * centimetres / 2.54));
}

// Only stores what it is given. The caret and the style rules do not exist until InputHTML()
// starts a page, so the other methods depend on that call.
THtmlRenderer::THtmlRenderer(QTextDocument *document, QList<TUrlEntry> &urls,
                             const THtmlRenderSettings &settings)
    : m_document(document), m_urls(urls), m_settings(settings)
{
}

// Clears what an earlier page left behind, so one renderer can take several pages in turn. m_urls
// is left alone, and new entries are added after those already in it.
void THtmlRenderer::reset()
{
    m_css = std::make_unique<TCSS>();
    m_saved.clear();
    m_listDepth = 0;
    m_listOverflow = 0;
    // -1 marks a level as bulleted; zero or more is the number last given out in an ordered list.
    m_counter.fill(-1);
    m_indented.fill(false);
    m_listJustOpened = false;
    m_inPre = m_inStyle = m_inHead = m_inScript = false;
    m_inTable = m_inFont = m_inSpan = false;
    m_lastPWasOpening = false;
    m_styleText.clear();
    m_hasRememberedBackground = false;
    m_rememberedBackground = QColor();
    m_blockquoteDepth = 0;
    m_link = m_pre = m_code = Remembered();
    m_loadedStyleSheets.clear();
    m_styleSheetBytes = 0;
    m_pictures.clear();
}

// Writes the page at the given document position and returns the position just after the written
// text. styleFolder is the second place where existingFile() looks for style sheets, pictures and
// linked files.
int THtmlRenderer::InputHTML(const QString &html, int position, const QString &styleFolder)
{
    reset();
    m_folder = styleFolder;
    m_caret = std::make_unique<THelpCaret>(m_document, position, m_settings.font, m_settings.pixelsPerInch);
    QTextCursor &cursor = m_caret->cursor();
    // One edit block: the document lays itself out once, at the end.
    cursor.beginEditBlock();

    QStringView text(html);
    // A byte order mark may arrive decoded, as one character, or as its three UTF-8 bytes each
    // read as a character. Either form would otherwise show up as text.
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    else if (text.startsWith(QStringView(u"\u00EF\u00BB\u00BF")))
        text = text.mid(3);

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != QLatin1Char('<')) {
            qsizetype end = text.indexOf(QLatin1Char('<'), i);
            if (end < 0)
                end = n;
            renderText(text.mid(i, end - i).toString());
            i = end;
            continue;
        }
        // Spaces after the bracket are skipped, so "< b>" is read as the tag B.
        qsizetype j = i + 1;
        while (j < n && text[j] == QLatin1Char(' '))
            ++j;
        // Six characters is the shortest comment once its "<" is passed: "!---->". The search for
        // the end starts after the opening dashes so that they cannot serve as the closing ones. A
        // comment that is never closed falls through and is read as a tag, up to the next ">".
        if (n - j >= 6 && text.mid(j, 3) == QLatin1String("!--")) {
            const qsizetype close = text.indexOf(QLatin1String("-->"), j + 3);
            if (close >= 0) {
                i = close + 3;
                continue;
            }
        }
        bool closing = false;
        if (j < n && text[j] == QLatin1Char('/')) {
            closing = true;
            ++j;
        }
        const qsizetype gt = text.indexOf(QLatin1Char('>'), j);
        if (gt < 0)
            break; // a tag without its ">" ends the page
        renderTag(ParseHtmlTag(text.mid(j, gt - j), closing));
        i = gt + 1;
    }

    cursor.endEditBlock();
    // Read before the caret is released below. Caret, style rules and saved formatting last only
    // as long as the page.
    const int end = m_caret->position();
    m_saved.clear();
    m_css.reset();
    m_caret.reset();
    return end;
}

// Takes the text between two tags. Inside STYLE it is only stored, until the closing tag loads it
// as rules; inside HEAD or SCRIPT it is dropped.
void THtmlRenderer::renderText(QString run)
{
    if (m_inStyle) {
        // Style elements count even inside HEAD, where the rest of the text is skipped.
        m_styleText = run;
        return;
    }
    if (m_inHead || m_inScript)
        return;
    run.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (!m_inPre) {
        run.remove(QLatin1Char('\r'));
        run.remove(QLatin1Char('\n'));
        QString collapsed;
        collapsed.reserve(run.size());
        // Keeps the first of several spaces: "a   b" becomes "a b". Each run is handled alone, so
        // a space before a tag and one after it both stay.
        for (QChar c : std::as_const(run))
            if (!(c == QLatin1Char(' ') && !collapsed.isEmpty() && collapsed.back() == QLatin1Char(' ')))
                collapsed.append(c);
        run = collapsed;
    }
    // Decoding comes last, so spaces written as character references are not collapsed, and a
    // decoded "<" stays text because the page has already been split at its tags.
    m_caret->insertText(DecodeCharacterReferences(run));
}

void THtmlRenderer::newLine()
{
    m_caret->newLine();
}

// Records the caret's formatting under the tag's name, not on a stack, so restore() finds the
// latest save of that name. It must run before the tag changes anything. Indents and background
// are not part of the record.
void THtmlRenderer::save(const QString &tag)
{
    m_saved.insert(tag, TSaveAttributesRec{tag, m_caret->size(), m_caret->colour, m_caret->fontName,
                                           m_caret->style, m_caret->alignment()});
}

// Puts back what save() recorded for this tag. Without a record the formatting stays as it is, so
// a stray closing tag does little harm to the text after it. The record is not removed.
void THtmlRenderer::restore(const QString &tag)
{
    const auto it = m_saved.constFind(tag);
    if (it != m_saved.constEnd()) {
        m_caret->setAlignment(it->alignment);
        m_caret->setSize(it->size);
        m_caret->colour = it->colour;
        m_caret->fontName = it->fontName;
        m_caret->style = it->style;
    }
    // The background travels separately: applyInlineStyle() notes the colour it replaced, and it
    // is put back here whichever tag is being closed.
    if (m_hasRememberedBackground)
        m_caret->background = m_rememberedBackground;
}

// Lets the rules for the element, its class and its id change the live caret. Where the closing
// tag has to undo them, save() must come first.
void THtmlRenderer::applyCss(const QString &element, const THtmlTag &tag)
{
    m_css->DoCSS(*m_caret, tag.attribute(QLatin1String("CLASS")), element,
                 tag.attribute(QLatin1String("ID")));
}

// Names are compared exactly and in upper case, so the parser has to deliver them that way. An
// unknown tag does nothing, and the text around it is still written.
void THtmlRenderer::renderTag(const THtmlTag &tag)
{
    const QString &name = tag.name;
    THelpCaret &caret = *m_caret;
    if (name == QLatin1String("B") || name == QLatin1String("I") || name == QLatin1String("U")) {
        const int flag = name == QLatin1String("B")   ? fsBold
                         : name == QLatin1String("I") ? fsItalic
                                                      : fsUnderline;
        caret.style = tag.closing ? (caret.style & ~flag) : (caret.style | flag);
    } else if (name == QLatin1String("BR")) {
        newLine();
    } else if (name == QLatin1String("CENTER")) {
        // The closing tag goes to left alignment, not to the alignment that was in force before.
        caret.setAlignment(tag.closing ? Qt::AlignLeft : Qt::AlignHCenter);
    } else if (name == QLatin1String("P")) {
        paragraphTag(tag);
    } else if (name == QLatin1String("UL") || name == QLatin1String("OL")) {
        listTag(tag, name == QLatin1String("OL"));
    } else if (name == QLatin1String("LI")) {
        listItemTag(tag);
    } else if (name == QLatin1String("A")) {
        linkTag(tag);
    } else if (name.size() == 2 && name[0] == QLatin1Char('H') && name[1] >= QLatin1Char('1') &&
               name[1] <= QLatin1Char('5')) {
        // Turns the digit into 1 to 5. H6 does not match the test and is treated as an unknown
        // tag.
        headingTag(tag, name[1].unicode() - '0');
    } else if (name == QLatin1String("PRE")) {
        preTag(tag);
    } else if (name == QLatin1String("CODE")) {
        codeTag(tag);
    } else if (name == QLatin1String("STYLE")) {
        if (tag.closing) {
            // The rules take effect here, at the closing tag, so text already written keeps its
            // look.
            m_css->LoadCSSFromString(m_styleText);
            m_styleText.clear();
            m_inStyle = false;
        } else {
            m_inStyle = true;
        }
    } else if (name == QLatin1String("FONT")) {
        fontTag(tag);
    } else if (name == QLatin1String("SPAN")) {
        spanTag(tag);
    } else if (name == QLatin1String("HR")) {
        ruleTag(tag);
    } else if (name == QLatin1String("TABLE")) {
        tableTag(tag);
    } else if (name == QLatin1String("SCRIPT")) {
        m_inScript = !tag.closing;
    } else if (name == QLatin1String("IMG")) {
        if (!tag.closing)
            pictureTag(tag);
    } else if (name == QLatin1String("HEAD")) {
        // STYLE and LINK are still handled inside HEAD, because only text is held back there, not
        // tags.
        m_inHead = !tag.closing;
    } else if (name == QLatin1String("LINK")) {
        if (!tag.closing)
            styleSheetLinkTag(tag);
    } else if (name == QLatin1String("BLOCKQUOTE")) {
        blockquoteTag(tag);
    } else if (name == QLatin1String("CITE") || name == QLatin1String("Q")) {
        if (tag.closing) {
            restore(name);
        } else {
            save(name);
            caret.style |= fsItalic;
            applyCss(name, tag);
        }
    } else if (name == QLatin1String("TH")) {
        if (tag.closing) {
            restore(name);
        } else {
            save(name);
            // Assigned, not added: a header cell starts out bold only, and its style rules come on
            // top.
            caret.style = fsBold;
            applyCss(name, tag);
        }
    } else if (name == QLatin1String("TR")) {
        // Tables are laid out as lines of text: a dashed line before each row, then each cell on a
        // line of its own. Rows and cells outside a table write nothing.
        if (!tag.closing && m_inTable) {
            newLine();
            caret.insertText(kRuleText);
            newLine();
        }
    } else if (name == QLatin1String("TD")) {
        if (!tag.closing && m_inTable) {
            newLine();
            applyCss(name, tag);
        }
    }
}

void THtmlRenderer::paragraphTag(const THtmlTag &tag)
{
    THelpCaret &caret = *m_caret;
    if (tag.closing) {
        // Ends the line only if it holds text, so closing an empty paragraph adds no blank line.
        // The first line of the document is exempt as well.
        if (caret.lineNumber() != 0 && !caret.lineText().isEmpty())
            newLine();
        restore(QStringLiteral("P"));
        m_lastPWasOpening = false;
        return;
    }
    if (caret.lineNumber() != 0 && !caret.lineText().trimmed().isEmpty())
        newLine();
    newLine();
    save(QStringLiteral("P"));
    applyCss(QStringLiteral("P"), tag);
    // Runs after the style rules and so has the last word. A missing ALIGN means left, not the
    // alignment in force.
    caret.setAlignment(alignmentOf(tag.attribute(QLatin1String("ALIGN")), Qt::AlignLeft));
    // Tells headingTag() that a paragraph was opened and not yet closed.
    m_lastPWasOpening = true;
}

// Opens or closes a list level. Opening only prepares the counter and a new line; the indent
// itself is added by the first item, in listItemTag().
void THtmlRenderer::listTag(const THtmlTag &tag, bool ordered)
{
    THelpCaret &caret = *m_caret;
    if (!tag.closing) {
        if (m_listDepth >= kMaxListDepth) {
            // Deeper lists are written as part of the deepest level.
            ++m_listOverflow;
            return;
        }
        m_listDepth = std::max(1, m_listDepth + 1);
        // 0 makes the first item of an ordered list number 1; -1 selects bullets.
        m_counter[m_listDepth] = ordered ? 0 : -1;
        m_listJustOpened = true;
        newLine();
        return;
    }
    // Lists that were too deep to open are closed first, so their closing tags do not end the
    // deepest real level.
    if (m_listOverflow > 0) {
        --m_listOverflow;
        return;
    }
    if (m_listDepth == 0)
        return;
    newLine();
    m_listJustOpened = false;
    if (!ordered) {
        caret.setFirstIndent(caret.firstIndent() - kListIndent);
        --m_listDepth;
        return;
    }
    // The number is cleared for the level being left, before the depth drops. The tests after that
    // look at the outer level, and a depth of 0 there means that the outermost list has just
    // ended.
    m_counter[m_listDepth] = -1;
    --m_listDepth;
    if (m_indented[m_listDepth])
        caret.setFirstIndent(caret.firstIndent() - kListIndent);
    if (m_listDepth == 0)
        caret.setFirstIndent(caret.firstIndent() - kListIndent);
}

void THtmlRenderer::listItemTag(const THtmlTag &tag)
{
    THelpCaret &caret = *m_caret;
    if (tag.closing) {
        newLine();
        return;
    }
    // Level 0 is an item outside any list; it is still indented and gets a bullet.
    const int level = m_listDepth;
    // A flag that is still set comes from the previous item of this level. Its indent is taken
    // back here and added again below, so the second item goes from 10 to 0 and back to 10 and
    // lines up with the first.
    if (m_indented[level]) {
        m_indented[level] = false;
        if (!m_listJustOpened)
            newLine();
        caret.setFirstIndent(caret.firstIndent() - kListIndent);
    }
    newLine();
    if (!m_indented[level]) {
        caret.setFirstIndent(caret.firstIndent() + kListIndent);
        m_indented[level] = true;
    }
    if (level == 0 || m_counter[level] < 0) {
        caret.insertText(QStringLiteral("\u2022  "));
    } else {
        // Counts before writing, so the stored 0 of a new ordered list gives "1. ".
        ++m_counter[level];
        caret.insertText(QString::number(m_counter[level]) + QStringLiteral(". "));
    }
    m_listJustOpened = false;
}

// An opening A either starts a link, through HREF, or marks a place, through NAME; HREF wins if
// both are present. The closing tag brings back the earlier look and fills in the length of the
// entry.
void THtmlRenderer::linkTag(const THtmlTag &tag)
{
    THelpCaret &caret = *m_caret;
    if (tag.closing) {
        if (m_link.valid) {
            caret.style = m_link.style;
            caret.setSize(m_link.size);
            caret.colour = m_link.colour;
            caret.fontName = m_link.fontName;
        }
        // Anchors and contents entries mark a place; only links, files and pictures cover text.
        if (!m_urls.isEmpty() && m_urls.last().rec.Kind != TLinkRec::Anchor &&
            m_urls.last().rec.Kind != TLinkRec::ContentsEntry)
            m_urls.last().rec.Length = std::max(0, caret.position() - m_urls.last().rec.Start);
        return;
    }
    m_link = Remembered{true, caret.style, caret.size(), caret.colour, caret.fontName};
    caret.style |= fsUnderline;
    caret.colour = m_settings.linkColour;

    QString target = tag.attribute(QLatin1String("HREF"));
    if (!target.isEmpty()) {
        // Taken before "[FILE] " is written, so the prefix belongs to the link. With "manual" as
        // its text, the length becomes 7 + 6 = 13.
        const int start = caret.position();
        const QString upper = AsciiUpper(target.trimmed());
        int kind = TLinkRec::Web;
        // Very long targets and those with spaces are not recognised as web addresses here and are
        // tried as files instead.
        if (upper.size() < 600 && !upper.contains(QLatin1Char(' ')) &&
            (upper.startsWith(QLatin1String("HTTP")) || upper.contains(QLatin1String("WWW.")))) {
            if (upper.startsWith(QLatin1String("WWW.")))
                target = QStringLiteral("http://") + target.trimmed();
        } else {
            const QString file = existingFile(target);
            // A target that is neither a known web form nor an existing file keeps its text and
            // the kind Web.
            if (!file.isEmpty())
                target = QStringLiteral("file:///") + file;
            if (target.startsWith(QLatin1String("file:///"), Qt::CaseInsensitive)) {
                caret.insertText(QStringLiteral("[FILE] "));
                kind = TLinkRec::FileLink;
            }
        }
        // The length stays 0 until the closing tag sets it from the caret's position.
        m_urls.append({target, TLinkRec{start, 0, kind}});
        return;
    }
    QString label = tag.attribute(QLatin1String("NAME"));
    if (label.isEmpty())
        return;
    int kind = TLinkRec::Anchor;
    // The prefix is nine characters and is matched with its case, so "Contents:Setup" is entered
    // as "Setup".
    if (label.startsWith(QLatin1String("Contents:"))) {
        label.remove(0, 9);
        kind = TLinkRec::ContentsEntry;
    }
    m_urls.append({label, TLinkRec{caret.position(), 0, kind}});
    if (kind == TLinkRec::ContentsEntry)
        newLine();
    // A marked place is not a link, so the underline and link colour set above are withdrawn
    // before its text is written.
    caret.style = m_link.style;
    caret.setSize(m_link.size);
    caret.colour = m_link.colour;
    caret.fontName = m_link.fontName;
}

// Opening saves the look, starts a new line and enlarges the text; closing restores the look.
// Levels 1 to 3 also end their line when closed, while 4 and 5 do not.
void THtmlRenderer::headingTag(const THtmlTag &tag, int level)
{
    THelpCaret &caret = *m_caret;
    const QString name = QStringLiteral("H%1").arg(level);
    if (tag.closing) {
        if (level <= 3)
            newLine();
        restore(name);
        return;
    }
    if (m_lastPWasOpening)
        newLine();
    save(name);
    newLine();
    switch (level) {
    case 1:
        newLine();
        caret.style |= fsBold;
        break;
    case 3:
        // Levels 3 to 5 replace the style in force, level 1 adds bold to it, and level 2 leaves it
        // as it is.
        caret.style = fsBold | fsItalic;
        break;
    case 4:
    case 5:
        caret.style = fsBold;
        break;
    default:
        break;
    }
    // Points added to the current size, indexed by level; entry 0 only fills the gap. From size
    // 10, H1 gives 22 and H5 gives 11.
    static constexpr int kGrowth[] = {0, 12, 7, 5, 2, 1};
    caret.setSize(qint64(caret.size()) + kGrowth[level]);
    // Unlike a paragraph, a heading without ALIGN keeps the alignment in force.
    caret.setAlignment(alignmentOf(tag.attribute(QLatin1String("ALIGN")), caret.alignment()));
    applyCss(name, tag);
}

void THtmlRenderer::preTag(const THtmlTag &tag)
{
    THelpCaret &caret = *m_caret;
    const QString name = QStringLiteral("PRE");
    if (tag.closing) {
        // A closing tag without an open PRE must not apply the values of an earlier one.
        if (!m_inPre)
            return;
        m_inPre = false;
        newLine();
        caret.fontName = m_pre.fontName;
        caret.setSize(m_pre.size);
        restore(name);
        return;
    }
    // From here renderText() keeps line breaks and repeated spaces, until the closing tag.
    m_inPre = true;
    save(name);
    m_pre = Remembered{true, caret.style, caret.size(), caret.colour, caret.fontName};
    newLine();
    caret.fontName = QStringLiteral("Courier New");
    caret.setSize(qint64(caret.size()) - 1);
    applyCss(name, tag);
}

// Only changes the font: unlike PRE, it breaks no line, and spaces in its text are still
// collapsed.
void THtmlRenderer::codeTag(const THtmlTag &tag)
{
    THelpCaret &caret = *m_caret;
    const QString name = QStringLiteral("CODE");
    if (tag.closing) {
        if (m_code.valid) {
            caret.fontName = m_code.fontName;
            caret.setSize(m_code.size);
        }
        restore(name);
        return;
    }
    save(name);
    m_code = Remembered{true, caret.style, caret.size(), caret.colour, caret.fontName};
    caret.fontName = QStringLiteral("Courier New");
    caret.setSize(qint64(caret.size()) - 1);
    applyCss(name, tag);
}

// A signed value is relative and counts three points a step: from size 10, "+2" gives 16 and "-1"
// gives 7. An unsigned value picks one of seven fixed sizes. Anything else leaves the size alone.
void THtmlRenderer::applyFontSizeAttribute(const QString &value)
{
    const QString v = value.trimmed();
    qint64 number = 0;
    if (v.startsWith(QLatin1Char('+')) || v.startsWith(QLatin1Char('-'))) {
        // The sign is cut off before parsing, so a second one, as in "+-2", would pass as part of
        // the number unless refused here.
        if (!parseNumber(v.mid(1), number) || v.mid(1).startsWith(QLatin1Char('-')) ||
            v.mid(1).startsWith(QLatin1Char('+')))
            return;
        const qint64 step = v.startsWith(QLatin1Char('+')) ? 3 * number : -3 * number;
        m_caret->setSize(qint64(m_caret->size()) + step);
        return;
    }
    // Sizes in points for the values 1 to 7, so "3" gives 10.
    static constexpr int kSizes[] = {4, 7, 10, 13, 14, 19, 27};
    if (parseNumber(v, number) && number >= 1 && number <= 7)
        m_caret->setSize(kSizes[number - 1]);
}

// Applies the properties of a STYLE attribute to the caret one by one. A property that is missing
// or unreadable leaves its setting unchanged.
void THtmlRenderer::applyInlineStyle(const QString &style)
{
    THelpCaret &caret = *m_caret;
    if (style.isEmpty())
        return;
    QString family = inlineValue(style, QLatin1String("font-family"));
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (family.size() >= 2 && family.front() == QLatin1Char('\'') && family.back() == QLatin1Char('\''))
        family = family.mid(1, family.size() - 2);
    if (!family.isEmpty())
        caret.fontName = family;
    const QString size = inlineValue(style, QLatin1String("font-size"));
    if (!size.isEmpty()) {
        const qint64 points = TCSS::ApplyFontSize(size, caret.size());
        // A negative result means that the size could not be used.
        if (points >= 0)
            caret.setSize(points);
    }
    const QColor background = ParseHtmlColour(inlineValue(style, QLatin1String("background-color")));
    if (background.isValid()) {
        m_hasRememberedBackground = true;
        m_rememberedBackground = caret.background;
        caret.background = background;
    }
    // Each accepted word replaces the whole style, so "italic" here also ends bold.
    const QString fontStyle = AsciiUpper(inlineValue(style, QLatin1String("font-style")));
    if (fontStyle == QLatin1String("BOLD"))
        caret.style = fsBold;
    else if (fontStyle == QLatin1String("ITALIC"))
        caret.style = fsItalic;
    else if (fontStyle == QLatin1String("UNDERLINE"))
        caret.style = fsUnderline;
    else if (fontStyle == QLatin1String("STRIKEOUT"))
        caret.style = fsStrikeOut;
    const QColor colour = ParseHtmlColour(inlineValue(style, QLatin1String("color")));
    if (colour.isValid())
        caret.colour = colour;
}

void THtmlRenderer::fontTag(const THtmlTag &tag)
{
    const QString name = QStringLiteral("FONT");
    if (tag.closing) {
        // This is a flag, not a depth: after one closing tag, further ones do nothing until
        // another FONT opens.
        if (m_inFont) {
            m_inFont = false;
            restore(name);
        }
        return;
    }
    save(name);
    m_inFont = true;
    // The order sets the precedence: style rules first, then the SIZE, COLOR and FACE attributes,
    // then the inline style, each overriding what came before.
    applyCss(name, tag);
    applyFontSizeAttribute(tag.attribute(QLatin1String("SIZE")));
    const QColor colour = ParseHtmlColour(tag.attribute(QLatin1String("COLOR")));
    if (colour.isValid())
        m_caret->colour = colour;
    const QString face = tag.attribute(QLatin1String("FACE")).trimmed();
    if (!face.isEmpty())
        m_caret->fontName = face;
    applyInlineStyle(tag.attribute(QLatin1String("STYLE")));
}

void THtmlRenderer::spanTag(const THtmlTag &tag)
{
    const QString name = QStringLiteral("SPAN");
    if (tag.closing) {
        if (m_inSpan) {
            m_inSpan = false;
            restore(name);
        }
        return;
    }
    m_inSpan = true;
    save(name);
    applyCss(name, tag);
    applyInlineStyle(tag.attribute(QLatin1String("STYLE")));
}

// Draws the rule as a line of underscores. HR has no closing tag, so the look is kept in locals
// and put back at the end instead of going through save().
void THtmlRenderer::ruleTag(const THtmlTag &tag)
{
    THelpCaret &caret = *m_caret;
    const Qt::Alignment alignment = caret.alignment();
    const QColor colour = caret.colour;
    const int size = caret.size();
    const int style = caret.style;
    if (AsciiUpper(tag.attribute(QLatin1String("ALIGN")).trimmed()) == QLatin1String("CENTER"))
        caret.setAlignment(Qt::AlignHCenter);
    QString width = tag.attribute(QLatin1String("WIDTH")).trimmed();
    if (width.isEmpty())
        width = QStringLiteral("60%");
    const bool percent = width.endsWith(QLatin1Char('%'));
    if (percent)
        width.chop(1);
    else if (AsciiUpper(width).endsWith(QLatin1String("PX")))
        width.chop(2);
    qint64 amount = 0;
    if (!parseNumber(width, amount))
        amount = -1;

    // Must match the 10 points at which underscoreWidth() measures, or the computed count would
    // not fit the width.
    caret.setSize(10);
    newLine();
    const int leftPx = CentimetresToPixels(m_settings.leftMargin, m_settings.pixelsPerInch);
    // A right margin of -1 means the same as the left.
    const int rightPx = m_settings.rightMargin == -1
                            ? leftPx
                            : CentimetresToPixels(m_settings.rightMargin, m_settings.pixelsPerInch);
    const qint64 available = std::max(0, m_settings.clientWidth - (leftPx + rightPx));
    const qint64 underscore = underscoreWidth(caret.fontName, m_settings.pixelsPerInch);
    // With a client width of 700, margins of 38 each and an underscore of 8 pixels, 624 are
    // available, or 79 underscores; 60% of that gives 47. A width of 200 pixels gives 200 / 8 + 1
    // = 26.
    qint64 count = 0;
    if (percent)
        count = qint64(std::nearbyint(double(available / underscore + 1) *
                                      double(std::min<qint64>(amount, 100)) / 100.0));
    else
        count = std::min(amount, available) / underscore + 1;
    // An unreadable percentage arrives here as a negative count and draws nothing.
    count = std::clamp<qint64>(count, 0, kMaxRuleLength);
    caret.colour = QColor(Qt::black);
    caret.style = 0;
    caret.insertText(QString(count, QLatin1Char('_')));
    newLine();
    // Put back after the line has ended, so the change applies to the text that follows and not to
    // the rule.
    caret.setAlignment(alignment);
    caret.colour = colour;
    caret.setSize(size);
    caret.style = style;
}

// Shows a JPEG file that can be read; any other source becomes a bracketed text with an entry in
// m_urls. Either way the caret's look is the same afterwards as before.
void THtmlRenderer::pictureTag(const THtmlTag &tag)
{
    THelpCaret &caret = *m_caret;
    const QString source = tag.attribute(QLatin1String("SRC"));
    if (source.isEmpty())
        return;
    const Remembered before{true, caret.style, caret.size(), caret.colour, caret.fontName};
    caret.style |= fsUnderline;
    caret.colour = m_settings.linkColour;

    auto dimension = [&](QLatin1String attribute, int extent) {
        QString value = tag.attribute(attribute);
        // Later sources win: the attribute, then a rule for IMG, then a rule for the picture's
        // class.
        const QString rule = m_css->GetValueFromCSS(QStringLiteral("IMG"), attribute, QString());
        if (!rule.isEmpty())
            value = rule;
        const QString cssClass = tag.attribute(QLatin1String("CLASS"));
        if (!cssClass.isEmpty()) {
            const QString classRule = m_css->GetValueFromCSS(cssClass, attribute, QStringLiteral("CLASS"));
            if (!classRule.isEmpty())
                value = classRule;
        }
        return pictureDimension(value, extent);
    };
    // Percentages refer to the client area. -1 means that the size is still open and is settled
    // from the picture itself.
    int width = dimension(QLatin1String("WIDTH"), m_settings.clientWidth);
    int height = dimension(QLatin1String("HEIGHT"), m_settings.clientHeight);

    bool shown = false;
    const QString file = existingFile(source);
    const QString upper = AsciiUpper(file);
    if (!file.isEmpty() &&
        (upper.endsWith(QLatin1String(".JPG")) || upper.endsWith(QLatin1String(".JPEG")))) {
        QImage picture;
        const auto cached = m_pictures.constFind(file);
        // A picture used several times on a page is decoded once. Failures are stored too, as null
        // pictures, so a bad file is not read again.
        if (cached != m_pictures.constEnd()) {
            picture = *cached;
        } else {
            QImageReader reader(file);
            reader.setAutoTransform(true);
            // The size is asked for before decoding, so a picture over the limit never takes up
            // its memory. One whose size cannot be told is not read either.
            const QSize own = reader.size();
            if (own.isValid() && qint64(own.width()) * own.height() <= kMaxPicturePixels)
                picture = reader.read();
            m_pictures.insert(file, picture);
        }
        if (!picture.isNull()) {
            if (width < 0 && height < 0) {
                width = picture.width();
                height = picture.height();
            } else if (width < 0) {
                // A single given side keeps the proportions: an 800 by 600 picture with height 300
                // gets width 400. The minimum of 1 keeps a very narrow picture from vanishing.
                width = std::max(1, int(std::nearbyint(double(height) * picture.width() / picture.height())));
            } else if (height < 0) {
                height = std::max(1, int(std::nearbyint(double(width) * picture.height() / picture.width())));
            }
            width = std::min(width, kMaxPictureSide);
            height = std::min(height, kMaxPictureSide);
            // Scaled to the pixels of the screen, which may be finer than those of the layout.
            // Very large targets are drawn scaled instead of being scaled in memory.
            const qreal ratio = std::max<qreal>(1, m_settings.devicePixelRatio);
            const QSize device(int(std::lround(width * ratio)), int(std::lround(height * ratio)));
            if (qint64(device.width()) * device.height() <= kMaxPicturePixels / 4 &&
                picture.size() != device) {
                // The aspect ratio is ignored because width and height are already final. The
                // pixel ratio tells Qt that the extra pixels are for sharpness, not for a larger
                // picture.
                picture = picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                picture.setDevicePixelRatio(ratio);
            }
            caret.insertImage(picture, width, height);
            shown = true;
        }
    }
    if (!shown) {
        QString alt = tag.attribute(QLatin1String("ALT"));
        if (alt.isEmpty())
            alt = fileNamePart(source);
        const int start = caret.position();
        caret.insertText(QStringLiteral("[IMAGE: \"") + alt + QStringLiteral("\"]"));
        // The length is complete at once, since no closing tag follows to fill it in.
        m_urls.append({source, TLinkRec{start, caret.position() - start, TLinkRec::Picture}});
    }
    caret.setSize(before.size);
    caret.colour = before.colour;
    caret.fontName = before.fontName;
    caret.style = before.style;
}

void THtmlRenderer::styleSheetLinkTag(const THtmlTag &tag)
{
    if (AsciiUpper(tag.attribute(QLatin1String("REL")).trimmed()) != QLatin1String("STYLESHEET"))
        return;
    const QString href = tag.attribute(QLatin1String("HREF"));
    if (href.isEmpty())
        return;
    const QString file = existingFile(href);
    if (file.isEmpty() || m_loadedStyleSheets.contains(file))
        return;
    // A second copy of a sheet could add nothing reachable; a page cannot pull in more than this.
    const qint64 size = QFileInfo(file).size();
    // A sheet that would pass the limit is skipped, but a smaller one later may still fit: after
    // 10 MiB, one of 7 is refused and one of 5 is loaded.
    if (m_styleSheetBytes + size > kMaxStyleSheetBytesPerPage)
        return;
    m_loadedStyleSheets.insert(file);
    m_styleSheetBytes += size;
    m_css->LoadCSSFromFile(file);
}

void THtmlRenderer::blockquoteTag(const THtmlTag &tag)
{
    THelpCaret &caret = *m_caret;
    const QString name = QStringLiteral("BLOCKQUOTE");
    if (tag.closing) {
        // A stray closing tag still ends the line; the indents cannot go below zero.
        m_blockquoteDepth = std::max(0, m_blockquoteDepth - 1);
        // The line ends before the indents shrink, so the smaller indents begin with the next
        // line.
        newLine();
        caret.setFirstIndent(caret.firstIndent() - kBlockquoteIndent);
        caret.setRightIndent(caret.rightIndent() - kBlockquoteIndent);
        restore(name);
        return;
    }
    save(name);
    ++m_blockquoteDepth;
    newLine();
    // Added to the current indents, so a quote inside another stands 60 points in on both sides.
    caret.setFirstIndent(caret.firstIndent() + kBlockquoteIndent);
    caret.setRightIndent(caret.rightIndent() + kBlockquoteIndent);
    // Brings back the text formatting saved before the line break. The new indents survive, as
    // they are not part of the saved record.
    restore(name);
    applyCss(name, tag);
}

void THtmlRenderer::tableTag(const THtmlTag &tag)
{
    newLine();
    if (!tag.closing) {
        m_inTable = true;
        return;
    }
    // The last row has no row after it to draw a line, so the closing tag draws the bottom one.
    m_inTable = false;
    m_caret->insertText(kRuleText);
    newLine();
}

// Returns the absolute path of an existing file, or an empty string. The name is tried as it
// stands first, where a relative one refers to the working directory, and then inside m_folder.
// Directories do not count. The pictures and style sheets already loaded are looked up by this
// path.
QString THtmlRenderer::existingFile(const QString &name) const
{
    if (name.isEmpty() || name.size() > 4096)
        return {};
    const QFileInfo direct(name);
    if (direct.isFile())
        return direct.absoluteFilePath();
    if (!m_folder.isEmpty() && direct.isRelative()) {
        const QFileInfo inFolder(QDir(m_folder), name);
        if (inFolder.isFile())
            return inFolder.absoluteFilePath();
    }
    return {};
}
