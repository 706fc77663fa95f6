/*
 * Rings the bell over a short-lived display connection, flushing the request before closing it.
 */
#include <platform/AlertSound.h>

#include <X11/Xlib.h>

namespace platform
{
void playAlertSound()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    XBell (display, 0);
    XFlush (display);
    XCloseDisplay (display);
}
} // namespace platform
