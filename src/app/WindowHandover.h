#pragma once

#include <string>

// The window is a program of its own, so that the command line starts without
// the window's libraries. `nembrel` answers the command line itself and hands
// everything else to the window program: beside it in a build tree, in the
// libexec/nembrel folder next to its bin folder once installed.

// The window program's path, found from this program's own; the installed
// place when neither exists, so that a message can name it.
std::string WindowProgramPath();

// Replaces this process with the window program, argv unchanged, so that its
// exit code, its signals and its process id are the user's command's own.
// Returns only when it cannot be started: the message is written to stderr and
// the result is the exit code to end with (126 or 127, as a shell reports it).
int HandOverToWindow(char *argv[]);
