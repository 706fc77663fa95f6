#pragma once

#include <juce_core/juce_core.h>

namespace zq::VQAPI
{
/**
    Extracts a downloaded sound-bank archive (a zip file) into the sound bank's folder, entry by
    entry in index order, overwriting what is there.

    Nothing of an archive reaches outside the folder: entries that are symbolic links, name an
    absolute path or the home folder, contain a ".." step, or whose folder leads through a
    symbolic link are skipped. Every file is written beside its target and moved into place
    once complete, and the bytes written are bounded: an entry that would go over the bound
    fails the extraction and leaves no partly written file.
*/
class SoundbankArchiveExtractor
{
public:
    /** The bound of the bytes that one archive may bring: 4 GiB. */
    static constexpr juce::int64 defaultMaxExtractedBytes = juce::int64 (4) << 30;

    /** Extracts the archive into the folder; stops at the first entry that fails. */
    [[nodiscard]] static juce::Result extract (const juce::File& archive, const juce::File& folder, juce::int64 maxExtractedBytes = defaultMaxExtractedBytes);

    /** True when the entry's name may be extracted at all (no absolute path, no ".." step). */
    [[nodiscard]] static bool isPlainEntryName (const juce::String& name);
};
} // namespace zq::VQAPI
