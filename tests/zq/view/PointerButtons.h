#pragma once

/*
    Presses and releases of any pointer button through the X test extension, for tests that need
    more than the left-button click of RealMouse.h. The pointer stays where it is.
*/
namespace dorvane::test
{
/** Pointer buttons by their X numbers. */
enum class PointerButton
{
    left = 1,
    right = 3
};

/** Presses the button where the pointer is and lets the framework see it. */
bool pressPointerButton (PointerButton button);

/** Releases the button and lets the framework see it. */
bool releasePointerButton (PointerButton button);
} // namespace dorvane::test
