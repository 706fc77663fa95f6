/*
 * Deletes the file in the destructor unless committed is set; a refused rename leaves it unset, so
 * the file still goes and commitTo can be tried again.
 */
#include "ScopedTemporaryFile.h"

#include <platform/FileReplacement.h>

namespace zq::Utils
{
ScopedTemporaryFile::ScopedTemporaryFile (juce::File fileToUse) :
    file (std::move (fileToUse))
{
}

ScopedTemporaryFile::~ScopedTemporaryFile()
{
    if (! committed)
        (void) file.deleteFile();
}

bool ScopedTemporaryFile::commitTo (const juce::File& target)
{
    if (committed || ! platform::replaceByRename (file, target))
        return false;

    committed = true;
    return true;
}
} // namespace zq::Utils
