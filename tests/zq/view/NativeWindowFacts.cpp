#include "NativeWindowFacts.h"

// Last: the X headers define macros (None, Bool, Status, ...) that other headers do not expect.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace dorvane::test
{
namespace
{
bool errorSeen = false;

int noteError (Display*, XErrorEvent*)
{
    errorSeen = true;
    return 0;
}
} // namespace

NativeWindowFacts getNativeWindowFacts (unsigned long window)
{
    NativeWindowFacts facts;
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return facts;

    // The framework's windows live on another connection: make sure the server has seen all of
    // its requests before asking.
    XSync (display, False);

    errorSeen = false;
    const auto previousHandler = XSetErrorHandler (noteError);

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int childCount = 0;

    if (XQueryTree (display, (::Window) window, &root, &parent, &children, &childCount) != 0 && ! errorSeen)
    {
        facts.exists = true;
        facts.root = root;
        facts.parent = parent;

        ::Window owner = 0;

        if (XGetTransientForHint (display, (::Window) window, &owner) != 0)
            facts.transientFor = owner;
    }

    if (children != nullptr)
        XFree (children);

    XSync (display, False);
    XSetErrorHandler (previousHandler);
    XCloseDisplay (display);
    return facts;
}
} // namespace dorvane::test
