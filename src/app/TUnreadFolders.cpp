/*
 * Makes a status label answer clicks with the list of folders a search could not read.
 * setFolders() keeps the list and sets the label's tooltip and cursor to match; the event filter
 * opens the list in a message.
 */
#include "app/TUnreadFolders.h"

#include "base/Prompter.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace
{
// A search of the whole disk without root may miss thousands: the message names this many.
constexpr qsizetype kListed = 100;
} // namespace

TUnreadFolders::TUnreadFolders(QLabel *panel, Prompter &prompter, QObject *parent)
    : QObject(parent), m_panel(panel), m_prompter(prompter)
{
    // A QLabel has no clicked signal, so its mouse events are caught here.
    m_panel->installEventFilter(this);
}

void TUnreadFolders::setFolders(const QStringList &folders)
{
    m_folders = folders;
    if (m_folders.isEmpty()) {
        m_panel->setToolTip(QString());
        // Without folders a click does nothing, so the hand cursor goes as well.
        m_panel->unsetCursor();
        return;
    }
    m_panel->setToolTip(QStringLiteral("Could not be read: %1%2")
                            .arg(m_folders.first(), m_folders.size() > 1
                                                        ? QStringLiteral(" and others; click for the list")
                                                        : QStringLiteral("; click for the list")));
    m_panel->setCursor(Qt::PointingHandCursor);
}

bool TUnreadFolders::eventFilter(QObject *watched, QEvent *event)
{
    // With an empty list the event passes on to the label untouched.
    if (watched == m_panel && event->type() == QEvent::MouseButtonRelease && !m_folders.isEmpty() &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        showList();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TUnreadFolders::showList()
{
    // For 250 folders this gives 100 lines and then "... and 150 more"; the heading goes by the
    // full count.
    QStringList lines = m_folders.mid(0, kListed);
    if (m_folders.size() > kListed)
        lines.append(QStringLiteral("... and %1 more").arg(m_folders.size() - kListed));
    m_prompter.ShowInfoMessage(m_folders.size() == 1 ? QStringLiteral("This folder could not be read:")
                                                     : QStringLiteral("These folders could not be read:"),
                               lines.join(QLatin1Char('\n')));
}
