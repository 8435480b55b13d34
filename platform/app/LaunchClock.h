#pragma once
// How long the process has been running, counted from its exec rather than from main:
// loading the shared libraries is part of what a player waits for before the first frame.
namespace platform {

// Milliseconds since the process started. From the kernel's record of the start where
// /proc has it (whole clock ticks, so at most a tick late), else since this library's
// static initialisation.
double MillisecondsSinceLaunch();

}  // namespace platform
