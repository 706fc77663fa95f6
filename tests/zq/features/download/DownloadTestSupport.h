#pragma once

#include <standins/StandInServer.h>
#include <standins/StandInServices.h>
#include <standins/TemporaryEnvironment.h>
#include <tests/support/MessageLoop.h>
#include <zq/features/download/DownloadBatch.h>
#include <zq/features/download/DownloadManager.h>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dorvane::test
{
namespace download = zq::Features::Download;

/** Lets posted messages run for a moment (for checks that something did not arrive). */
inline void drainMessages (int milliseconds = 200)
{
    dispatchFor (milliseconds);
}

/** Bytes 0, 1, ... 255, 0, 1 ... of the given count. */
inline std::string makeBytes (std::size_t count)
{
    std::string bytes (count, '\0');

    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char> ((i * 7 + i / 251) & 0xff);

    return bytes;
}

inline std::string readFile (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.getSize() == 0 ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** What the callbacks of a job saw, each recorded on the thread it ran on. */
struct CallbackLog
{
    std::vector<download::DownloadResult> completions;
    std::vector<download::DownloadProgress> progress;
    bool allOnMessageThread = true;

    download::DownloadManager::CompletionCallback completion()
    {
        return [this] (download::DownloadResult result) {
            allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            completions.push_back (std::move (result));
        };
    }

    download::DownloadManager::ProgressCallback progressCallback()
    {
        return [this] (const download::DownloadProgress& report) {
            allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            progress.push_back (report);
        };
    }

    bool waitForCompletions (std::size_t count) const
    {
        return runMessageLoopUntil ([this, count] { return completions.size() >= count; });
    }
};

/** A file host on 127.0.0.1, a download folder in a private home, and a manager. */
class DownloadTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        files->releaseAll();
        manager->Shutdown();
        files->releaseAll();
        // Callbacks posted by the manager refer to logs of the test: let them run now.
        drainMessages (50);
    }

    juce::URL urlOf (const std::string& name) const
    {
        return juce::URL (juce::String (server.getBaseUrl() + "/files/" + name));
    }

    std::shared_ptr<download::DownloadOperation> download (const std::string& name, const juce::File& target, CallbackLog& log, int attempts = 1)
    {
        return manager->downloadToFile (urlOf (name), target, log.completion(), log.progressCallback(), attempts, {});
    }

    /** The names of the files in the download folder. */
    juce::StringArray listFolder() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    bool hasTemporaryFiles() const
    {
        for (const auto& name : listFolder())
            if (name.endsWith (".tmp"))
                return true;

        return false;
    }

    TemporaryEnvironment environment;
    juce::File folder = environment.getRoot().getChildFile ("downloads");
    std::shared_ptr<HostedFiles> files = std::make_shared<HostedFiles>();
    StandInServer server;
    std::unique_ptr<download::DownloadManager> manager = [this] {
        addFileHost (server, files);
        return std::make_unique<download::DownloadManager>();
    }();
};
} // namespace dorvane::test
