// The engine of `nembrel --find`, without the window's libraries, for timing.
#include "search/FindCommand.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nembrel"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunFindCommand(QCoreApplication::arguments(), out, err).value_or(2);
}
