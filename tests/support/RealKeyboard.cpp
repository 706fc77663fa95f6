/*
 * Sends key presses through the X test extension on a display connection of its own, apart from
 * the framework's. Each step flushes the request to the server and then runs the message loop for
 * a moment, so that the framework handles the event before the next one is sent. The callers
 * therefore have to be on the message thread.
 */
#include "RealKeyboard.h"

#include <tests/support/MessageLoop.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace dorvane::test
{
namespace
{
Display* keyboardDisplay()
{
    // Opened at the first call and kept for the rest of the process. A failed open is kept too,
    // and later calls return null again.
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

    return XK_Escape;
}

void sendKey (Display* display, KeySym symbol, bool down)
{
    XTestFakeKeyEvent (display, XKeysymToKeycode (display, symbol), down ? True : False, CurrentTime);
    // The server must have handled the key event before the dispatching starts, or the wait could
    // pass with the request still in Xlib's buffer.
    XSync (display, False);
    dorvane::test::dispatchFor (30);
}
} // namespace

bool pressKey (TestKey key, bool withShift)
{
    auto* display = keyboardDisplay();

    if (display == nullptr)
        return false;

    // Shift goes down before the key and up after it, so that the key event carries the shift
    // state.
    if (withShift)
        sendKey (display, XK_Shift_L, true);

    sendKey (display, toKeySym (key), true);
    sendKey (display, toKeySym (key), false);

    if (withShift)
        sendKey (display, XK_Shift_L, false);

    dorvane::test::dispatchFor (100);
    return true;
}

bool typeText (const juce::String& text)
{
    auto* display = keyboardDisplay();

    if (display == nullptr)
        return false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // Text before an unsupported character has already been typed when this returns false. No
        // key is left held, since both checks come before shift goes down.
        if (c < 0x20 || c > 0x7e)
            return false;

        // Printable ASCII characters are their own key symbols.
        const auto symbol = static_cast<KeySym> (c);
        const auto code = XKeysymToKeycode (display, symbol);

        if (code == 0)
            return false;

        // Compares with what the key gives without shift. For 'A' (0x41) the key's plain symbol is
        // 'a' (0x61), so shift is needed; for 'a' they are equal and it is not.
        const auto shifted = XkbKeycodeToKeysym (display, code, 0, 0) != symbol;

        if (shifted)
            sendKey (display, XK_Shift_L, true);

        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XSync (display, False);
        dorvane::test::dispatchFor (20);

        if (shifted)
            sendKey (display, XK_Shift_L, false);
    }

    dorvane::test::dispatchFor (100);
    return true;
}
} // namespace dorvane::test
