#pragma once

/*
    Write-back of a file while it is being written: each full window of its bytes is handed to
    the disk at once, without waiting for it, so that the sync before the file is moved into place
    finds little left to write and the writer goes on at its own pace.

    On Linux each window goes to sync_file_range() with SYNC_FILE_RANGE_WRITE, through a read-only
    descriptor of the file opened when the object is made. A file that cannot be opened gets no
    early write-back; that changes only when its bytes reach the disk, never what is written.
*/

#include <juce_core/juce_core.h>

namespace platform
{
/** Hands the full windows of a file being written to the disk as they fill. */
class FileWriteBack
{
public:
    /** The size of one window: 8 MiB. */
    static constexpr long long window = 8LL * 1024 * 1024;

    /** Opens the file (which must exist) for the write-back. */
    explicit FileWriteBack (const juce::File& file);

    ~FileWriteBack();

    /** Reports the bytes written so far; hands every window now full to the disk. */
    void written (long long total);

    /** How many bytes from the start have been handed to the disk: whole windows only. */
    long long getHandedOver() const noexcept { return windowStart; }

private:
    const int fd;
    long long windowStart = 0;

    JUCE_DECLARE_NON_COPYABLE (FileWriteBack)
};
} // namespace platform
