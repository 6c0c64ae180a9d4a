/*
 * Builds a plain-text editor window and moves text between a file, the editor and a status line.
 * Showing the window loads the named file, remembers its encoding and line break, and clears the
 * document's modified flag; that flag later decides whether OK writes the file and whether leaving
 * asks first. OK checks, saves and, in a modal window, accepts, while the cancel paths meet in
 * done. Document signals and an event filter on the editor and its viewport keep the status line
 * and the length limit up to date and start searches and address lookups. Searching keeps its
 * place between calls in FSelPos and m_lastHitLength.
 */
#include "help/Tnotesform.h"

#include "base/AtomicFile.h"
#include "base/FileSystemName.h"
#include "base/NembrelError.h"
#include "base/Platform.h"
#include "base/Prompter.h"
#include "base/StatusBarText.h"
#include "help/NotesEditorText.h"
#include "help/TFindDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace
{

// Returns the widget it was given, so that creating, naming and storing a control fit in one
// expression.
template <typename T> T *named(T *widget, const char *name, const QString &accessible)
{
    widget->setObjectName(QLatin1String(name));
    widget->setAccessibleName(accessible);
    return widget;
}

// The line break a text uses first; a text without one gets the desktop's own.
QString LineBreakOf(const QString &text)
{
    // The first break decides for the whole text, even where breaks are mixed. For "a\r\nb" the
    // match is at index 1 and index 2 holds the line feed, so the result is "\r\n"; the size check
    // covers a text that ends in a lone carriage return.
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (at < 0)
        return QStringLiteral("\n");
    if (text.at(at) == QLatin1Char('\r'))
        return at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\n') ? QStringLiteral("\r\n")
                                                                            : QStringLiteral("\r");
    return QStringLiteral("\n");
}

} // namespace

Tnotesform::Tnotesform(Prompter &prompter, Platform &platform, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_platform(platform)
{
    setObjectName(QStringLiteral("notesform"));
    setWindowTitle(QStringLiteral("Memo"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(375, 250);

    notesed = named(new QPlainTextEdit(this), "notesed", QStringLiteral("Text"));
    notesed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = notesed->font();
    font.setPointSize(12);
    notesed->setFont(font);
    searchpromptlabel = named(new QLabel(QStringLiteral("Ctrl-F to search"), this), "searchpromptlabel",
                              QStringLiteral("Ctrl-F to search"));
    helpButton = named(new QPushButton(QStringLiteral("&Help"), this), "helpButton", QStringLiteral("Help"));
    okbutton = named(new QPushButton(QStringLiteral("&Ok"), this), "okbutton", QStringLiteral("Ok"));
    cancelbtn =
        named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelbtn", QStringLiteral("Cancel"));
    StatusBar1 = named(new QStatusBar(this), "StatusBar1", QStringLiteral("Status"));
    ExposeStatusText(StatusBar1, QStringLiteral("Status"));
    StatusBar1->setSizeGripEnabled(true);
    FindDialog1 = new TFindDialog(this);
    // QDialog makes its push buttons auto-default, which would let Enter press one of them.
    okbutton->setAutoDefault(false);
    cancelbtn->setAutoDefault(false);
    helpButton->setAutoDefault(false);
    searchpromptlabel->setVisible(false);
    helpButton->setVisible(false);

    // The text keeps 15 pixels to either side; the buttons sit below it on the right.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(searchpromptlabel);
    buttons->addStretch(1);
    buttons->addWidget(helpButton);
    buttons->addWidget(okbutton);
    buttons->addWidget(cancelbtn);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(15, 8, 15, 8);
    body->addWidget(notesed, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar1);
    resize(560, 391);

    connect(okbutton, &QPushButton::clicked, this, &Tnotesform::okbuttonClick);
    connect(cancelbtn, &QPushButton::clicked, this, &Tnotesform::cancelbtnClick);
    connect(helpButton, &QPushButton::clicked, this, &Tnotesform::helpButtonClick);
    connect(notesed, &QPlainTextEdit::textChanged, this, &Tnotesform::UpdateStatus);
    connect(notesed, &QPlainTextEdit::cursorPositionChanged, this, &Tnotesform::UpdateStatus);
    // Only the place and number of added characters matter for the limit, so the removed count is
    // ignored.
    connect(notesed->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { limitLength(position, added); });
    connect(FindDialog1, &TFindDialog::OnFind, this, &Tnotesform::FindDialog1Find);
    // The filter sits on two objects because a scroll area gets its keys itself, while mouse
    // events go to its viewport.
    notesed->installEventFilter(this);
    notesed->viewport()->installEventFilter(this);
}

Tnotesform::~Tnotesform() = default;

// A name that is not blank is stored as given, spaces included; nothing is read until FormActivate
// runs.
void Tnotesform::SetFileName(const QString &name)
{
    FFileName = name.trimmed().isEmpty() ? QString() : name;
    if (FFileName.isEmpty()) {
        SetText(QString());
    }
}

// Negative lengths become 0, which limitLength treats as no limit. Text already in the editor is
// not shortened here.
void Tnotesform::SetMaxLength(int length)
{
    FMaxLength = qMax(0, length);
    UpdateStatus();
}

void Tnotesform::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    notesed->setReadOnly(readOnly);
    // One button, in the cancel button's place at the right.
    cancelbtn->setVisible(!readOnly);
}

void Tnotesform::SetWordWrap(bool wrap)
{
    notesed->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    notesed->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

bool Tnotesform::Modified() const
{
    return notesed->document()->isModified();
}

void Tnotesform::SetText(const QString &text)
{
    notesed->setPlainText(text);
    notesed->document()->setModified(false);
}

QString Tnotesform::Text() const
{
    return notesed->toPlainText();
}

void Tnotesform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; acting on them would reload the file over unsaved typing.
    if (!event->spontaneous())
        FormActivate();
}

// Runs once per showing: loading again when the window merely regains focus
// (after a message or the find dialog) would throw away what was typed.
void Tnotesform::FormActivate()
{
    // When no file of that name exists yet, the editor keeps the text it has, and OK can create
    // the file after a change.
    if (!FFileName.isEmpty() && FsExists(FFileName))
        loadFile();
    // From here on the flag means changed since the window was shown.
    notesed->document()->setModified(false);
    searchpromptlabel->setVisible(ShowSearchPrompt);
    UpdateStatus();
    notesed->setFocus();
}

// On a read failure the user is told, and the text, format and line break stay as they were.
bool Tnotesform::loadFile()
{
    QByteArray bytes;
    QString error;
    if (!FsReadFile(FFileName, &bytes, &error)) {
        m_prompter.ShowInfoMessage(QStringLiteral("Could not read file"),
                                   FsDisplay(FFileName) + QStringLiteral("\n\n") + error);
        return false;
    }
    const TDecodedText decoded = DecodeTextFile(bytes);
    m_format = decoded.format;
    // Must look at the decoded text: the editor is given plain line feeds below, so the file's own
    // break could not be found afterwards.
    m_lineBreak = LineBreakOf(decoded.text);
    SetText(SplitTextLines(decoded.text).join(QLatin1Char('\n')));
    QTextCursor start = notesed->textCursor();
    start.movePosition(QTextCursor::Start);
    notesed->setTextCursor(start);
    return true;
}

// Puts the remembered line break back between the lines and after the last one: "a" and "b" with
// "\r\n" become "a\r\nb\r\n". With no lines, no break is added.
bool Tnotesform::writeFile(QString *error)
{
    const QStringList lines = SplitTextLines(notesed->toPlainText());
    QString text = lines.join(m_lineBreak);
    if (!lines.isEmpty())
        text += m_lineBreak;
    // Encoding works on a copy that replaces m_format only after the write succeeded, so a failed
    // save keeps the earlier format.
    TTextFileFormat format = m_format;
    const QByteArray bytes = EncodeTextFile(text, format);
    if (!WriteFileAtomically(FFileName, bytes, error))
        return false;
    m_format = format;
    return true;
}

// Each early return leaves the window open and the text still marked as changed, so the user can
// try again. Without a file name, or without changes, nothing is written. A window that is not
// modal stays open after saving.
void Tnotesform::okbuttonClick()
{
    if (!FFileName.isEmpty() && Modified()) {
        const QString folder = QFileInfo(FFileName).absolutePath();
        if (!FsIsDir(folder)) {
            // The window stays open so that the text is not lost.
            m_prompter.ShowPlainMessage(QStringLiteral("Cannot save file\n\nFolder does not exist.\n\n") +
                                        FsDisplay(folder));
            return;
        }
        if (VerifyOverwrite && FsExists(FFileName) &&
            !m_prompter.AskYesNo(QStringLiteral("File exists. Are you sure you want to overwrite it?"),
                                 FsDisplay(FFileName)))
            return;
        QString error;
        if (!writeFile(&error)) {
            m_prompter.ShowInfoMessage(QStringLiteral("Could not save file"),
                                       FsDisplay(FFileName) + QStringLiteral("\n\n") + error);
            return;
        }
        // Cleared only after a successful write; a second OK then writes nothing, and closing does
        // not ask about lost changes.
        notesed->document()->setModified(false);
    }
    if (Modal)
        accept();
}

// Both branches end in done, since QDialog answers close with reject, so the question about
// changed text is asked either way.
void Tnotesform::cancelbtnClick()
{
    if (Modal)
        reject();
    else
        close();
}

void Tnotesform::helpButtonClick()
{
    // Calling an empty std::function would throw.
    if (OnHelpButtonClick)
        OnHelpButtonClick();
}

// Returning without calling QDialog::done keeps the window open. The question is asked only when a
// file name is set and the result is not Accepted.
void Tnotesform::done(int result)
{
    if (result != Accepted && !FFileName.isEmpty() && Modified()) {
        if (!m_prompter.AskYesNo(
                QStringLiteral("Text has been changed.  Are you sure you want to cancel?"), QString(), false,
                false, true)) {
            notesed->setFocus();
            return;
        }
        notesed->document()->setModified(false);
    }
    // Comes after the question, so a user who decides to stay keeps the find window too.
    FindDialog1->close();
    QDialog::done(result);
}

void Tnotesform::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    UpdateStatus();
}

void Tnotesform::UpdateStatus()
{
    const QTextCursor cursor = notesed->textCursor();
    // Qt counts the closing paragraph separator as a character, so an empty document reports 1.
    const int length = notesed->document()->characterCount() - 1;
    // Block number and position count from 0, and a block is a whole paragraph, however many rows
    // it wraps to.
    StatusBar1->showMessage(NotesStatusText(ShowLineAndColNums, cursor.blockNumber(),
                                            cursor.positionInBlock(), ShowPercentageFull, length,
                                            FMaxLength));
}

void Tnotesform::limitLength(int position, int added)
{
    if (m_limiting || FMaxLength <= 0 || added <= 0)
        return;
    // With a limit of 10 and 8 characters present, pasting 5 at position 3 gives 13 and an excess
    // of 3. Positions 5 to 8 are removed: the first 2 pasted characters stay, and so does the text
    // behind them.
    const int excess = notesed->document()->characterCount() - 1 - FMaxLength;
    if (excess <= 0)
        return;
    // What was just typed or pasted is cut to what still fits.
    m_limiting = true;
    const int cut = qMin(excess, added);
    QTextCursor cursor(notesed->document());
    cursor.setPosition(position + added - cut);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_limiting = false;
}

bool Tnotesform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == notesed && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F && (key->modifiers() & Qt::ControlModifier)) {
            OpenFindDialog();
            return true;
        }
    } else if (watched == notesed && event->type() == QEvent::KeyRelease) {
        UpdateStatus();
    } else if (watched == notesed->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            notesedDblClick(mouse->position().toPoint());
            // Consumed, so that the editor's own double-click selection does not replace the
            // address just selected.
            return true;
        }
    } else if (watched == notesed->viewport() && event->type() == QEvent::MouseButtonPress) {
        UpdateStatus();
    }
    return QDialog::eventFilter(watched, event);
}

void Tnotesform::OpenFindDialog()
{
    // Makes the next search begin at the top of the text.
    FSelPos = 0;
    const QRect frame = frameGeometry();
    const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    // QRect::right is the last column inside the rectangle, hence the 1.
    const int screenWidth = screen ? screen->availableGeometry().right() + 1 : frame.right() + 400;
    // On a screen 1920 wide, a 560-wide frame at 100 ends at 659, so the dialog opens at 640,
    // overlapping its right edge by 20. At 1300 the frame ends at 1859, too near the edge, and the
    // dialog opens over it at 1400.
    const int left = frame.right() + 200 > screenWidth ? frame.left() + 100 : frame.left() + width() - 20;
    FindDialog1->move(left, frame.top() + 40);
    FindDialog1->show();
    FindDialog1->raise();
    FindDialog1->activateWindow();
    FindDialog1->findedit->setFocus();
    FindDialog1->findedit->selectAll();
}

// Selects the hit and records its place and length for the next search. A miss, or an empty search
// text, leaves selection and recorded place alone.
bool Tnotesform::findFrom(int from)
{
    const QString needle = FindDialog1->FindText();
    const Qt::CaseSensitivity cs = FindDialog1->MatchCase() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString text = notesed->toPlainText();
    const qsizetype at = needle.isEmpty() ? -1 : text.indexOf(needle, from, cs);
    if (at < 0)
        return false;
    QTextCursor cursor = notesed->textCursor();
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + needle.size()), QTextCursor::KeepAnchor);
    notesed->setTextCursor(cursor);
    // Stored one higher than the index, so a hit at the very start gives 1 and is not taken for 0,
    // no hit.
    FSelPos = int(at) + 1;
    m_lastHitLength = int(needle.size());
    UpdateStatus();
    notesed->setFocus();
    return true;
}

void Tnotesform::FindDialog1Find()
{
    if (FSelPos == 0) {
        if (!findFrom(0))
            m_prompter.ShowInfoMessage(QStringLiteral("Could not find \"") + FindDialog1->FindText() +
                                       QStringLiteral("\""));
        return;
    }
    // Continues behind the last hit, so hits do not overlap: "aa" in "aaaa" is found at 0, then
    // from 2, and the third search from 4 misses.
    if (findFrom(FSelPos - 1 + m_lastHitLength))
        return;
    if (m_prompter.AskYesNo(QStringLiteral("Item not found. Start again at the beginning?"))) {
        // Zero sends the repeated call into the first branch, which returns either way, so it goes
        // no deeper than one level.
        FSelPos = 0;
        FindDialog1Find();
    } else {
        FindDialog1->close();
    }
}

// Selects the word under the mouse, copies it, then offers to open it.
void Tnotesform::notesedDblClick(const QPoint &position)
{
    const QString text = notesed->toPlainText();
    int start = 0, end = 0;
    AddressWordBounds(text, notesed->cursorForPosition(position).position(), &start, &end);
    QTextCursor cursor = notesed->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    notesed->setTextCursor(cursor);
    const QString word = text.mid(start, end - start);
    try {
        m_platform.CopyTextToClipboard(word);
    } catch (const NembrelError &) {
        // A missing clipboard does not stop the offer to open the address.
    }
    if (word.isEmpty())
        return;
    const QString mail = MailAddressUrl(word);
    if (!mail.isEmpty() &&
        m_prompter.AskYesNo(QStringLiteral("Create email to ") + word + QStringLiteral(" ?"))) {
        m_platform.ShellOpen(mail);
        return;
    }
    // Also reached when the user declined the e-mail offer.
    const QString web = WebAddressUrl(word);
    if (!web.isEmpty() &&
        m_prompter.AskYesNo(QStringLiteral("Open web URL:\n") + word + QStringLiteral(" ?")))
        m_platform.ShellOpen(web);
}
