/*
 * Drives the real X pointer and the JUCE message loop for tests. Each event is sent, synced and
 * then given dispatch time, so its effects are visible on return.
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

void dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool movePointerTo (juce::Point<int> screenPosition)
{
    auto* display = testDisplay();

    if (display == nullptr)
        return false;

    // The framework works in logical points, XTest in physical pixels.
    const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPosition);
    XTestFakeMotionEvent (display, -1, physical.x, physical.y, CurrentTime);
    XSync (display, False);
    dispatchFor (100);
    return true;
}

bool clickPointer()
{
    auto* display = testDisplay();

    if (display == nullptr)
        return false;

    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XSync (display, False);
    // Lets the press be handled by itself, so the button goes through its down state before the
    // release.
    dispatchFor (50);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
    dispatchFor (100);
    return true;
}
} // namespace dorvane::test
