#pragma once

/*
    File attributes: whether a path names something, and marking a file as hidden.

    On Linux existence follows stat(): a file or a folder exists, a dangling symbolic link does
    not. There is no hidden attribute: a file is hidden when its name starts with a dot, and the
    callers' fixed names do not, so setFileHidden only reports whether the file exists.
*/

#include <juce_core/juce_core.h>

namespace platform
{
/** True when the path names an existing file or folder (links followed). */
bool fileExists (const juce::File& file);

/** Marks the file as hidden where the system has such a mark; on Linux only checks it exists. */
bool setFileHidden (const juce::File& file);
} // namespace platform
