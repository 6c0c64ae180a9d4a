#pragma once

#include <optional>

// What both programs do before anything else.

// The walk keeps a descriptor open for each folder whose subfolders are still
// to be opened; deep trees need more than the usual soft limit of 1,024.
void RaiseDescriptorLimit();

// The exit code when the command line asks for an answer (--find, --help,
// --version or a mistake), written without a display; nothing when the window
// is to open.
std::optional<int> AnswerOnCommandLine(int &argc, char *argv[]);
