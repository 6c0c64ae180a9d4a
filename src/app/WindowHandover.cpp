#include "app/WindowHandover.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <unistd.h>

namespace
{

constexpr const char *kWindowProgram = "nembrel-window";

// This program's folder with a trailing slash; empty when the kernel does not say.
std::string ownFolder()
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return std::string();
    std::string path(buffer, size_t(length));
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

std::string WindowProgramPath()
{
    std::string folder = ownFolder();
    // Never a path relative to the working folder.
    if (folder.empty())
        return NEMBREL_WINDOW_INSTALLED_PATH;
    const std::string beside = folder + kWindowProgram;
    if (::access(beside.c_str(), F_OK) == 0)
        return beside;
    // "../libexec/nembrel" from ".../bin/": each ".." takes away a folder, so that a message names a plain
    // path.
    std::string_view relative = NEMBREL_WINDOW_FOLDER_FROM_BIN;
    while (relative.starts_with("../") && folder.size() > 1) {
        folder.erase(folder.rfind('/', folder.size() - 2) + 1);
        relative.remove_prefix(3);
    }
    return folder + std::string(relative) + "/" + kWindowProgram;
}

int HandOverToWindow(char *argv[])
{
    const std::string program = WindowProgramPath();
    ::execv(program.c_str(), argv);
    const int error = errno;
    std::fprintf(stderr, "nembrel: cannot start the window program %s: %s\n", program.c_str(),
                 std::strerror(error));
    return error == ENOENT ? 127 : 126;
}
