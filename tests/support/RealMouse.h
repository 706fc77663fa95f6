#pragma once

#include <tests/support/MessageLoop.h>

#include <juce_gui_basics/juce_gui_basics.h>

/*
    Real pointer input for tests on an X server: the X test extension moves the pointer and
    presses its buttons as a device would, so the server sends the usual enter, leave, motion and
    button events to whatever window lies under the pointer.
*/
namespace dorvane::test
{
/** Moves the pointer to the screen point (logical pixels) and lets the framework see it. */
bool movePointerTo (juce::Point<int> screenPosition);

/** Presses and releases the left button where the pointer is, letting the framework see both. */
bool clickPointer();

/** Pointer buttons by their X numbers. */
enum class PointerButton
{
    left = 1,
    right = 3
};

/** Presses the button where the pointer is (which stays there) and lets the framework see it. */
bool pressPointerButton (PointerButton button);

/** Releases the button and lets the framework see it. */
bool releasePointerButton (PointerButton button);

} // namespace dorvane::test
