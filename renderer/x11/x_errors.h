// X errors of the program's connection: the window drawn on can vanish at any time, and an error
// means it has; the frame loop ends on one.
#pragma once

// Sends every X error of the process to the flag below, in place of Xlib's exit.
void watch_x_errors();

// Whether an X error has come since the start or since forget_x_errors.
bool x_error_seen();

// The errors so far were expected (a canvas the server could not make).
void forget_x_errors();
