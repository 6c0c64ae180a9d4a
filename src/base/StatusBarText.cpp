/*
 * Keeps a status bar's accessible name in step with its messages; the bar is also the connection's
 * context, so the link ends with it.
 */
#include "base/StatusBarText.h"

#include <QStatusBar>

void ExposeStatusText(QStatusBar *bar, const QString &name)
{
    bar->setAccessibleName(name);
    bar->setAccessibleDescription(name);
    QObject::connect(bar, &QStatusBar::messageChanged, bar, [bar, name](const QString &message) {
        bar->setAccessibleName(message.trimmed().isEmpty() ? name : message);
    });
}
