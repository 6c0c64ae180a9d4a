// The engine of `nembrel --find`, without the window's libraries, for timing.
#include "search/FindCommand.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return 2;
    return RunFindCommand(RawArguments(argc, argv), out, err).value_or(2);
}
