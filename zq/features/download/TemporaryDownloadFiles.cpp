/*
 * Names the temporary files of downloads, recognises such names and clears leftovers from a
 * folder, with one name pattern behind all three.
 */
#include "TemporaryDownloadFiles.h"

namespace zq::Features::Download
{
juce::File TemporaryDownloadFiles::getTemporaryFile (const juce::File& target, int jobId)
{
    if (target.getFullPathName().isEmpty())
        return {};

    return target.getParentDirectory().getChildFile (target.getFileName() + "." + juce::String (jobId) + ".tmp");
}

bool TemporaryDownloadFiles::isTemporaryFileName (const juce::String& fileName)
{
    if (! fileName.endsWith (".tmp"))
        return false;

    const auto stem = fileName.dropLastCharacters (4);
    const auto dot = stem.lastIndexOfChar ('.');

    // -1 means no dot and 0 an empty target name: "report.tmp" and ".7.tmp" are refused, while
    // "Setup.exe.7.tmp" has its dot at 9 and passes.
    if (dot <= 0)
        return false;

    const auto digits = stem.substring (dot + 1);
    return digits.isNotEmpty() && digits.containsOnly ("0123456789");
}

int TemporaryDownloadFiles::removeStaleFiles (const juce::File& folder)
{
    if (! folder.isDirectory())
        return 0;

    int removed = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.tmp", juce::File::findFiles))
    {
        const auto& file = entry.getFile();

        // The wildcard also finds .tmp files of other forms, so the name check must come before
        // the deletion.
        if (! entry.isHidden() && isTemporaryFileName (file.getFileName()) && ! file.isSymbolicLink() && file.deleteFile())
            ++removed;
    }

    return removed;
}
} // namespace zq::Features::Download
