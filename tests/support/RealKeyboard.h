#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*
    Real key presses for tests on an X server: the X test extension presses and releases keys as
    a keyboard would, and the server sends the key events to the window that has the input focus.
*/
namespace dorvane::test
{
/** Keys that the tests press. */
enum class TestKey
{
    escape,
    returnKey,
    tab
};

/** Presses and releases the key, with shift held when asked, and lets the framework see it. */
bool pressKey (TestKey key, bool withShift = false);

/** Types the text (printable ASCII) key by key, with shift where a character needs it. */
bool typeText (const juce::String& text);
} // namespace dorvane::test
