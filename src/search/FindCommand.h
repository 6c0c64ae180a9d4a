#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <optional>

// The command-line search: `nembrel --find TEXT [--recurse] [--modified] [-0]
// [--notes] [--location NAME] FOLDER` prints the hits in grid order (newest
// first), one a record: the local date-time in ISO 8601, a tab, the Data mark,
// a tab, with --notes or --location the item's location (escaped) and a tab,
// the full path as the
// file system's own bytes (the date empty for a file whose times cannot be
// read; its folder then counts as not read in full). Records end with a line break, or with NUL under
// -0/--null; without -0, control characters and backslashes in paths are
// written as C escapes so that no name can fake a record.
//
// Returns the exit code when the arguments ask for a command-line answer
// (--find, --help, --version or a mistake), nothing when the window is to open.
// arguments are the program's own bytes, argv[0] included, so that a search
// text or folder that is not valid UTF-8 is used as given.
std::optional<int> RunFindCommand(const QList<QByteArray> &arguments, QIODevice &out, QIODevice &err);

// argv as bytes.
QList<QByteArray> RawArguments(int argc, char *argv[]);

// True when the command line holds an option (a word beginning with "-"), so
// that RunFindCommand is to answer before any window is made.
bool HasCommandLineOption(int argc, char *argv[]);
