/*
 * Moves the pointer and works its buttons through the X test extension, on a display connection
 * opened once and kept. Each request is synced with the server and followed by a stretch of
 * dispatching, so that the framework has time to handle the resulting events before the caller
 * goes on.
 */
#include "RealMouse.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace dorvane::test
{
namespace
{
Display* testDisplay()
{
    static Display* display = XOpenDisplay (nullptr);
    return display;
}
} // namespace

bool movePointerTo (juce::Point<int> screenPosition)
{
    auto* display = testDisplay();

    if (display == nullptr)
        return false;

    // X counts in physical pixels. On a single display at scale 2 with its origin at 0, the
    // logical point (100, 50) becomes (200, 100).
    const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPosition);
    // Screen -1 means the screen that the pointer is on.
    XTestFakeMotionEvent (display, -1, physical.x, physical.y, CurrentTime);
    XSync (display, False);
    dispatchFor (100);
    return true;
}

namespace
{
bool sendButton (PointerButton button, bool down, int dispatchMs)
{
    auto* display = testDisplay();

    if (display == nullptr)
        return false;

    XTestFakeButtonEvent (display, static_cast<unsigned int> (button), down ? True : False, CurrentTime);
    XSync (display, False);
    dispatchFor (dispatchMs);
    return true;
}
} // namespace

bool clickPointer()
{
    // The release is sent only if the press could be sent.
    return sendButton (PointerButton::left, true, 50) && sendButton (PointerButton::left, false, 100);
}

bool pressPointerButton (PointerButton button)
{
    return sendButton (button, true, 100);
}

bool releasePointerButton (PointerButton button)
{
    return sendButton (button, false, 100);
}
} // namespace dorvane::test
