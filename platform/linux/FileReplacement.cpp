/*
 * Swaps a finished file into place with one rename and flushes a folder's entries to disk,
 * reporting failure as false.
 */
#include <platform/FileReplacement.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{
bool replaceByRename (const juce::File& source, const juce::File& target)
{
    if (source.getFullPathName().isEmpty() || target.getFullPathName().isEmpty())
        return false;

    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool syncFolder (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return false;

    const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return false;

    // Syncing the folder makes a rename inside it durable; the result is kept before close can
    // run.
    const auto synced = ::fsync (fd) == 0;
    ::close (fd);
    return synced;
}
} // namespace platform
