#pragma once

#include <functional>

// Runs work on a thread of its own while the calling (user-interface) thread keeps painting
// and serving timers and sockets; user input waits until the work is done, so no command can
// start inside another. Returns when work has finished; an exception thrown by work is
// passed on to the caller.
void RunOffUiThread(const std::function<void()> &work);
