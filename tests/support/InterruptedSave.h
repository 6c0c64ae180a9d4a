#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// A save in place run in a child process that is killed (SIGKILL) at one of the save's system
// calls, as a crash or a power cut would stop it. The child does nothing but the save and ends
// with _exit, so it needs no application object.
struct ChildSave {
    enum End { Killed, Saved, Failed, Lost };
    End end = Lost;
    // Counted by a save that ran to its end: its system calls, and which of them was the
    // rename that put its journal in place (1-based).
    int calls = 0;
    int journalRename = 0;
};

// Kills the child just before its stopAt-th system call (1-based; 0 lets the save end, -1 stops
// at the call right after the journal is in place). Each write writes at most chunk bytes
// (0: all it is given), so that a large file is written in many steps.
ChildSave SaveInChildProcess(const QString &name, const QByteArray &bytes, int stopAt, size_t chunk = 0);
