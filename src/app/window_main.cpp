// `nembrel-window`: the window, started by `nembrel` with the user's command line.
#include "app/Application.h"
#include "app/CommandLineStart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    RaiseDescriptorLimit();
    if (const auto code = AnswerOnCommandLine(argc, argv))
        return *code;
    QApplication app(argc, argv);
    return RunNembrel(app);
}
