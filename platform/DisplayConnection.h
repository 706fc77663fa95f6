#pragma once

/*
    The framework's connection to the display server.

    On Linux the framework's X11 connection buffers requests until it next waits for the server
    (at the latest when the message loop runs). A window shown during a long start-up therefore
    reaches the screen only once the start-up is over; sending the buffered requests right after
    showing it lets the server map the window while the program goes on.
*/

namespace platform
{
/** Sends the requests buffered on the framework's display connection; nothing without one. */
void sendBufferedDisplayRequests();
} // namespace platform
