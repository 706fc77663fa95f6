#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::View::Utils
{
/** The framework's asynchronous warning box with the title, the message and one "OK" button. */
void showOkAlert (const juce::String& title, const juce::String& message);

/** With a message, a warning box titled "Assertion failed"; nothing for null. Returns 0. */
int showAssertionAlert (const juce::String* message);

/** The same; the first argument is ignored. */
int showAssertionAlert (const void* ignored, const juce::String* message);

/** With a message, a warning box titled "ERROR"; nothing for null. Returns 0. */
int showErrorAlert (const juce::String* message);

/** The same; the first argument is ignored. */
int showErrorAlert (const void* ignored, const juce::String* message);

/**
    Tells the user the internet cannot be reached, unless a modal component is up. May be called
    on any thread: the box is always shown on the message thread.
*/
void showInternetUnreachableAlert();

/** The title and message of showInternetUnreachableAlert. */
inline constexpr const char* internetUnreachableTitle = "Cannot Reach Internet";
inline constexpr const char* internetUnreachableMessage = "The requested service requires an internet connection. "
                                                          "Please check your internet connection, or firewall settings, and try again.";
} // namespace zq::View::Utils
