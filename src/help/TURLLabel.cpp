/*
 * Makes a label act as a link: a left click, Return, Enter or Space ends in Click, which announces
 * itself and then opens whatever Target works out from the e-mail address or the URL. Hovering
 * changes only the look; enterEvent saves the colour that leaveEvent puts back.
 */
#include "help/TURLLabel.h"

#include "base/Platform.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace
{
const QColor kLinkColour(56, 120, 190);

// An address with "@" after its first character and a full stop after its first character.
bool looksLikeEmail(const QString &text)
{
    return text.indexOf(QLatin1Char('@')) >= 1 && text.indexOf(QLatin1Char('.'), 1) >= 1;
}
} // namespace

TURLLabel::TURLLabel(Platform *platform, QWidget *parent) : QLabel(parent), m_platform(platform)
{
    // Keeps the parent's size but not its face or weight.
    QFont f;
    if (parent)
        f.setPointSizeF(parent->font().pointSizeF());
    setFont(f);
    setTextColour(kLinkColour);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void TURLLabel::setTextColour(const QColor &colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void TURLLabel::setURL(const QString &url)
{
    FURL = url;
    // A caption set earlier stays. The accessible name is tested after the caption, so it can take
    // over the one just set.
    if (text().isEmpty() || text() == objectName())
        setText(url);
    if (accessibleName().isEmpty() || accessibleName() == objectName())
        setAccessibleName(text());
}

QString TURLLabel::Target() const
{
    const QString subject = EmailSubject.isEmpty() ? QString() : QStringLiteral("?subject=") + EmailSubject;
    // A plausible EmailAddress wins over the URL; one that fails the test is passed over and the
    // URL is tried.
    if (looksLikeEmail(EmailAddress))
        return QStringLiteral("mailto:") + EmailAddress + subject;
    if (FURL.isEmpty())
        return {};
    if (looksLikeEmail(FURL))
        return QStringLiteral("mailto:") + FURL + subject;
    return FURL;
}

void TURLLabel::Click()
{
    // Sent even when there is nothing to open. Target is worked out afterwards, so a handler can
    // still change the address.
    Q_EMIT clicked();
    const QString target = Target();
    if (!target.isEmpty() && m_platform)
        m_platform->ShellOpen(target);
}

void TURLLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    if (ColorChange) {
        m_savedColour = palette().color(QPalette::WindowText);
        setTextColour(HighlightFontColor);
    }
}

void TURLLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    // The saved colour is invalid until the pointer has entered once with ColorChange on.
    if (ColorChange && m_savedColour.isValid())
        setTextColour(m_savedColour);
}

void TURLLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // The label still gets the release after the pointer has been dragged off it, so letting go
    // outside cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

void TURLLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Click();
        // Not passed on, so the key does not also reach the parent window.
        return;
    }
    QLabel::keyPressEvent(event);
}
