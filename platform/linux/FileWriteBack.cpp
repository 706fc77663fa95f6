/*
 * Starts write-back of a growing file one full window at a time, without waiting for the disk.
 */
#include <platform/FileWriteBack.h>

#include <fcntl.h>
#include <unistd.h>

namespace platform
{
FileWriteBack::FileWriteBack (const juce::File& file) :
    fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC))
{
}

FileWriteBack::~FileWriteBack()
{
    if (fd >= 0)
        ::close (fd);
}

void FileWriteBack::written (long long total)
{
    if (fd < 0)
        return;

    // A partial window waits until a later total fills it.
    while (total - windowStart >= window)
    {
        ::sync_file_range (fd, windowStart, window, SYNC_FILE_RANGE_WRITE);

        windowStart += window;
    }
}
} // namespace platform
