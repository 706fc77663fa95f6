#pragma once

/*
    Quit requests from outside the program: SIGTERM (a logout, kill, a service manager) and SIGHUP
    (the terminal or the session went away). Instead of ending the process at once, each such
    signal becomes one call of the owner's quit request on the message thread, so the program
    leaves the way closing its window makes it leave.

    On Linux the signal handler only writes the signal's number into a pipe (all it may safely
    do); a watcher thread reads the pipe and posts the call to the message thread. One object may
    exist at a time. Its destruction restores the signals' earlier actions and joins the watcher;
    a call still queued for the message thread then does nothing.
*/

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <thread>

namespace platform
{
/** Turns SIGTERM and SIGHUP into quit requests on the message thread while it exists. */
class QuitSignals
{
public:
    /** Installs the handlers; onQuitRequest runs on the message thread once per signal. */
    explicit QuitSignals (std::function<void()> onQuitRequest);

    /** Restores the earlier signal actions; no quit request runs after this. */
    ~QuitSignals();

    /** False when the handlers could not be installed (the signals then keep their actions). */
    bool isActive() const noexcept { return active; }

private:
    void watch();

    std::shared_ptr<std::function<void()>> quitRequest;
    int readEnd = -1;
    int writeEnd = -1;
    bool active = false;
    std::thread watcher;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
} // namespace platform
