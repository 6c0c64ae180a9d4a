// `nembrel`: answers the command line on QtCore alone and hands the window
// over to the window program.
#include "app/CommandLineStart.h"
#include "app/WindowHandover.h"

int main(int argc, char *argv[])
{
    RaiseDescriptorLimit();
    if (const auto code = AnswerOnCommandLine(argc, argv))
        return *code;
    return HandOverToWindow(argv);
}
