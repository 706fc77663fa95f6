#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/*
    Helpers for tests that drive a real program's windows on an X server (Xvfb, with no window
    manager). They talk to the server over a display connection of their own, so they see the
    windows of any process, this one included, the way a window manager would.

    Window titles are what the program set as WM_NAME (the framework sets that one, encoded as
    UTF8_STRING) or _NET_WM_NAME. Windows are looked for among the root window's children and,
    for window managers that wrap every window in a frame, their descendants a few levels down.

    The waits poll every 20 ms. Called on the framework's message thread they run its dispatch
    loop in between, so that windows of this very process keep working while the test waits.
*/
namespace dorvane::test
{
/** Which windows count. */
enum class WindowVisibility
{
    viewableOnly, /**< Only windows that are mapped and whose ancestors are all mapped. */
    anyState /**< Mapped or not. */
};

/**
    Makes the atoms of the window manager protocols (WM_PROTOCOLS, WM_DELETE_WINDOW, ...) exist
    on the X server for as long as this process runs.

    The framework only looks these atoms up, without creating them, when it connects to a
    display; on a bare X server no window manager has made them, and the framework's windows
    then neither announce WM_DELETE_WINDOW nor understand it. Call this before the program
    under test (or this process's first window) connects. False when there is no display.
*/
[[nodiscard]] bool internWindowManagerAtoms();

/** The windows whose WM_NAME or _NET_WM_NAME equals this title (empty when there is no display). */
[[nodiscard]] std::vector<unsigned long> findTopLevelWindows (const juce::String& title,
                                                              WindowVisibility visibility = WindowVisibility::viewableOnly);

/** Waits until a window of this title exists; false when the time ran out first. */
[[nodiscard]] bool waitForWindow (const juce::String& title,
                                  int timeoutMilliseconds,
                                  WindowVisibility visibility = WindowVisibility::viewableOnly);

/** Waits until no window of this title is left; false when the time ran out first. */
[[nodiscard]] bool waitForNoWindow (const juce::String& title,
                                    int timeoutMilliseconds,
                                    WindowVisibility visibility = WindowVisibility::viewableOnly);

/**
    Asks a window to close the way a window manager does when the user clicks its close
    button: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW. False when the window is
    gone or does not take part in that protocol.
*/
[[nodiscard]] bool requestClose (unsigned long window);

/** Waits until a window manager runs on the display (it names its check window on the root window). */
[[nodiscard]] bool waitForWindowManager (int timeoutMilliseconds);

/** Where the window lies on the screen, in pixels of the X server (empty when it is gone). */
[[nodiscard]] juce::Rectangle<int> getScreenBounds (unsigned long window);

/** What the screen shows now, every pixel of the root window (a null image without a display). */
[[nodiscard]] juce::Image captureScreen();
} // namespace dorvane::test
