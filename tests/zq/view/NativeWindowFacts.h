#pragma once

#include <juce_core/juce_core.h>

/*
    What the X server knows of a window, asked over a display connection of the test's own: where
    it sits in the window tree and whose transient it is. (Window types and states are left out:
    on a server without a window manager nobody has made their atoms, so the framework sets none.)
*/
namespace dorvane::test
{
/** The facts of one X window. */
struct NativeWindowFacts
{
    bool exists = false; /**< The server knows the window. */
    unsigned long parent = 0; /**< Its parent in the window tree. */
    unsigned long root = 0; /**< The root window of its screen. */
    unsigned long transientFor = 0; /**< Its WM_TRANSIENT_FOR owner; 0 when it has none. */
};

/** Asks the server about the window (by its X id). */
[[nodiscard]] NativeWindowFacts getNativeWindowFacts (unsigned long window);
} // namespace dorvane::test
