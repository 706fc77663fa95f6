#include <platform/FileAttributes.h>

#include <sys/stat.h>

namespace platform
{
bool fileExists (const juce::File& file)
{
    struct stat info
    {};
    return file.getFullPathName().isNotEmpty()
           && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

bool setFileHidden (const juce::File& file)
{
    // Hidden means a leading dot on Linux; there is no attribute to set.
    return fileExists (file);
}
} // namespace platform
