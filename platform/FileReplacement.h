#pragma once

/*
    File replacement: putting a finished file in the place of another and making that last.

    On Linux the replacement is one rename(): the target is replaced, never first removed, so a
    reader finds either the old file or the whole new one, never none. Both files must lie in one
    file system (a file written beside its target does). The rename is durable only once the
    folder that holds both names is synced; a file's own data is synced by whoever wrote it.
*/

#include <juce_core/juce_core.h>

namespace platform
{
/** Renames the source over the target in one step; false when the rename is refused. */
[[nodiscard]] bool replaceByRename (const juce::File& source, const juce::File& target);

/** Makes the folder's entries (a rename just done) durable; false when it could not be synced. */
bool syncFolder (const juce::File& folder);
} // namespace platform
