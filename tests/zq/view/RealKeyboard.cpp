/*
 * Types single keys as X key events on a display connection of its own. pressKey orders the
 * events, and sendKey sends each one and runs the message loop so the framework handles it before
 * the next.
 */
#include "RealKeyboard.h"

#include <tests/support/MessageLoop.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace dorvane::test
{
namespace
{
Display* keyboardDisplay()
{
    static Display* display = XOpenDisplay (nullptr);
    return display;
}

KeySym toKeySym (TestKey key)
{
    switch (key)
    {
        case TestKey::escape: return XK_Escape;
        case TestKey::returnKey: return XK_Return;
        case TestKey::tab: return XK_Tab;
    }

    // Reached only by a value outside the enum.
    return XK_Escape;
}

void sendKey (Display* display, KeySym symbol, bool down)
{
    XTestFakeKeyEvent (display, XKeysymToKeycode (display, symbol), down ? True : False, CurrentTime);
    XSync (display, False);
    dorvane::test::dispatchFor (30);
}
} // namespace

bool pressKey (TestKey key, bool withShift)
{
    auto* display = keyboardDisplay();

    if (display == nullptr)
        return false;

    // Shift goes down before the key and comes up after it, so both key events carry the modifier.
    if (withShift)
        sendKey (display, XK_Shift_L, true);

    sendKey (display, toKeySym (key), true);
    sendKey (display, toKeySym (key), false);

    if (withShift)
        sendKey (display, XK_Shift_L, false);

    dorvane::test::dispatchFor (100);
    return true;
}
} // namespace dorvane::test
