#pragma once

/*
    Launcher: opening a web address in the user's browser and a folder in the file manager.

    On Linux both go through xdg-open, started directly with an argument vector (never through a
    shell), in its own session and without waiting for it. Web addresses are checked first: only
    http and https addresses with a host are opened, made of the characters a URI may contain
    (no spaces, no control characters, nothing outside ASCII: callers percent-encode), and without
    user credentials before the host.
*/

#include <juce_core/juce_core.h>

namespace platform
{
/** Opens an http or https address in the browser; false when refused or xdg-open cannot start. */
[[nodiscard]] bool openUrlInBrowser (const juce::String& address);

/** Opens an existing folder in the file manager; false when it is not one or cannot be opened. */
[[nodiscard]] bool openFolderInFileManager (const juce::File& folder);

/** True for the web addresses openUrlInBrowser accepts. */
[[nodiscard]] bool isOpenableWebAddress (const juce::String& address);
} // namespace platform
