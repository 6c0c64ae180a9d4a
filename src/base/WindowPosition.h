#pragma once

#include <QString>

class QWidget;
class TIniSettings;

// Window placement on the screen that shows the window.
void CentreOnScreen(QWidget *window);
void KeepOnScreen(QWidget *window, bool lenient);
void PlaceBeside(QWidget *window, QWidget *other);

// A window's position and size in the settings; name prefixes every key.
void writewindowpos(TIniSettings &settings, QWidget *window, const QString &name);
void readwindowpos(TIniSettings &settings, QWidget *window, const QString &name, bool oldmethod = false);
