// Stands in for the window program: writes its process id and its arguments,
// each ended by a NUL, to the file named by NEMBREL_PROBE_OUT and exits with
// the code in NEMBREL_PROBE_EXIT.
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

int main(int argc, char *argv[])
{
    const char *outName = std::getenv("NEMBREL_PROBE_OUT");
    const char *exitCode = std::getenv("NEMBREL_PROBE_EXIT");
    if (!outName || !exitCode)
        return 99;
    FILE *out = std::fopen(outName, "wb");
    if (!out)
        return 98;
    std::fprintf(out, "%ld", long(::getpid()));
    std::fputc('\0', out);
    for (int i = 0; i < argc; ++i) {
        std::fputs(argv[i], out);
        std::fputc('\0', out);
    }
    if (std::fclose(out) != 0)
        return 97;
    return std::atoi(exitCode);
}
