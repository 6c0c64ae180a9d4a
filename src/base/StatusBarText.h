#pragma once

#include <QString>

class QStatusBar;

// Lets a screen reader read what a status bar shows: its accessible name is
// the message on display, and `name` while it shows none (also its description).
void ExposeStatusText(QStatusBar *bar, const QString &name);
