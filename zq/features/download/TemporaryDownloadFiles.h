#pragma once

#include <juce_core/juce_core.h>

namespace zq::Features::Download
{
/**
    The temporary files of file downloads: "<target name>.<job id>.tmp" beside the target.
    Job ids restart at 1 in every run, so files of this form left by a run that ended early are
    stale and are cleared from a folder before the engine writes there.
*/
class TemporaryDownloadFiles
{
public:
    /** The temporary file of the job for the target: Setup.exe and job 7 give Setup.exe.7.tmp. */
    [[nodiscard]] static juce::File getTemporaryFile (const juce::File& target, int jobId);

    /** True for a name "<something>.<digits>.tmp". */
    [[nodiscard]] static bool isTemporaryFileName (const juce::String& fileName);

    /** Deletes every file of the folder (not its subfolders) with a temporary file's name; returns how many went. */
    static int removeStaleFiles (const juce::File& folder);
};
} // namespace zq::Features::Download
