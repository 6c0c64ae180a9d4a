#include "app/Application.h"
#include "search/FindCommand.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <optional>

namespace {
// Options ask for an answer on the command line, which must work without a display.
std::optional<int> answerOnCommandLine(int &argc, char *argv[])
{
    bool hasOption = false;
    for (int i = 1; i < argc; ++i)
        hasOption = hasOption || QByteArray(argv[i]).startsWith("--");
    if (!hasOption)
        return std::nullopt;
    QCoreApplication core(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunFindCommand(QCoreApplication::arguments(), out, err);
}
} // namespace

int main(int argc, char *argv[])
{
    if (const auto code = answerOnCommandLine(argc, argv))
        return *code;
    QApplication app(argc, argv);
    return RunNembrel(app);
}
