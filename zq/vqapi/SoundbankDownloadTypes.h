#pragma once

#include <juce_core/juce_core.h>

/*
    The hints and records of the sound-bank downloader: what its broadcasts say and carry, one
    queued job and one pending file download.
*/
namespace zq::VQAPI
{
/** What a broadcast of the sound-bank coordinator tells. */
enum class SoundbankDownloadHint : int
{
    SoundbankStarted = 0, ///< a job has its document and starts on the content
    SoundbankProgress = 1, ///< a job's progress (the archive's path while the archive downloads)
    SoundbankFinished = 2, ///< a job ended with its result code
    JobDone = 3, ///< a job worker finished a job, whatever its outcome
    InventoryStarted = 4, ///< an inventory download starts (no payload)
    InventoryFinished = 5 ///< an inventory download ended with its status
};

/** The payload of every broadcast that has one. */
struct SoundbankDownloadNotificationData
{
    juce::String slug; ///< the sound bank's slug; empty for inventory broadcasts
    juce::String file; ///< the archive's full path while an archive download reports progress
    float progress = 0.0f; ///< 0 to 1
    int result = 0; ///< a finished job's result code or an inventory download's status
};

/** One queued job: a sound bank and its own folder. */
struct SoundbankJob
{
    juce::String slug;
    juce::File folder;
};

/** One pending file download. */
struct FileDownload
{
    juce::URL url;
    juce::File file;
};
} // namespace zq::VQAPI
