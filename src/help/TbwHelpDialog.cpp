/*
 * Creates the help window when it is needed and steers it through a guarded pointer that is null
 * while there is none. Content calls such as AddHTML build the window without showing it; Execute
 * applies the settings, shows it and jumps to the topic, or just brings a visible one forward.
 * Closing stores the position and size for the next window. HTML or text set beforehand waits here
 * until createWindow hands it over.
 */
#include "help/TbwHelpDialog.h"

#include "base/Prompter.h"
#include "base/WindowPlacement.h"
#include "base/WindowPosition.h"
#include "help/HelpStringLiterals.h"
#include "help/THelpDisplay.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QToolButton>

TbwHelpDialog::TbwHelpDialog(Prompter *prompter, Platform *platform, QWidget *owner)
    : QObject(owner), m_prompter(prompter), m_platform(platform), m_owner(owner)
{
    setObjectName(QStringLiteral("bwHelpDialog"));
    m_font = QFont(QStringLiteral("Calibri"), 12);
    // setFont does not change FontSize, and a positive FontSize overrides the font's own size when
    // Execute shows the window.
    FontSize = m_font.pointSize();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen a fixed area stands in, so that the centring has something to work with.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QRect centred = CentredOnScreen(QRect(0, 0, FormWidth, FormHeight), area);
    FormLeft = centred.left();
    FormTop = centred.top();
}

TbwHelpDialog::~TbwHelpDialog()
{
    // A modal window has no parent to free it, and an owned one would otherwise stay until its
    // owner goes. The pointer is already null if the owner went first.
    if (m_window)
        delete m_window.data();
    // Receivers are still connected at this point, as QObject's own destructor has not run yet.
    Q_EMIT OnDestroy();
}

void TbwHelpDialog::setFont(const QFont &font)
{
    m_font = font;
    if (m_window)
        m_window->HelpDisplay->setFont(font);
}

void TbwHelpDialog::SetDefaultWidthAndHeight()
{
    FormWidth = kDefaultWidth;
    FormHeight = kDefaultHeight;
}

bool TbwHelpDialog::Visible() const
{
    return m_window && m_window->isVisible();
}

bool TbwHelpDialog::IsEmpty() const
{
    return !m_window || m_window->HelpDisplay->toPlainText().trimmed().isEmpty();
}

int TbwHelpDialog::GetLeft() const
{
    return m_window ? m_window->x() : FormLeft;
}

int TbwHelpDialog::GetTop() const
{
    return m_window ? m_window->y() : FormTop;
}

int TbwHelpDialog::GetWidth() const
{
    return m_window ? m_window->width() : FormWidth;
}

int TbwHelpDialog::GetHeight() const
{
    return m_window ? m_window->height() : FormHeight;
}

int TbwHelpDialog::GetScrollLine() const
{
    return m_window ? m_window->HelpDisplay->GetScrollLine() : m_scrollLine;
}

void TbwHelpDialog::ScrollToLine(int line)
{
    // Kept even without a window; Execute scrolls there once it has shown one.
    m_scrollLine = line;
    if (m_window)
        m_window->HelpDisplay->ScrollToLine(line);
}

void TbwHelpDialog::createWindow()
{
    // A modal window belongs to nobody and goes when it closes; otherwise it stays above its owner.
    auto *w = new Thelpdialog(m_prompter, m_platform, ShowModal ? nullptr : m_owner);
    m_window = w;
    w->resize(FormWidth, FormHeight);
    // This is the case after a normal close, when dialogClosing has stored the last place.
    if (Position == TFormPosition::Designed)
        w->move(FormLeft, FormTop);
    else
        ApplyFormPosition(w, Position, FormLeft, FormTop);
    if (Maximized)
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    w->setContentsHorzScrollbar(ContentsHorzScrollbar);
    w->setSizeGrip(SizeGrip);
    w->setWindowTitle(Title);
    w->setBackgroundColour(Color);
    w->HelpDisplay->FRefreshing = Refreshing;
    w->HelpDisplay->setFont(m_font);
    w->ClearOnCloseDialog = true;
    // HTML goes before plain text. The one used is emptied, so it is handed over once and a later
    // window does not get it again.
    if (!m_html.isEmpty()) {
        w->HelpDisplay->SetHTML(m_html);
        m_html.clear();
    } else if (!m_text.isEmpty()) {
        w->HelpDisplay->setPlainText(m_text);
        m_text.clear();
    }
    w->UpdateContentsList();
    w->setAllowCopy(AllowCopy);
    // Connected last, so nothing the window sends while it is being set up is passed on.
    connect(w, &Thelpdialog::shown, this, &TbwHelpDialog::OnShow);
    connect(w, &Thelpdialog::closing, this, &TbwHelpDialog::dialogClosing);
    connect(w, &Thelpdialog::dialogDestroyed, this, &TbwHelpDialog::OnDialogDestroy);
}

Thelpdialog *TbwHelpDialog::ensureWindow()
{
    if (!m_window)
        createWindow();
    return m_window;
}

void TbwHelpDialog::dialogClosing()
{
    // A copy, because m_window is set to null below while the window is still needed.
    Thelpdialog *w = m_window;
    if (!w)
        return;
    // A maximized, minimized or full-screen window does not have its normal size, so the values
    // from before are kept.
    if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        FormLeft = w->x();
        FormTop = w->y();
        FormWidth = w->width();
        FormHeight = w->height();
        // Opens again where it was.
        Position = TFormPosition::Designed;
    }
    m_scrollLine = 0;
    Q_EMIT OnClose();
    // Comes after OnClose, so its handlers can still reach the window. From here on ensureWindow
    // builds a new one.
    m_window = nullptr;
    // Deleted later because this runs inside the window's own signal. A modal window is left to
    // Execute, which is still inside its exec.
    if (!ShowModal)
        w->deleteLater();
}

void TbwHelpDialog::applyPageSettings()
{
    // The window must exist; Execute makes sure of that before calling.
    THelpDisplay *page = m_window->HelpDisplay;
    page->ItalicHeading = ItalicHeading;
    page->setLeftMargin(LeftMargin);
    page->setRightMargin(RightMargin);
    page->AutoURLs = AutoURLs;
    QFont f = m_font;
    // Zero or less keeps the size that the font brings along.
    if (FontSize > 0)
        f.setPointSize(FontSize);
    page->setFont(f);
    m_window->setAllowCopy(AllowCopy);
}

bool TbwHelpDialog::Execute(const QString &topic)
{
    const QString wanted = topic.trimmed();
    Thelpdialog *w = ensureWindow();
    w->setSizeGrip(SizeGrip);
    if (!HTMLFileName.isEmpty())
        w->setHTMLFileName(HTMLFileName);
    w->setShowAboutButton(ShowAboutButton);

    // A window already on screen keeps its page settings and its place; it is only brought forward
    // and sent to the topic.
    if (w->isVisible()) {
        // Clears just the minimized bit, so a window that was maximized before comes back
        // maximized.
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        w->activateWindow();
        if (w->contentslb->isVisible())
            w->contentslb->setFocus();
        if (!ManualScale)
            JumpToTopic(wanted);
        return false;
    }

    w->setDarkMode(DarkMode);
    applyPageSettings();
    KeepOnScreen(w, false);
    if (ShowModal) {
        w->setModal(true);
        // Shown before exec, which blocks until the window closes: scrolling and jumping have to
        // be done by then. The jump comes second so that a topic takes precedence over the
        // remembered line.
        w->show();
        if (m_scrollLine != 0)
            w->HelpDisplay->ScrollToLine(m_scrollLine);
        JumpToTopic(wanted);
        // dialogClosing sets m_window to null during exec, so a separate guard is needed to free
        // the window. If it was deleted in the meantime the guard is null and the delete does
        // nothing.
        QPointer<Thelpdialog> guard = w;
        w->exec();
        delete guard.data();
        return true;
    }
    w->show();
    if (m_scrollLine != 0)
        w->HelpDisplay->ScrollToLine(m_scrollLine);
    JumpToTopic(wanted);
    w->raise();
    w->activateWindow();
    return true;
}

bool TbwHelpDialog::ShowHelpTopic(const QString &topic)
{
    const QString wanted = topic.trimmed();
    // Unlike Execute, a blank topic opens nothing.
    if (wanted.isEmpty())
        return false;
    return Execute(wanted);
}

void TbwHelpDialog::JumpToTopic(const QString &topic)
{
    // JumpTo is the fallback for a blank topic; with both blank the page stays where it is.
    const QString wanted = topic.trimmed().isEmpty() ? JumpTo.trimmed() : topic.trimmed();
    if (wanted.isEmpty() || !m_window)
        return;
    m_window->JumpToTopic(wanted);
}

void TbwHelpDialog::AddHTML(const QString &html, bool clear)
{
    // A window built here first takes in any waiting HTML or text, and only then the new HTML.
    Thelpdialog *w = ensureWindow();
    if (!w) {
        m_prompter->ShowPlainMessage(
            QStringLiteral("Cannot add HTML because the help dialog is not created"));
        return;
    }
    w->HelpDisplay->InputHTML(html, clear);
    w->UpdateContentsList();
}

bool TbwHelpDialog::AddHTMLFromFile(const QString &fileName, bool clear)
{
    Thelpdialog *w = ensureWindow();
    if (!w) {
        m_prompter->ShowPlainMessage(QStringLiteral("Help dialog not created"));
        return false;
    }
    const bool ok = w->HelpDisplay->LoadHTMLFromFile(fileName, clear);
    w->UpdateContentsList();
    return ok;
}

void TbwHelpDialog::AddMainHeading(const QString &text, const QColor &colour, const QColor &background)
{
    ensureWindow()->HelpDisplay->AddMainHeading(text, colour, background);
}

void TbwHelpDialog::AddSubHeading(const QString &text, const QColor &colour, const QColor &background)
{
    ensureWindow()->HelpDisplay->AddSubHeading(text, colour, background);
}

void TbwHelpDialog::AddLine(const QString &text, const QColor &colour, const QColor &background)
{
    ensureWindow()->HelpDisplay->AddLine(text, colour, background);
}

void TbwHelpDialog::AddText(const QString &text, const QColor &colour, const QColor &background)
{
    ensureWindow()->HelpDisplay->AddText(text, colour, background);
}

void TbwHelpDialog::AddContentsMarker(const QString &label)
{
    Thelpdialog *w = ensureWindow();
    w->HelpDisplay->AddContentsMarker(label);
    // The marker adds an entry, so the list has to be refreshed.
    w->UpdateContentsList();
}

void TbwHelpDialog::AddBlankLine()
{
    ensureWindow()->HelpDisplay->AddBlankLine();
}

void TbwHelpDialog::Clear()
{
    // Does not create a window just to empty it.
    if (m_window) {
        m_window->HelpDisplay->Clear();
        m_window->UpdateContentsList();
    }
}

void TbwHelpDialog::HistoryGoBack()
{
    if (m_window)
        m_window->HelpDisplay->HistoryGoBack();
}

void TbwHelpDialog::HistoryGoForwards()
{
    if (m_window)
        m_window->HelpDisplay->HistoryGoForwards();
}

void TbwHelpDialog::AddToHistory(int position)
{
    if (m_window)
        m_window->HelpDisplay->AddToHistory(position);
}

QString TbwHelpDialog::ConvertLongHTMLStringToStringLiterals(const QString &text) const
{
    // The leading colons pick the free function; without them the method would call itself
    // endlessly.
    return ::ConvertLongHTMLStringToStringLiterals(text);
}

bool TbwHelpDialog::HTMLFileToStringLiteralsOnClipboard(const QString &fileName)
{
    // The page does the work, so a window is built if there is none, but it is not shown.
    return ensureWindow()->HelpDisplay->HTMLFileToStringLiteralsOnClipboard(fileName);
}
