#include "app/Application.h"
#include "search/FindCommand.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <optional>

#include <sys/resource.h>

namespace
{
// Options ask for an answer on the command line, which must work without a display.
std::optional<int> answerOnCommandLine(int &argc, char *argv[])
{
    if (!HasCommandLineOption(argc, argv))
        return std::nullopt;
    QCoreApplication core(argc, argv);
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) ||
        !err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 2;
    return RunFindCommand(RawArguments(argc, argv), out, err);
}

// The walk keeps a descriptor open for each folder whose subfolders are still
// to be opened; deep trees need more than the usual soft limit of 1,024.
void raiseDescriptorLimit()
{
    struct rlimit limit;
    constexpr rlim_t kEnough = 65536;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < kEnough &&
        limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = qMin(limit.rlim_max, kEnough);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}
} // namespace

int main(int argc, char *argv[])
{
    raiseDescriptorLimit();
    if (const auto code = answerOnCommandLine(argc, argv))
        return *code;
    QApplication app(argc, argv);
    return RunNembrel(app);
}
