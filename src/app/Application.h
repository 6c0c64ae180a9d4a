#pragma once

class QApplication;

// Look and identity of the application, set before the first window exists.
void ApplyApplicationStyle(QApplication &app);
// Runs the program: the main window on the desktop's dialogs and shell.
int RunNembrel(QApplication &app);
