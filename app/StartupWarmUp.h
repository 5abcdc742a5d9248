// SPDX-License-Identifier: MIT
#pragma once

class QImage;

// What the start-up needs before its first paint and can make without the
// application object, begun on a thread of its own at the program's entry
// while the application object is made: the splash's image decoded (a few
// milliseconds of inflating 630 x 387 pixels otherwise spent on the
// window's thread before anything shows).
class StartupWarmUp {
public:
    // Once, after the compiled resources are registered.
    static void begin();
    // The splash's artwork: the decoded image once it is ready, or decoded
    // here when nothing was begun (the start-up driven by a test).
    static QImage splashImage();
    // Waits for the thread to end (at the latest as the program ends).
    static void end();
};
