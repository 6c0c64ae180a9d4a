/*
 * Builds the dialog for entering text with its font and style; the results are read from its
 * public widgets, from style and through Lines(). Showing it preselects a font, then takes a
 * snapshot of font and style. While it is open, changes to the font, size or style boxes run
 * FontOrStyleChange, which restyles the memo and refreshes style. Apply and Cancel both end in
 * done(), which keeps the choices only when Apply has set FOkPressed and otherwise restores the
 * snapshot.
 */
#include "imaging/editor/Ttextcomposeform.h"

#include "base/Prompter.h"

#include <QCheckBox>
#include <QDate>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>

namespace
{
// Returns the pointer it was given with its type intact, so a widget can be created, named and
// assigned in one expression.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

Ttextcomposeform::Ttextcomposeform(Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("textcomposeform"));
    setWindowTitle(QStringLiteral("Text Properties"));
    resize(536, 470);

    sLabel2 = named(new QLabel(QStringLiteral("Font:"), this), "sLabel2");
    fontscb = named(new QFontComboBox(this), "fontscb");
    fontscb->setAccessibleName(QStringLiteral("Font"));
    sLabel2->setBuddy(fontscb);
    sLabel3 = named(new QLabel(QStringLiteral("Size:"), this), "sLabel3");
    sizese = named(new QSpinBox(this), "sizese");
    // The spin box clamps values set from code too: 2 becomes 4 and 1000 becomes 600.
    sizese->setRange(4, 600);
    sizese->setAccessibleName(QStringLiteral("Size"));
    sLabel3->setBuddy(sizese);

    sGroupBox1 = named(new QGroupBox(QStringLiteral("Style "), this), "sGroupBox1");
    boldcb = named(new QCheckBox(QStringLiteral("Bold"), sGroupBox1), "boldcb");
    italiccb = named(new QCheckBox(QStringLiteral("Italic"), sGroupBox1), "italiccb");
    ulinecb = named(new QCheckBox(QStringLiteral("Underline"), sGroupBox1), "ulinecb");
    sthroughcb = named(new QCheckBox(QStringLiteral("Strikethrough"), sGroupBox1), "sthroughcb");
    auto *styleLayout = new QHBoxLayout(sGroupBox1);
    for (QCheckBox *box : {boldcb, italiccb, ulinecb, sthroughcb})
        styleLayout->addWidget(box);

    antialiasedcb = named(new QCheckBox(QStringLiteral("Antialiased"), this), "antialiasedcb");
    antialiasedcb->setToolTip(QStringLiteral("Smooth the edges of the text"));
    antialiasedcb->setChecked(true);
    darkenedbgcb = named(new QCheckBox(QStringLiteral("Darkened background"), this), "darkenedbgcb");

    memo = named(new QPlainTextEdit(this), "memo");
    memo->setAccessibleName(QStringLiteral("Text"));
    // Without wrapping, the rows on the screen are the same lines that Lines() returns.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Sends the memo's events through eventFilter first; the Ctrl-D and Ctrl-L date shortcuts
    // depend on it and so work only while the memo has the focus.
    memo->installEventFilter(this);

    sGroupBox2 = named(new QGroupBox(QStringLiteral("Date: "), this), "sGroupBox2");
    btnshortdate = named(new QPushButton(QStringLiteral("Short date"), sGroupBox2), "btnshortdate");
    btnshortdate->setToolTip(QStringLiteral("Insert short date (Ctrl-D)"));
    btnlongdate = named(new QPushButton(QStringLiteral("Long date"), sGroupBox2), "btnlongdate");
    btnlongdate->setToolTip(QStringLiteral("Insert long date (Ctrl-L)"));
    auto *dateLayout = new QHBoxLayout(sGroupBox2);
    dateLayout->addWidget(btnshortdate);
    dateLayout->addWidget(btnlongdate);

    remembertextcb = named(new QCheckBox(QStringLiteral("Remember text"), this), "remembertextcb");
    remembertextcb->setChecked(true);
    applybtn = named(new QPushButton(QStringLiteral("&Apply"), this), "applybtn");
    applybtn->setDefault(true);
    applybtn->setAutoDefault(true);
    cancelbtn = named(new QPushButton(QStringLiteral("&Cancel"), this), "cancelbtn");
    // With auto-default off, moving the focus to Cancel does not take the default role away from
    // Apply.
    cancelbtn->setAutoDefault(false);

    auto *top = new QGridLayout;
    top->addWidget(sLabel2, 0, 0);
    top->addWidget(fontscb, 0, 1);
    top->addWidget(sLabel3, 0, 2);
    top->addWidget(sizese, 0, 3);
    top->setColumnStretch(1, 1);
    auto *options = new QHBoxLayout;
    options->addWidget(antialiasedcb);
    options->addWidget(darkenedbgcb);
    options->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(sGroupBox2);
    bottom->addWidget(remembertextcb);
    bottom->addStretch(1);
    bottom->addWidget(applybtn);
    bottom->addWidget(cancelbtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sGroupBox1);
    layout->addLayout(options);
    layout->addWidget(memo, 1);
    layout->addLayout(bottom);

    // The memo previews the font and style at a fixed size; the size box does not drive it.
    QFont memoFont = fontscb->currentFont();
    memoFont.setPointSize(14);
    memo->setFont(memoFont);
    // Set before the connections below, so the starting value does not run FontOrStyleChange.
    sizese->setValue(16);

    connect(fontscb, &QFontComboBox::currentFontChanged, this, [this] { FontOrStyleChange(); });
    connect(sizese, &QSpinBox::valueChanged, this, [this] { FontOrStyleChange(); });
    for (QCheckBox *box : {boldcb, italiccb, ulinecb, sthroughcb})
        connect(box, &QCheckBox::toggled, this, [this] { FontOrStyleChange(); });
    connect(btnshortdate, &QPushButton::clicked, this, &Ttextcomposeform::btnshortdateClick);
    connect(btnlongdate, &QPushButton::clicked, this, &Ttextcomposeform::btnlongdateClick);
    connect(applybtn, &QPushButton::clicked, this, &Ttextcomposeform::applybtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Splits at line breaks and keeps empty lines: "a", a blank line and "b" give three entries. An
// empty memo gives one empty string, not an empty list.
QStringList Ttextcomposeform::Lines() const
{
    return memo->toPlainText().split(QLatin1Char('\n'));
}

// Packs the boxes into the bit layout of style: bold and underline together give 1 | 4 = 5.
int Ttextcomposeform::GetStyleBits() const
{
    return (boldcb->isChecked() ? 1 : 0) | (italiccb->isChecked() ? 2 : 0) | (ulinecb->isChecked() ? 4 : 0) |
           (sthroughcb->isChecked() ? 8 : 0);
}

// The reverse of GetStyleBits: 5 checks bold and underline and clears the other two. Each box that
// really changes fires toggled, so FontOrStyleChange runs in between with a mix of old and new
// boxes; style is right once the last box is set.
void Ttextcomposeform::SetStyleBoxes(int bits)
{
    boldcb->setChecked(bits & 1);
    italiccb->setChecked(bits & 2);
    ulinecb->setChecked(bits & 4);
    sthroughcb->setChecked(bits & 8);
}

// Starts from the memo's present font and replaces only family and style, so the preview keeps its
// point size. It also brings style up to date, which otherwise lags behind the boxes.
void Ttextcomposeform::FontOrStyleChange()
{
    QFont f = memo->font();
    f.setFamily(fontscb->currentText());
    style = GetStyleBits();
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    memo->setFont(f);
}

// FormShow has to come first: it may change the font, and FormActivate then records that font as
// the one to return to on Cancel.
void Ttextcomposeform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
    FormActivate();
}

void Ttextcomposeform::FormShow()
{
    // Matches the whole family name, ignoring case. A family that is not in the list leaves the
    // current selection alone.
    auto select = [this](const QString &family) {
        const int i = fontscb->findText(family, Qt::MatchFixedString);
        if (i >= 0)
            fontscb->setCurrentIndex(i);
        return i >= 0;
    };
    // Arial goes first as the fallback: it stays selected when PreferredFontName is set but not
    // installed.
    select(QStringLiteral("Arial"));
    if (!PreferredFontName.isEmpty())
        select(PreferredFontName);
    memo->setFocus();
}

// Takes the snapshot that done() restores. The text is not part of it; it is cleared here unless
// it is to be remembered.
void Ttextcomposeform::FormActivate()
{
    if (!remembertextcb->isChecked())
        memo->clear();
    savfontix = fontscb->currentIndex();
    savstyle = GetStyleBits();
    // The dialog is reused, so an Apply from an earlier showing must not count for this one.
    FOkPressed = false;
}

bool Ttextcomposeform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == memo && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        // Ctrl together with Alt is let through, because AltGr is reported that way on Windows and
        // is needed to type characters on some keyboards.
        if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
            if (key->key() == Qt::Key_D) {
                btnshortdateClick();
                // Returning true consumes the key, so the memo does not act on it as well.
                return true;
            }
            if (key->key() == Qt::Key_L) {
                btnlongdateClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Inserts at the caret and replaces the selected text, if there is any. textCursor() returns a
// copy, so the moved cursor must be set back to leave the caret after the insertion.
void Ttextcomposeform::InsertAtCaret(const QString &text)
{
    // One edit block, so a single undo takes the insertion back.
    QTextCursor cursor = memo->textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    memo->setTextCursor(cursor);
}

void Ttextcomposeform::btnshortdateClick()
{
    InsertAtCaret(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    memo->setFocus();
}

void Ttextcomposeform::btnlongdateClick()
{
    InsertAtCaret(QLocale().toString(QDate::currentDate(), QLocale::LongFormat));
    memo->setFocus();
}

void Ttextcomposeform::applybtnClick()
{
    // Text of only spaces and line breaks counts as empty and keeps the dialog open. The trimming
    // is just for this test; the memo keeps its leading and trailing blanks.
    if (memo->toPlainText().trimmed().isEmpty()) {
        m_prompter.ShowInfoMessage(QStringLiteral("Enter some text"));
        memo->setFocus();
        return;
    }
    // Must be set before accept(), which calls done(); there an unset flag would undo the chosen
    // font and style.
    FOkPressed = true;
    accept();
}

// Needs both the Accepted result and FOkPressed to keep the choices. savfontix is -1 until the
// first activation, and then the font box is left as it is.
void Ttextcomposeform::done(int result)
{
    if (result != QDialog::Accepted || !FOkPressed) {
        // Leaving without Apply takes back the font and style chosen meanwhile.
        if (savfontix >= 0)
            fontscb->setCurrentIndex(savfontix);
        SetStyleBoxes(savstyle);
        // Called directly because the boxes send no signal when they already match the snapshot.
        FontOrStyleChange();
    }
    QDialog::done(result);
}
