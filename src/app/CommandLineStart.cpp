/*
 * Work done before the window exists: raising the open-file limit and answering command lines that
 * need no display.
 */
#include "app/CommandLineStart.h"

#include "search/FindCommand.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <sys/resource.h>

void RaiseDescriptorLimit()
{
    struct rlimit limit;
    constexpr rlim_t kEnough = 65536;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < kEnough &&
        limit.rlim_cur < limit.rlim_max) {
        // With a soft limit of 1,024, a hard limit of 4,096 gives 4,096, and one of 524,288 gives
        // 65,536.
        limit.rlim_cur = qMin(limit.rlim_max, kEnough);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::optional<int> AnswerOnCommandLine(int &argc, char *argv[])
{
    if (!HasCommandLineOption(argc, argv))
        return std::nullopt;
    // Built only after the early return, since a process may hold just one application object.
    QCoreApplication core(argc, argv);
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) ||
        !err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 2;
    return RunFindCommand(RawArguments(argc, argv), out, err);
}
