#pragma once

#include "DownloadManager.h"

namespace zq::Features::Download
{
/**
    A group of download jobs that run at most maxConcurrent at a time, each with 3 attempts and
    the batch's priority. Made by DownloadManager::createBatch; must not outlive its manager.
*/
class DownloadBatch
{
public:
    /** A batch of the manager (not owned). */
    DownloadBatch (DownloadManager& owner, juce::String batchName, int maxConcurrent, DownloadPriority batchPriority);

    /** Enqueues one file job of this batch. */
    std::shared_ptr<DownloadOperation> downloadToFileInBatch (const juce::URL& url,
                                                              const juce::File& file,
                                                              DownloadManager::CompletionCallback onComplete,
                                                              DownloadManager::ProgressCallback onProgress,
                                                              bool skipIfExists,
                                                              bool overwriteExisting,
                                                              DownloadDescriptor descriptor);

    /** The mean progress of the batch's operations; 0.0 when there is none. */
    [[nodiscard]] float getProgress() const;

    /** Operations started minus those that ended. */
    [[nodiscard]] int getRemainingCount() const;

    /** Waits for every operation started so far. */
    void waitForAll();

    /** Marks the batch cancelled and cancels every operation. */
    void cancelAll();

    /** The batch's name. */
    [[nodiscard]] const juce::String& getName() const noexcept { return name; }

    /** The state shared with the batch's jobs. */
    [[nodiscard]] const std::shared_ptr<DownloadBatchState>& getState() const noexcept { return state; }

private:
    DownloadManager* manager = nullptr;
    juce::String name;
    DownloadPriority priority = DownloadPriority::Normal;
    std::shared_ptr<DownloadBatchState> state = std::make_shared<DownloadBatchState>();
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<DownloadOperation>> operations;
};
} // namespace zq::Features::Download
