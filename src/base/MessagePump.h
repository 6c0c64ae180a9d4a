#pragma once

// Processes pending events until at least the given time has passed (at least once).
void PumpMessagesFor(int milliseconds);
