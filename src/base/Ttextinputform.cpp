/*
 * Builds and places a small input dialog without a Qt layout. The constructor creates the controls
 * at a provisional size, Setup fills them and chooses the width, and showEvent applies the
 * requested position. layoutControls derives the button positions and the box's width from the
 * dialog's size and the box's left edge, so it must run after either changes.
 */
#include "base/Ttextinputform.h"

#include "base/WindowPosition.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace
{
constexpr int kMinWidth = 375;
constexpr int kMinHeight = 166;
constexpr int kMargin = 16;
constexpr int kEditTop = 28;
} // namespace

Ttextinputform::Ttextinputform(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("textinputform"));
    setWindowTitle(QStringLiteral("Text Input"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kMinWidth, kMinHeight);

    promptlabel = new QLabel(this);
    promptlabel->setObjectName(QStringLiteral("promptlabel"));
    textedit = new QLineEdit(this);
    textedit->setObjectName(QStringLiteral("textedit"));
    okbtn = new QPushButton(QStringLiteral("&Ok"), this);
    okbtn->setObjectName(QStringLiteral("okbtn"));
    okbtn->setDefault(true);
    cancelbtn = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelbtn->setObjectName(QStringLiteral("cancelbtn"));
    connect(okbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);

    promptlabel->move(kMargin, kEditTop + 4);
    textedit->move(kMargin + 100, kEditTop);
    CentreOnScreen(this);
    formleft = -1;
    // A hidden dialog gets its resize event only when shown, so the controls are placed here
    // without waiting for it.
    layoutControls();
}

void Ttextinputform::Setup(const QString &caption, const QString &prompt, const QString &initialText,
                           int width, int left, int top, QChar mask)
{
    if (!mask.isNull()) {
        textedit->setEchoMode(QLineEdit::Password);
        // The style sheet takes the character's number: '*' is passed as 42.
        textedit->setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(mask.unicode()));
    }
    promptlabel->setText(prompt);
    promptlabel->adjustSize();
    // The box is known by its prompt, as a reader of the window hears it.
    QString name = prompt;
    // "&Name :" becomes "Name :", loses its colon, and the last trim removes the space left
    // behind, giving "Name".
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    textedit->setAccessibleName(name.trimmed());
    const QFontMetrics metrics(textedit->font());
    if (!initialText.isEmpty() && width == -1) {
        const int textWidth = metrics.horizontalAdvance(initialText);
        const int promptWidth = metrics.horizontalAdvance(prompt);
        textedit->move(promptlabel->x() + promptWidth + 14, textedit->y());
        const QScreen *screen = this->screen();
        const int screenWidth = screen ? screen->geometry().width() : 1920;
        // On a 1920-pixel screen a text 500 wide gives 750, and one 3000 wide is held to 1620 +
        // 250 = 1870. A text 200 wide gives 450, which the next test raises to 577.
        int dialogWidth = qMin(textWidth, screenWidth - 300) + 250;
        if (dialogWidth <= 576)
            dialogWidth = 577;
        resize(dialogWidth, height());
    } else {
        textedit->move(promptlabel->x() + promptlabel->width() + 14, textedit->y());
        // A width of -1 with no initial text also comes here and gets the minimum width.
        resize(qMax(width, minimumWidth()), height());
    }
    formleft = left;
    formtop = top;
    setWindowTitle(caption);
    textedit->setText(initialText);
    // Needed even when the width did not change: the box has moved, and its width runs from its
    // left edge to the right edge of Cancel.
    layoutControls();
}

void Ttextinputform::SelectBaseName()
{
    // "archive.tar.gz" has its last dot at 11, so "archive.tar" is selected; ".profile" has it at
    // 0 and is selected whole.
    const QString text = textedit->text();
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        textedit->setSelection(0, int(dot));
    else
        textedit->selectAll();
}

void Ttextinputform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QPoint p = pos();
    // -1 means no request for that axis, which then keeps its present position. QRect::right() is
    // the last column inside, hence the + 1: on an area 1920 wide starting at 0, a 400-wide frame
    // asked for at 1800 goes to 1520.
    if (formleft != -1)
        p.setX(qMin(formleft, area.right() + 1 - frameGeometry().width()));
    if (formtop != -1)
        p.setY(qMin(formtop, area.bottom() + 1 - frameGeometry().height()));
    if (formleft != -1 || formtop != -1)
        move(p);
}

void Ttextinputform::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutControls();
}

void Ttextinputform::layoutControls()
{
    const int buttonWidth = 90;
    const int buttonHeight = 30;
    // Places run inward from the lower right corner. At 375 by 166 the buttons' top is 120, Cancel
    // starts at 269, Ok at 171, and the box ends at 359.
    const int bottom = height() - kMargin - buttonHeight;
    cancelbtn->setGeometry(width() - kMargin - buttonWidth, bottom, buttonWidth, buttonHeight);
    okbtn->setGeometry(cancelbtn->x() - 8 - buttonWidth, bottom, buttonWidth, buttonHeight);
    const int editRight = cancelbtn->x() + cancelbtn->width();
    // A long prompt can push the box past editRight; 40 pixels is the least width it gets.
    textedit->resize(qMax(40, editRight - textedit->x()), textedit->sizeHint().height());
}
