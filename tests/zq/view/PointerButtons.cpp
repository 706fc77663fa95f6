/*
 * Injects pointer button events through the X test extension, then runs the message loop so that
 * the framework reacts before the caller goes on.
 */
#include "PointerButtons.h"

#include "RealMouse.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace dorvane::test
{
namespace
{
bool sendButton (PointerButton button, bool down)
{
    // Opened once and kept; a failed open also stays null for later calls.
    static Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XTestFakeButtonEvent (display, static_cast<unsigned int> (button), down ? True : False, CurrentTime);
    XSync (display, False);
    dispatchFor (100);
    return true;
}
} // namespace

bool pressPointerButton (PointerButton button) { return sendButton (button, true); }
bool releasePointerButton (PointerButton button) { return sendButton (button, false); }
} // namespace dorvane::test
