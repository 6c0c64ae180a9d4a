#pragma once

#include <functional>

// Runs work on a thread of its own while the calling (user-interface) thread keeps painting
// and serving timers; user input and socket notifications wait until the work is done, so no
// command and no message from another program is handled inside another command. Returns
// when work has finished; an exception thrown by work is passed on to the caller.
void RunOffUiThread(const std::function<void()> &work);
