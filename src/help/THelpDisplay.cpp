/*
 * Shows help pages in a text browser and reacts to the mouse over them. HTML goes through
 * InputHTML to THtmlRenderer, which writes into the document and is handed FURLs for the links and
 * anchors; the contents list is then rebuilt from FURLs. Links, history and scrolling share one
 * currency, the character position in the document, so clearing the page drops them all together.
 * A mouse point is first turned into such a position and then looked up in FURLs. Line numbers are
 * counted from the current layout and change when the text wraps differently.
 */
#include "help/THelpDisplay.h"

#include "base/NembrelError.h"
#include "base/Platform.h"
#include "base/Prompter.h"
#include "base/THourglass.h"
#include "help/HelpStringLiterals.h"
#include "help/THelpCaret.h"
#include "help/THtmlRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QUrl>

#include <cmath>

namespace
{
// Help pages are small; this only keeps a wrong file from filling the memory.
constexpr qint64 kMaxPageBytes = 64LL * 1024 * 1024;

// The ok flag tells an empty page, which is a valid result, from a file that is too large, can't
// be opened or fails while being read.
QString readPage(const QString &fileName, bool &ok)
{
    ok = false;
    const QFileInfo info(fileName);
    if (info.size() > kMaxPageBytes)
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    ok = true;
    return QString::fromUtf8(bytes);
}
} // namespace

THelpDisplay::THelpDisplay(Prompter *prompter, Platform *platform, QWidget *parent)
    : QTextBrowser(parent), m_prompter(prompter), m_platform(platform)
{
    setObjectName(QStringLiteral("THelpDisplay"));
    setReadOnly(true);
    // The base class must not follow links on its own, since MouseDown decides what a click opens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWidth(1);
    setFont(QFont(QStringLiteral("Calibri"), 12));
    // Without tracking, move events arrive only while a button is held, and the pointer shape and
    // status text would not follow the mouse.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    applyCaretSetting();
    Clear();
}

void THelpDisplay::applyCaretSetting()
{
    const int hide = HideTheCaret ? 1 : 0;
    if (hide == m_appliedHideCaret)
        return;
    // Recorded before the setters run, so that an event raised by one of them comes back to a
    // finished check instead of starting over. The initial -1 matches neither setting, which makes
    // the first call take effect.
    m_appliedHideCaret = hide;
    if (HideTheCaret) {
        setCursorWidth(0);
        setFocusPolicy(Qt::NoFocus);
        setTextInteractionFlags(Qt::TextBrowserInteraction);
    } else {
        setCursorWidth(1);
        setFocusPolicy(Qt::StrongFocus);
        // The caret shows where the keys move and select.
        setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    }
}

bool THelpDisplay::event(QEvent *event)
{
    // HideTheCaret is a plain field that owners set after construction.
    applyCaretSetting();
    return QTextBrowser::event(event);
}

bool THelpDisplay::viewportEvent(QEvent *event)
{
    applyCaretSetting(); // a click lands on the viewport before the view sees an event
    return QTextBrowser::viewportEvent(event);
}

void THelpDisplay::focusInEvent(QFocusEvent *event)
{
    applyCaretSetting();
    QTextBrowser::focusInEvent(event);
    if (!HideTheCaret)
        return;
    // Focus given by a program: pass it on once this event is done with.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The call is queued, so both conditions are tested again: the caret may have been
            // turned on or the focus moved in the meantime.
            if (!HideTheCaret || !hasFocus())
                return;
            // The text browser can answer true after stepping to a link inside the page, so the
            // focus is checked as well and given up if it is still here.
            if (!focusNextPrevChild(true) || hasFocus())
                clearFocus();
        },
        Qt::QueuedConnection);
}

QString THelpDisplay::fileLinkPath(const QString &target)
{
    static const QLatin1String scheme("file://");
    if (!target.startsWith(scheme, Qt::CaseInsensitive))
        return target;
    // What follows "file://" is an absolute path (its leading "/" is part of it).
    QString path = target.mid(scheme.size());
    if (path.startsWith(QLatin1Char('/')))
        path = QDir::cleanPath(path);
    if (!QFileInfo::exists(path)) {
        // A written-out link may carry escapes ("%20" for a blank).
        const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
        if (QFileInfo::exists(decoded))
            return decoded;
    }
    return path;
}

int THelpDisplay::pixels(double centimetres) const
{
    return CentimetresToPixels(centimetres, logicalDpiX());
}

void THelpDisplay::applyMargins()
{
    // The margins belong to the root frame's format, not to the paragraphs, so indents set by a
    // caret add to them.
    QTextFrameFormat f = document()->rootFrame()->frameFormat();
    f.setLeftMargin(pixels(FLeftMargin));
    f.setRightMargin(pixels(FRightMargin == -1 ? FLeftMargin : FRightMargin));
    f.setTopMargin(2);
    f.setBottomMargin(2);
    document()->rootFrame()->setFrameFormat(f);
}

void THelpDisplay::setLeftMargin(double centimetres)
{
    FLeftMargin = centimetres;
    applyMargins();
}

void THelpDisplay::setRightMargin(double centimetres)
{
    FRightMargin = centimetres;
    applyMargins();
}

void THelpDisplay::Clear()
{
    document()->clear();
    FURLs.clear();
    FContents.clear();
    // A fresh page starts with one history entry, position 0, so going back from the first jump
    // can end at the top.
    FHistory.fill(0);
    FHCt = 1;
    FPt = 1;
    // Clearing the document resets the root frame's format, so the margins have to be set again.
    applyMargins();
    QTextCursor c(document());
    QTextBlockFormat b;
    b.setAlignment(Qt::AlignLeft);
    c.setBlockFormat(b);
    setTextCursor(c);
}

// Renders at the text cursor, so with clear off the new content goes in where the last insertion
// left the cursor, and the links found so far are kept.
void THelpDisplay::InputHTML(const QString &html, bool clear, const QString &styleFolder)
{
    if (clear)
        Clear();
    HourglassScope busy;
    loading = true;
    setUpdatesEnabled(false);
    // The destructor restores painting and the loading flag even if rendering throws; otherwise
    // the view would stay frozen and SetHTML would go on ignoring pages.
    struct Done {
        THelpDisplay *view;
        ~Done()
        {
            view->setUpdatesEnabled(true);
            view->loading = false;
        }
    } done{this};

    THtmlRenderSettings settings;
    settings.font = font();
    settings.pixelsPerInch = logicalDpiX();
    settings.leftMargin = FLeftMargin;
    settings.rightMargin = FRightMargin;
    settings.clientWidth = viewport()->width();
    settings.clientHeight = viewport()->height();
    settings.devicePixelRatio = viewport()->devicePixelRatioF();
    // Kept for existingFile, which looks here for relative link targets after the page is shown.
    m_pageFolder = styleFolder;
    THtmlRenderer renderer(document(), FURLs, settings);
    const int end = renderer.InputHTML(html, textCursor().position(), styleFolder);
    QTextCursor c(document());
    c.setPosition(std::min(end, document()->characterCount() - 1));
    setTextCursor(c);
    UpdateContents();
}

void THelpDisplay::SetHTML(const QString &html)
{
    // The text is stored even while a page is loading, but in that case it is not rendered.
    m_html = html;
    if (loading)
        return;
    InputHTML(html, true);
    if (!FRefreshing)
        ScrollToTop();
}

bool THelpDisplay::LoadHTMLFromFile(const QString &fileName, bool clear)
{
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        if (m_prompter)
            m_prompter->ShowPlainMessage(QStringLiteral("File not found.\r\n\r\n") + fileName);
        return false;
    }
    bool ok = false;
    // The file is read before anything is cleared, so a failed read leaves the current page in
    // place.
    const QString page = readPage(fileName, ok);
    if (!ok)
        return false;
    if (!FRefreshing)
        ScrollToTop();
    InputHTML(page, clear, info.absolutePath());
    // Setting the text cursor at the end of the rendering can scroll the view down to it, so the
    // top is restored afterwards. A refresh skips this, leaving the scroll position to the caller.
    if (!FRefreshing)
        ScrollToTop();
    return true;
}

void THelpDisplay::UpdateContents()
{
    FContents = BuildContents(FURLs);
}

void THelpDisplay::AddMainHeading(const QString &text, const QColor &colour, const QColor &background)
{
    THelpCaret caret(document(), textCursor().position(), font(), logicalDpiX());
    caret.setAlignment(Qt::AlignHCenter);
    if (colour.isValid())
        caret.colour = colour;
    if (background.isValid())
        caret.background = background;
    caret.style |= fsBold;
    caret.setSize(qint64(caret.size()) + 7);
    caret.insertText(text);
    // Back to the normal size before the breaks, because the next caret reads its size from the
    // new paragraph: 12 points give a heading of 19 and following text of 12 again.
    caret.setSize(qint64(caret.size()) - 7);
    caret.newLine();
    caret.newLine();
    // Affects only the paragraph the caret is now in; the heading and the blank line below it stay
    // centred.
    caret.setAlignment(Qt::AlignLeft);
    setTextCursor(caret.cursor());
}

void THelpDisplay::AddSubHeading(const QString &text, const QColor &colour, const QColor &background)
{
    THelpCaret caret(document(), textCursor().position(), font(), logicalDpiX());
    caret.setAlignment(Qt::AlignHCenter);
    caret.setSize(qint64(caret.size()) + 2);
    // Replaces whatever style was found at the cursor, whereas the main heading adds bold to it.
    caret.style = fsBold | (ItalicHeading ? fsItalic : 0);
    if (colour.isValid())
        caret.colour = colour;
    if (background.isValid())
        caret.background = background;
    caret.insertText(text);
    caret.setSize(qint64(caret.size()) - 2);
    caret.newLine();
    caret.newLine();
    caret.setAlignment(Qt::AlignLeft);
    setTextCursor(caret.cursor());
}

void THelpDisplay::AddText(const QString &text, const QColor &colour, const QColor &background)
{
    THelpCaret caret(document(), textCursor().position(), font(), logicalDpiX());
    caret.style = 0;
    // Assigned even when invalid, so that the text does not inherit the colours at the cursor; the
    // font name and size found there are kept.
    caret.colour = colour;
    caret.background = background;
    caret.insertText(text);
    setTextCursor(caret.cursor());
}

void THelpDisplay::AddLine(const QString &text, const QColor &colour, const QColor &background)
{
    // Lines go to the end of the document wherever the text cursor stands, unlike AddText and the
    // headings.
    const int end = document()->characterCount() - 1;
    THelpCaret caret(document(), end, font(), logicalDpiX());
    caret.style = 0;
    caret.colour = colour;
    caret.background = background;
    // The first line of an empty document uses the paragraph that already exists, which avoids a
    // blank line above it.
    if (!document()->isEmpty())
        caret.newLine();
    caret.insertText(text);
    setTextCursor(caret.cursor());
}

void THelpDisplay::AddBlankLine()
{
    AddLine(QString());
}

void THelpDisplay::AddContentsMarker(const QString &label)
{
    // A quote would end the name attribute early, so such a label is ignored.
    if (label.contains(QLatin1Char('"')))
        return;
    InputHTML(QStringLiteral("<a name=\"Contents:") + label + QStringLiteral("\">"), false);
}

int THelpDisplay::LineCount() const
{
    int lines = 0;
    // A paragraph that is not laid out yet counts as one line. LineOfPosition and LineStart count
    // the same way, and the three must stay in step for line numbers to be interchangeable.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    return lines;
}

int THelpDisplay::LineOfPosition(int position) const
{
    // Whole paragraphs before the target are added up, then the line within it. After a one-line
    // paragraph, a position in the third line of the next gives 1 + 2 = 3. An invalid target lets
    // the loop run to the end and gives the total count.
    const QTextBlock target = document()->findBlock(position);
    int line = 0;
    for (QTextBlock b = document()->begin(); b.isValid() && b != target; b = b.next())
        line += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    if (target.isValid() && target.layout() && target.layout()->lineCount() > 0) {
        const int inBlock = target.layout()->lineForTextPosition(position - target.position()).lineNumber();
        line += std::max(0, inBlock);
    }
    return line;
}

int THelpDisplay::LineStart(int line) const
{
    int first = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const int count = std::max(1, b.layout() ? b.layout()->lineCount() : 1);
        if (line < first + count) {
            if (!b.layout() || b.layout()->lineCount() == 0)
                return b.position();
            return b.position() + b.layout()->lineAt(line - first).textStart();
        }
        first += count;
    }
    return std::max(0, document()->characterCount() - 1);
}

int THelpDisplay::GetScrollLine() const
{
    if (!isVisible())
        return 0;
    // The first line of which more than a pixel shows at the top edge.
    const qreal top = verticalScrollBar()->value() + 1;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    int line = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QRectF box = layout->blockBoundingRect(b);
        const QTextLayout *tl = b.layout();
        const int count = tl ? tl->lineCount() : 0;
        // Paragraphs wholly above the edge are skipped as a block, with the same minimum of one
        // line as in LineCount.
        if (box.bottom() <= top || count == 0) {
            line += std::max(1, count);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            // With the scroll bar at 40, a line ending at 41 is passed over and one ending at 42
            // is the answer.
            if (box.top() + tl->lineAt(i).rect().bottom() > top)
                return line + i;
        }
        line += count;
    }
    return std::max(0, line - 1);
}

void THelpDisplay::ScrollLineToPercent(int line, int percent, bool moveCaret)
{
    document()->documentLayout()->documentSize(); // lays out what is still pending
    ScrollToTop();
    // LineStart counts laid-out lines, so it has to come after the layout has been completed.
    const int position = LineStart(line);
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return;
    qreal top = document()->documentLayout()->blockBoundingRect(block).top();
    if (block.layout() && block.layout()->lineCount() > 0)
        top += block.layout()->lineForTextPosition(position - block.position()).y();
    // Rounded up, so that the line itself, not the end of the one above it, is the first one shown.
    const int offset = int(std::ceil(top)) - viewport()->height() * percent / 100;
    // A line at 500.3 in a view 400 high, wanted at 25 percent, gives 501 - 100 = 401. Lines too
    // near the top give a negative offset and leave the view at 0.
    verticalScrollBar()->setValue(std::max(0, offset));
    if (moveCaret) {
        QTextCursor c(document());
        c.setPosition(position);
        setTextCursor(c);
    }
}

void THelpDisplay::ScrollToLine(int line)
{
    if (isVisible())
        ScrollLineToPercent(line, 0, true);
}

void THelpDisplay::ScrollToTop()
{
    verticalScrollBar()->setValue(0);
}

void THelpDisplay::ScrollToBottom()
{
    // Asks for the last line at the top edge; the scroll bar stops at its maximum, which shows the
    // end of the page.
    ScrollLineToPercent(std::max(0, LineCount() - 1), 0, true);
}

void THelpDisplay::goToPosition(int position)
{
    position = std::clamp(position, 0, std::max(0, document()->characterCount() - 1));
    QTextCursor c(document());
    c.setPosition(position);
    setTextCursor(c);
    // The cursor is already at the exact position, so the scroll must not move it to the start of
    // the line.
    ScrollLineToPercent(LineOfPosition(position), 0, false);
}

void THelpDisplay::AddToHistory(int position)
{
    // Going to the newest place again adds nothing and leaves the current entry as it is.
    if (FHCt > 0 && FHistory[0] == position)
        return;
    // Shifts from the oldest end, so that no entry is overwritten before it is copied; when all
    // ten are in use, the oldest drops out.
    for (int i = kHistorySize - 1; i > 0; --i)
        FHistory[i] = FHistory[i - 1];
    FHistory[0] = position;
    FHCt = std::min(FHCt + 1, kHistorySize);
    // The new entry becomes the current one. Places newer than the one gone back to are kept, not
    // cut off.
    FPt = 1;
}

void THelpDisplay::HistoryGoBack()
{
    if (FHCt <= 0)
        return;
    // Entries count from 1 at the newest, so going back raises the number. At the oldest entry it
    // stays and the view returns to that place once more.
    if (FPt < FHCt)
        ++FPt;
    goToPosition(FHistory[FPt - 1]);
}

void THelpDisplay::HistoryGoForwards()
{
    if (FHCt <= 0)
        return;
    if (FPt > 1)
        --FPt;
    goToPosition(FHistory[FPt - 1]);
}

int THelpDisplay::CharacterAt(const QPoint &point) const
{
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QPointF at = QPointF(point) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The fuzzy hit gives the nearest position even for a point beside the text, so it serves only
    // to find the paragraph; the exact test follows line by line.
    const int near = layout->hitTest(at, Qt::FuzzyHit);
    if (near < 0)
        return -1;
    const QTextBlock block = document()->findBlock(near);
    if (!block.isValid() || !block.layout())
        return -1;
    const QPointF local = at - layout->blockBoundingRect(block).topLeft();
    const QTextLayout *tl = block.layout();
    for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        if (local.y() < line.y() || local.y() >= line.y() + line.height())
            continue;
        // Points left or right of the line's text are rejected, so a click in the empty space
        // beside a link does not count as a click on it.
        const int end = line.textStart() + line.textLength();
        if (line.textLength() == 0 || local.x() < line.cursorToX(line.textStart()) ||
            local.x() >= line.cursorToX(end))
            return -1;
        const int c = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        // The paragraph separator is the last character of the block and is excluded, as it has
        // nothing visible to click.
        if (c < line.textStart() || c >= end || c >= block.length() - 1)
            return -1;
        return block.position() + c;
    }
    return -1;
}

bool THelpDisplay::exactlyUnderlined(int position) const
{
    QTextCursor c(document());
    // A cursor reports the format of the character before it, so character 7 is examined from
    // position 8.
    c.setPosition(position + 1);
    const QTextCharFormat f = c.charFormat();
    return f.fontUnderline() && f.fontWeight() < QFont::Bold && !f.fontItalic() && !f.fontStrikeOut();
}

void THelpDisplay::setStatusText(const QString &text)
{
    if (FStatusBar) {
        if (text.isEmpty())
            FStatusBar->clearMessage();
        else
            FStatusBar->showMessage(text);
    }
    // The signal is raised only on a change, although mouse moves call this over and over.
    if (text != m_statusText) {
        m_statusText = text;
        Q_EMIT statusTextChanged(text);
    }
}

void THelpDisplay::MouseMove(const QPoint &point)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    QString status;
    const int c = CharacterAt(point);
    if (c >= 0) {
        if (exactlyUnderlined(c))
            shape = Qt::PointingHandCursor;
        for (const TUrlEntry &u : std::as_const(FURLs)) {
            // A range of start 100 and length 5 covers 100 to 104. Entries of length 0 have no
            // clickable text and are skipped.
            if (u.rec.Length >= 1 && u.rec.Start <= c && c < u.rec.Start + u.rec.Length) {
                shape = Qt::PointingHandCursor;
                status = u.text;
                break;
            }
        }
    }
    viewport()->setCursor(shape);
    setStatusText(status);
}

QString THelpDisplay::existingFile(const QString &name) const
{
    // The name is tried as given first, a relative one against the current directory, and then in
    // the page's folder. The result is an absolute path, or empty if neither is a file.
    const QFileInfo direct(name);
    if (direct.isFile())
        return direct.absoluteFilePath();
    if (!m_pageFolder.isEmpty() && direct.isRelative()) {
        const QFileInfo inFolder(QDir(m_pageFolder), name);
        if (inFolder.isFile())
            return inFolder.absoluteFilePath();
    }
    return {};
}

void THelpDisplay::MouseDown(const QPoint &point)
{
    const int clicked = CharacterAt(point);
    if (clicked < 0)
        return;
    int start = clicked;
    if (exactlyUnderlined(clicked)) {
        const QTextBlock block = document()->findBlock(clicked);
        const QTextLine line = block.layout()->lineForTextPosition(clicked - block.position());
        const int lineStart = block.position() + (line.isValid() ? line.textStart() : 0);
        // Walks back to the start of the underlined run, at most to the start of the laid-out
        // line. With 100 to 104 underlined, a click on 103 tests 102, 101 and 100, finds 99 plain
        // and stops at 100.
        while (start > lineStart) {
            QTextCursor c(document());
            c.setPosition(start);
            if (!c.charFormat().fontUnderline())
                break;
            --start;
        }
    }
    const TUrlEntry *hit = nullptr;
    for (const TUrlEntry &u : std::as_const(FURLs)) {
        // The entry must begin exactly at the start found. Without underlining that is the clicked
        // character itself, which fits a picture, as it takes up one character.
        if (u.rec.Start == start && u.rec.Length != 0 && u.rec.Start <= clicked &&
            clicked < u.rec.Start + u.rec.Length) {
            hit = &u;
            break;
        }
    }
    if (!hit)
        return;
    // A copy, because the pointer into FURLs would dangle if the list changed while a message or a
    // platform call is running.
    const TUrlEntry entry = *hit;
    if (entry.text.startsWith(QLatin1Char('#'))) {
        const QString name = entry.text.mid(1);
        for (const TUrlEntry &u : std::as_const(FURLs)) {
            // Anchors sit in the same list under their plain name, so "#Intro" matches an entry
            // "intro"; the first match wins.
            if (u.text.compare(name, Qt::CaseInsensitive) == 0) {
                // Read before the jump moves the cursor. Both places are then recorded, so a jump
                // from 120 to 500 leaves 500, 120 in the history and one step back returns to 120.
                const int before = textCursor().position();
                goToPosition(u.rec.Start);
                AddToHistory(before);
                AddToHistory(u.rec.Start);
                return;
            }
        }
        setStatusText(QStringLiteral("Link target not found: ") + entry.text);
        return;
    }
    switch (entry.rec.Kind) {
    case TLinkRec::Picture: {
        const QString file = existingFile(entry.text);
        if (file.isEmpty())
            m_prompter->ShowPlainMessage(QStringLiteral("File (image) not found:\r\n\r\n") + entry.text);
        else
            m_platform->ShellOpen(file);
        break;
    }
    case TLinkRec::FileLink: {
        const QString path = fileLinkPath(entry.text);
        const QString file = existingFile(path);
        if (file.isEmpty())
            m_prompter->ShowPlainMessage(QStringLiteral("File not found:\r\n\r\n") + path);
        else
            m_platform->ShellOpen(file);
        break;
    }
    case TLinkRec::Web:
        m_platform->ShellOpen(entry.text);
        break;
    default:
        break;
    }
}

void THelpDisplay::mouseMoveEvent(QMouseEvent *event)
{
    // The base class may set its own pointer shape over a link, so MouseMove runs after it and has
    // the last word.
    QTextBrowser::mouseMoveEvent(event);
    MouseMove(event->position().toPoint());
}

void THelpDisplay::mousePressEvent(QMouseEvent *event)
{
    // The focus policy may have changed with this very event; a click on a view that shows its
    // caret puts the keyboard there.
    if (!HideTheCaret && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    // The base class first puts the text cursor at the click, so the place MouseDown records in
    // the history is where the link was clicked.
    QTextBrowser::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        MouseDown(event->position().toPoint());
}

bool THelpDisplay::HTMLFileToStringLiteralsOnClipboard(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile()) {
        m_prompter->ShowPlainMessage(QStringLiteral("File not found.\r\n\r\n") + fileName);
        return false;
    }
    bool ok = false;
    const QString text = readPage(fileName, ok);
    if (!ok)
        return false;
    try {
        m_platform->CopyTextToClipboard(ConvertLongHTMLStringToStringLiterals(text));
    } catch (const NembrelError &) {
        return false;
    }
    // An empty file still counts as success but shows no message.
    if (!text.isEmpty())
        m_prompter->ShowPlainMessage(
            QStringLiteral("HTML in string literals has been placed on the clipboard"));
    return true;
}
