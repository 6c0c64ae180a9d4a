#pragma once

#include <QString>

class QWidget;
class TerminationSignals;
class UnsavedWork;

// What a termination signal (logout, shutdown, Ctrl+C) does to the running program. First the
// unsaved work of the open windows is kept in folder; then the main window closes as the user
// closes it, but without a question (its settings are written where they can be, and a failure
// goes to stderr); then every event loop ends, those of open dialogs and messages too.
void EndOnTermination(TerminationSignals &termination, UnsavedWork &work, QWidget &mainWindow,
                      const QString &folder);
