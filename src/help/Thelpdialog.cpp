/*
 * Shows a help page beside its table of contents and drives it by buttons, keys and wheel. Setting
 * a file name loads an empty page and rebuilds the list from the page's contents entries. List
 * rows and entries share one index, by which a click, Enter or a topic name finds the position for
 * JumpToPosition. An event filter on the child widgets passes key presses to handleKey and wheel
 * turns to handleWheel before the widgets see them. The page's copy flag governs both the copy
 * button and the copy keys. Closing goes through done, which can empty the page.
 */
#include "help/Thelpdialog.h"

#include "base/NembrelError.h"
#include "base/Platform.h"
#include "base/Prompter.h"
#include "base/StatusBarText.h"
#include "help/THelpDisplay.h"
#include "help/THelpFindDialog.h"
#include "help/TbwAboutDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace
{
const QColor kDarkBackground(34, 34, 34);
constexpr int kContentsWidth = 170;
constexpr int kPageGap = 15; // between the list and the page
// Wider than the 170 pixels of the list, so that rows overflow it and the horizontal scroll bar
// has something to scroll.
constexpr int kContentsScrollRange = 280;
constexpr int kEndPercent = 90;

template <typename T> T *named(T *widget, const char *name, const QString &hint = QString())
{
    widget->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        widget->setToolTip(hint);
    return widget;
}

QToolButton *flatButton(QWidget *parent, const char *name, const QString &caption, const QString &hint,
                        const QString &accessible)
{
    auto *b = named(new QToolButton(parent), name, hint);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setAccessibleName(accessible);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(caption) + 24);
    return b;
}

// The size has to be in pixels for the list: UpdateContentsList works out its row height from
// pixelSize, which Qt returns as -1 for a font sized in points.
QFont pixelFont(const QString &family, int pixels)
{
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}
} // namespace

Thelpdialog::Thelpdialog(Prompter *prompter, Platform *platform, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_platform(platform)
{
    setObjectName(QStringLiteral("helpdialog"));
    setWindowTitle(QStringLiteral("Help Dialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setFont(pixelFont(QStringLiteral("Segoe UI"), 15));
    setMinimumSize(500, 400);
    resize(kClientWidth, kClientHeight);

    contentslabel = named(new QLabel(QStringLiteral("Contents:"), this), "contentslabel");
    contentslb = named(new QListWidget(this), "contentslb");
    contentslb->setAccessibleName(QStringLiteral("Contents"));
    contentslb->setFont(pixelFont(QStringLiteral("Tahoma"), 13));
    contentslb->setFixedWidth(kContentsWidth);
    contentslb->setUniformItemSizes(true);
    contentslb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contentslb->setTextElideMode(Qt::ElideRight);
    contentslabel->setBuddy(contentslb);

    HelpDisplay = new THelpDisplay(prompter, platform, this);
    HelpDisplay->setObjectName(QStringLiteral("HelpDisplay"));
    HelpDisplay->setAccessibleName(QStringLiteral("Help page"));
    HelpDisplay->setFont(pixelFont(QStringLiteral("Calibri"), 20));
    HelpDisplay->ItalicHeading = true;
    HelpDisplay->setLeftMargin(0.3);
    HelpDisplay->setRightMargin(0.9);
    HelpDisplay->HideTheCaret = false;
    HelpDisplay->AllowCopy = true;
    HelpDisplay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HelpDisplay->setContextMenuPolicy(Qt::NoContextMenu);

    backbtn = flatButton(this, "backbtn", QStringLiteral("<"), QStringLiteral("Go back"),
                         QStringLiteral("Go back"));
    Forwardsbtn = flatButton(this, "Forwardsbtn", QStringLiteral(">"), QStringLiteral("Go forwards"),
                             QStringLiteral("Go forwards"));
    copybtn = flatButton(this, "copybtn", QStringLiteral("Co&py"),
                         QStringLiteral("Copy displayed text to clipboard"), QStringLiteral("Copy"));
    findbtn = flatButton(this, "findbtn", QStringLiteral("&Search"), QStringLiteral("Search the document"),
                         QStringLiteral("Search"));
    aboutbtn = named(new QPushButton(QStringLiteral("?"), this), "aboutbtn",
                     QStringLiteral("About this help viewer"));
    aboutbtn->setAccessibleName(QStringLiteral("About this help viewer"));
    // A push button in a QDialog is autoDefault at first, so Enter pressed elsewhere in the window
    // could trigger it. The same goes for closebtn below.
    aboutbtn->setAutoDefault(false);
    aboutbtn->setFixedWidth(aboutbtn->fontMetrics().horizontalAdvance(QStringLiteral("?")) + 28);
    aboutbtn->setVisible(false);
    closebtn = named(new QPushButton(QStringLiteral("&Close"), this), "closebtn");
    closebtn->setAutoDefault(false);
    sb = named(new QStatusBar(this), "sb");
    ExposeStatusText(sb, QStringLiteral("Link target"));
    sb->setSizeGripEnabled(true);

    HelpDisplay->setStatusBar(sb);
    // Has to exist before the applyColours call at the end of the constructor, which sets its
    // palette.
    HelpFindDialog = new THelpFindDialog(this);
    bwAboutDialog = new TbwAboutDialog(platform, this);
    bwAboutDialog->Title = QStringLiteral("About this help viewer");
    bwAboutDialog->ProgramName = QStringLiteral("Help Viewer");
    bwAboutDialog->VersionString = QStringLiteral("1.2");

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(backbtn);
    buttons->addSpacing(3);
    buttons->addWidget(Forwardsbtn);
    buttons->addSpacing(50);
    buttons->addWidget(copybtn);
    buttons->addSpacing(14);
    buttons->addWidget(findbtn);
    buttons->addSpacing(14);
    buttons->addWidget(aboutbtn);
    buttons->addStretch(1);
    buttons->addWidget(closebtn);

    auto *grid = m_grid = new QGridLayout;
    grid->setContentsMargins(8, 8, 8, 6);
    grid->setHorizontalSpacing(kPageGap);
    grid->setVerticalSpacing(6);
    grid->addWidget(contentslabel, 0, 0);
    grid->addWidget(contentslb, 1, 0);
    // The page spans the label's row and the list's row, so it stands as tall as both together.
    grid->addWidget(HelpDisplay, 0, 1, 2, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(grid, 1);
    column->addWidget(sb);

    connect(backbtn, &QToolButton::clicked, this, &Thelpdialog::backbtnClick);
    connect(Forwardsbtn, &QToolButton::clicked, this, &Thelpdialog::ForwardsbtnClick);
    connect(copybtn, &QToolButton::clicked, this, &Thelpdialog::copybtnClick);
    connect(findbtn, &QToolButton::clicked, this, &Thelpdialog::findbtnClick);
    connect(aboutbtn, &QPushButton::clicked, this, &Thelpdialog::aboutbtnClick);
    // QWidget::close reaches done by way of QDialog's close handling, so the button, Escape and
    // the title bar all run the same cleanup.
    connect(closebtn, &QPushButton::clicked, this, &QWidget::close);
    connect(contentslb, &QListWidget::itemClicked, this, &Thelpdialog::contentslbClick);
    connect(HelpFindDialog, &THelpFindDialog::findNext, this, &Thelpdialog::HelpFindDialogFind);

    // The window sees every key first, wherever the focus is.
    for (QWidget *w : findChildren<QWidget *>()) {
        // The search and about dialogs are children too, but they are windows of their own. This
        // test leaves them and their widgets out, so Escape or the arrows typed there do not act
        // on the help page.
        if (w->window() == this)
            w->installEventFilter(this);
    }
    contentslb->viewport()->installEventFilter(this);
    HelpDisplay->viewport()->installEventFilter(this);
    // Needs m_grid, the label and the list, so it comes after the layout is built. With no
    // contents entries it hides the list and closes the gap beside the page.
    UpdateContentsList();
    applyColours();
}

Thelpdialog::~Thelpdialog()
{
    // Sent from the destructor's body, while the child widgets still exist; QWidget deletes them
    // only afterwards.
    Q_EMIT dialogDestroyed();
}

void Thelpdialog::setHTMLFileName(const QString &fileName)
{
    m_fileName = fileName;
    // A page that already has HTML or visible text is left alone, though the new name is still
    // stored. To load another file into this window the page must first be emptied, as done does
    // when ClearOnCloseDialog is set.
    if (HelpDisplay->HTML().isEmpty() && HelpDisplay->toPlainText().trimmed().isEmpty() &&
        !fileName.isEmpty())
        HelpDisplay->LoadHTMLFromFile(fileName, true);
    UpdateContentsList();
}

void Thelpdialog::UpdateContentsList()
{
    contentslb->clear();
    // With the 13 pixel font set in the constructor each row is 23 pixels high.
    const int rowHeight = contentslb->font().pixelSize() + 10;
    // One row is added for each entry, in the same order and with none skipped. contentslbClick
    // and JumpToTopic use the row number as an index into FContents, so sorting or filtering here
    // would send them to the wrong place.
    for (const TContentsEntry &e : std::as_const(HelpDisplay->FContents)) {
        auto *item = new QListWidgetItem(e.label, contentslb);
        // A width of 0 keeps the rows from asking for more room than the list has, and long labels
        // end in an ellipsis. With the scroll bar allowed the rows claim 280 pixels, which makes
        // it appear.
        item->setSizeHint(QSize(
            contentslb->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : kContentsScrollRange,
            rowHeight));
        item->setToolTip(e.label);
    }
    const bool any = contentslb->count() > 0;
    contentslb->setVisible(any);
    contentslabel->setVisible(any);
    // Without the list the page keeps equal margins on both sides.
    if (m_grid)
        m_grid->setHorizontalSpacing(any ? kPageGap : 0);
}

void Thelpdialog::JumpToPosition(int position)
{
    THelpDisplay *page = HelpDisplay;
    // characterCount includes the closing paragraph mark, so the last valid caret position is one
    // less. A text of 100 characters counts 101 and allows 0 to 100; an empty page allows only 0.
    position = std::clamp(position, 0, std::max(0, page->document()->characterCount() - 1));
    QTextCursor c(page->document());
    c.setPosition(position);
    page->setTextCursor(c);
    page->AddToHistory(position);
    // Comes after setTextCursor, which may itself scroll just far enough to show the caret. In the
    // other order the line could end up away from the top.
    page->ScrollLineToPercent(page->LineOfPosition(position), 0, false);
}

bool Thelpdialog::JumpToTopic(const QString &topic)
{
    const QString wanted = topic.trimmed().toUpper();
    const QList<TContentsEntry> &contents = HelpDisplay->FContents;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        // The first matching entry wins when several have the same label. Only surrounding blanks
        // and case are ignored: " install " finds "Install", but "Install it" does not.
        if (contents.at(i).label.trimmed().toUpper() != wanted)
            continue;
        // Selecting a row from code does not emit itemClicked, so the page does not move by itself
        // and JumpToPosition has to be called as well.
        if (i < contentslb->count())
            contentslb->setCurrentRow(int(i));
        JumpToPosition(contents.at(i).start);
        return true;
    }
    m_prompter->ShowPlainMessage(QStringLiteral("Topic not found"));
    return false;
}

void Thelpdialog::contentslbClick()
{
    const int row = contentslb->currentRow();
    // The current row is -1 when nothing is selected. Both a mouse click and Enter in handleKey
    // come here, so the row is read from the list instead of being passed in.
    if (row >= 0 && row < HelpDisplay->FContents.size())
        JumpToPosition(HelpDisplay->FContents.at(row).start);
}

void Thelpdialog::setShowAboutButton(bool show)
{
    // Remembered because showEvent sets the button's visibility again from this value each time
    // the window is shown.
    m_showAbout = show;
    aboutbtn->setVisible(show);
}

void Thelpdialog::setSizeGrip(TSizeGrip grip)
{
    m_sizeGrip = grip;
    // At most one grip is on: the status bar's, which comes and goes with the whole bar, or
    // QDialog's own in the corner. With sgNone both are off.
    sb->setVisible(grip == TSizeGrip::sgStatusBar);
    setSizeGripEnabled(grip == TSizeGrip::sgCustom);
}

void Thelpdialog::setDarkMode(bool dark)
{
    m_dark = dark;
    applyColours();
}

void Thelpdialog::setBackgroundColour(const QColor &colour)
{
    m_colour = colour;
    applyColours();
}

void Thelpdialog::setContentsHorzScrollbar(bool on)
{
    contentslb->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    contentslb->setTextElideMode(on ? Qt::ElideNone : Qt::ElideRight);
    UpdateContentsList();
}

void Thelpdialog::setAllowCopy(bool allow)
{
    // This flag, not the button, is what decides. copybtnClick and handleKey both read it, so
    // hiding the button alone would still leave Ctrl+C working.
    HelpDisplay->AllowCopy = allow;
    copybtn->setVisible(allow);
}

void Thelpdialog::applyColours()
{
    // Each call starts afresh from the application's palette, so turning dark mode off, or setting
    // an invalid background colour, brings the normal colours back without undoing anything step
    // by step.
    const QPalette base = QApplication::palette();
    QPalette window = base;
    QPalette page = base;
    QPalette list = base;
    if (m_dark) {
        window.setColor(QPalette::Window, kDarkBackground);
        window.setColor(QPalette::WindowText, QColor(Qt::gray));
        window.setColor(QPalette::ButtonText, QColor(Qt::gray));
        // Half as bright again as the background, 51 instead of 34 in each channel, so that
        // buttons stand out from the window.
        window.setColor(QPalette::Button, kDarkBackground.lighter(150));
        page.setColor(QPalette::Base, kDarkBackground);
        page.setColor(QPalette::Text, QColor(Qt::gray));
        list.setColor(QPalette::Base, kDarkBackground);
        list.setColor(QPalette::Text, QColor(Qt::white));
    } else if (m_colour.isValid()) {
        // Dark mode takes precedence, but m_colour is kept and shows again once dark mode is
        // switched off. It tints only the window's surround, not the page or the list.
        window.setColor(QPalette::Window, m_colour);
    }
    setPalette(window);
    HelpDisplay->setPalette(page);
    contentslb->setPalette(list);
    HelpFindDialog->setPalette(base);
}

void Thelpdialog::backbtnClick()
{
    HelpDisplay->HistoryGoBack();
}

void Thelpdialog::ForwardsbtnClick()
{
    HelpDisplay->HistoryGoForwards();
}

QString Thelpdialog::lineText(int line) const
{
    // A line here is a line as laid out on screen, so a wrapped paragraph has several. LineStart
    // gives a position in the whole document, while the layout below counts from the start of its
    // block.
    const int start = HelpDisplay->LineStart(line);
    const QTextBlock block = HelpDisplay->document()->findBlock(start);
    if (!block.isValid())
        return {};
    // The whole paragraph without its closing mark, used if there is no layout. Otherwise the end
    // of the laid-out line replaces it: for a block at 100 with 60 characters wrapped after 40,
    // line start 100 gives end 140 instead of 160.
    int end = block.position() + block.length() - 1;
    if (const QTextLayout *layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine l = layout->lineForTextPosition(start - block.position());
        if (l.isValid())
            end = block.position() + l.textStart() + l.textLength();
    }
    QTextCursor c(HelpDisplay->document());
    c.setPosition(start);
    // Never lets the end lie before the start, which would select backwards into the text above.
    c.setPosition(std::max(start, end), QTextCursor::KeepAnchor);
    QString text = c.selectedText();
    // selectedText returns Unicode separators in place of newlines. They are dropped because
    // VisibleText adds its own line break after each line.
    text.replace(QChar::ParagraphSeparator, QString());
    text.replace(QChar::LineSeparator, QString());
    return text;
}

int Thelpdialog::lastVisibleLine() const
{
    // The hit test uses the middle of the lowest pixel row, so a line that is only partly showing
    // at the bottom counts as visible.
    const QPoint bottom(HelpDisplay->viewport()->width() / 2, HelpDisplay->viewport()->height() - 1);
    const int position = HelpDisplay->cursorForPosition(bottom).position();
    return HelpDisplay->LineOfPosition(position);
}

QString Thelpdialog::VisibleText() const
{
    const int first = HelpDisplay->GetScrollLine();
    // Limited to the last existing line. If that comes before the first, the loop does not run and
    // the result is empty.
    const int last = std::min(lastVisibleLine(), HelpDisplay->LineCount() - 1);
    QString text;
    for (int line = first; line <= last; ++line)
        text += lineText(line) + QStringLiteral("\r\n");
    return text;
}

void Thelpdialog::copybtnClick()
{
    // The button is hidden when setAllowCopy forbids copying, but this method is public and
    // AllowCopy can also be set directly on the page, so the flag is tested here too.
    if (!HelpDisplay->AllowCopy)
        return;
    // The button copies the lines on view whatever is selected; Ctrl+C in handleKey copies the
    // selection. A view with nothing but blanks leaves the clipboard as it was.
    const QString text = VisibleText();
    if (text.trimmed().isEmpty())
        return;
    try {
        m_platform->CopyTextToClipboard(text);
    } catch (const NembrelError &e) {
        m_prompter->ShowPlainMessage(e.message());
    }
}

void Thelpdialog::findbtnClick()
{
    // The caret to go back to if the user declines to start again from the top. Resetting m_hits
    // begins a new series, in which the first miss is reported instead of offering another round.
    m_searchStart = HelpDisplay->textCursor().position();
    m_hits = 0;
    // A dialog that is already open stays where the user has put it.
    if (!HelpFindDialog->isVisible()) {
        // At the top right of the page, where it hides the least of the text at the caret.
        HelpFindDialog->adjustSize();
        // adjustSize has to come first, since the dialog's width enters the position. With the
        // page's right edge at x 900 and a dialog 300 wide, its left edge goes to 576.
        const QPoint corner = HelpDisplay->mapToGlobal(QPoint(HelpDisplay->width(), 0));
        HelpFindDialog->move(corner.x() - HelpFindDialog->width() - 24, corner.y() + 8);
    }
    HelpFindDialog->show();
    HelpFindDialog->raise();
    HelpFindDialog->activateWindow();
    HelpFindDialog->findtexted->setFocus();
    HelpFindDialog->findtexted->selectAll();
}

void Thelpdialog::HelpFindDialogFind()
{
    const QString text = HelpFindDialog->FindText();
    if (text.isEmpty())
        return;
    QTextDocument::FindFlags flags;
    if (HelpFindDialog->MatchCase())
        flags |= QTextDocument::FindCaseSensitively;
    if (HelpFindDialog->WholeWord())
        flags |= QTextDocument::FindWholeWords;
    QTextDocument *doc = HelpDisplay->document();
    const QTextCursor current = HelpDisplay->textCursor();
    QTextCursor from(doc);
    // The last hit is left selected, so the next search goes on behind it. Without a selection the
    // search begins at the top of the page, not at the caret.
    from.setPosition(current.hasSelection() ? current.selectionEnd() : 0);
    QTextCursor hit = doc->find(text, from, flags);
    // With matches at 10 and 50, the first two calls select them and raise m_hits to 2. The third
    // finds nothing further and asks, and a yes selects the one at 10 again. If nothing was found
    // in the series, m_hits is 0 and the question is skipped.
    if (hit.isNull() && m_hits > 0) {
        if (!m_prompter->AskYesNo(QStringLiteral("Item not found. Start again at the beginning?"))) {
            HelpFindDialog->close();
            QTextCursor back(doc);
            // Held within the document in case the page has become shorter since the search began.
            // The fresh cursor also drops the selection of the last hit.
            back.setPosition(std::min(m_searchStart, doc->characterCount() - 1));
            HelpDisplay->setTextCursor(back);
            return;
        }
        hit = doc->find(text, QTextCursor(doc), flags);
    }
    if (hit.isNull()) {
        if (m_hits == 0)
            m_prompter->ShowInfoMessage(QStringLiteral("Could not find \"") + text + QLatin1Char('"'));
        return;
    }
    // Counts on after a restart from the top, so the next time the end is reached the question
    // comes again.
    ++m_hits;
    HelpDisplay->setTextCursor(hit);
    HelpDisplay->ensureCursorVisible();
}

void Thelpdialog::aboutbtnClick()
{
    bwAboutDialog->execute();
}

void Thelpdialog::refuseCopy(bool tell)
{
    if (tell)
        m_prompter->ShowPlainMessage(QStringLiteral("Sorry, copying text not enabled."));
    try {
        // Puts an empty text on the clipboard, so a refused copy key does not leave earlier
        // contents there.
        m_platform->CopyTextToClipboard(QString());
    } catch (const NembrelError &) {
        // Nothing to empty without a clipboard.
    }
    QTextCursor c = HelpDisplay->textCursor();
    // The caret stays where it is; only the highlight goes.
    c.clearSelection();
    HelpDisplay->setTextCursor(c);
}

bool Thelpdialog::handleKey(QObject *watched, QKeyEvent *event)
{
    const int key = event->key();
    // Other modifier bits are masked out, above all the one that marks the numeric keypad;
    // otherwise arrows and paging keys from there would not match. The comparison with Ctrl is
    // exact, so Ctrl+Shift+F does not open the search.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrl = mods == Qt::ControlModifier;
    THelpDisplay *page = HelpDisplay;

    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        close();
        return true;
    }
    if (ctrl && key == Qt::Key_F) {
        findbtnClick();
        return true;
    }
    // Tested before the list is considered, so these keys act on the page even when the focus is
    // in the list. Without leave to copy, Ctrl+A is refused as well, and Ctrl+X is refused without
    // a message.
    if (ctrl && (key == Qt::Key_A || key == Qt::Key_C || key == Qt::Key_X || key == Qt::Key_Insert)) {
        if (!page->AllowCopy) {
            refuseCopy(key != Qt::Key_X);
            return true;
        }
        if (key == Qt::Key_A) {
            page->selectAll();
        } else if (page->textCursor().hasSelection()) {
            // Ctrl+X copies just as Ctrl+C does and removes nothing from the page. Without a
            // selection nothing is copied, yet the key still counts as handled.
            QString text = page->textCursor().selectedText();
            text.replace(QChar::ParagraphSeparator, QStringLiteral("\n"));
            text.replace(QChar::LineSeparator, QStringLiteral("\n"));
            try {
                m_platform->CopyTextToClipboard(text);
            } catch (const NembrelError &e) {
                m_prompter->ShowPlainMessage(e.message());
            }
        }
        return true;
    }
    const bool inList = watched == contentslb || watched == contentslb->viewport();
    if (inList && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        contentslbClick();
        return true;
    }
    // Shift with an arrow would extend a selection, so the key is swallowed while copying is off.
    if (mods == Qt::ShiftModifier && (key == Qt::Key_Up || key == Qt::Key_Down) && !page->AllowCopy)
        return true;
    // The list and line edits keep their own arrow, paging, Home and End keys. Everything below
    // scrolls the page and must stay after this test.
    if (inList || qobject_cast<QLineEdit *>(watched))
        return false;
    QScrollBar *bar = page->verticalScrollBar();
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_PageUp:
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            return true;
        case Qt::Key_PageDown:
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return true;
        case Qt::Key_Up:
            page->ScrollLineToPercent(std::max(0, page->GetScrollLine() - 1), 0, false);
            return true;
        case Qt::Key_Down:
            page->ScrollLineToPercent(std::min(page->LineCount() - 1, page->GetScrollLine() + 1), 0, false);
            return true;
        default:
            return false;
        }
    }
    if (ctrl && key == Qt::Key_Home) {
        page->ScrollToTop();
        QTextCursor c(page->document());
        page->setTextCursor(c);
        // Repeated because setting the caret may scroll the view.
        page->ScrollToTop();
        return true;
    }
    if (ctrl && key == Qt::Key_End) {
        // Asks for the last line at 90 percent of the view, since 0 would put it at the top with
        // nothing below it.
        page->ScrollLineToPercent(std::max(0, page->LineCount() - 1), kEndPercent, false);
        return true;
    }
    return false;
}

bool Thelpdialog::handleWheel(QObject *watched, QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // A purely sideways turn is left to the widget itself.
    if (delta == 0)
        return false;
    if (watched == contentslb->viewport()) {
        // Moves the selection one row without jumping.
        contentslb->setFocus(Qt::MouseFocusReason);
        m_listWheelRest += delta;
        // Fine-grained wheels and touchpads send small steps, which are summed until they make one
        // full notch of 120. Smaller sums are kept but consumed, so the list does not scroll on
        // its own.
        if (std::abs(m_listWheelRest) < 120)
            return true;
        const int step = m_listWheelRest > 0 ? -1 : 1;
        // Whatever exceeds a notch is dropped, so even a single turn of 240 moves one row.
        m_listWheelRest = 0;
        const int row = std::clamp(contentslb->currentRow() + step, 0, contentslb->count() - 1);
        contentslb->setCurrentRow(row);
        return true;
    }
    // The page moves by the desktop's wheel line count, whole lines at a time.
    m_wheelRest += delta;
    // Division rounds towards zero and the rest carries over, unlike in the list. Three turns of
    // 50 give one notch and leave 30; downwards they give -1 and leave -30.
    const int notches = m_wheelRest / 120;
    if (notches == 0)
        return true;
    m_wheelRest -= notches * 120;
    const int lines = notches * QApplication::wheelScrollLines();
    HelpDisplay->ScrollLineToPercent(
        std::clamp(HelpDisplay->GetScrollLine() - lines, 0, std::max(0, HelpDisplay->LineCount() - 1)), 0,
        false);
    return true;
}

bool Thelpdialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the window handles itself are not taken by other windows' shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            // An accepted override makes Qt deliver the keystroke as an ordinary key press, which
            // comes back through this filter to handleKey. It is done for every combination with
            // Ctrl.
            event->accept();
            return false;
        }
    }
    // Only turns over the two viewports are taken; the scroll bars keep their normal wheel
    // behaviour.
    if (event->type() == QEvent::Wheel &&
        (watched == contentslb->viewport() || watched == HelpDisplay->viewport()))
        return handleWheel(watched, static_cast<QWheelEvent *>(event));
    return QDialog::eventFilter(watched, event);
}

void Thelpdialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QTextCursor start(HelpDisplay->document());
    // Puts the caret at the start whenever the window is shown, dropping any selection left from
    // before.
    HelpDisplay->setTextCursor(start);
    aboutbtn->setVisible(m_showAbout);
    sb->setVisible(m_sizeGrip == TSizeGrip::sgStatusBar);
    Q_EMIT shown();
}

void Thelpdialog::done(int result)
{
    // Sent before the page is cleared, so receivers can still read it. The test keeps it from
    // going out again when done runs on a hidden window.
    if (isVisible())
        Q_EMIT closing();
    HelpFindDialog->close();
    // An emptied page also lets the next setHTMLFileName load its file, since that loads only into
    // an empty one.
    if (ClearOnCloseDialog)
        HelpDisplay->Clear();
    QDialog::done(result);
}
