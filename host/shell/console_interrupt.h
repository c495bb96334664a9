// Ctrl-C and Ctrl-Break at the console: the run ends early and writes nothing more.
#pragma once

// From the calling thread, which plays the transitions: gives it its message queue, so that an
// interrupt can reach it at any time, and handles the console's Ctrl-C and Ctrl-Break. An
// interrupt cuts a transition short as a press of the space bar does, ends a window's or a
// dialog's message loop, and is seen by WasInterrupted.
void WatchForInterrupt();

bool WasInterrupted();
