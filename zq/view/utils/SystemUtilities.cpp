/*
 * Small helpers for files, text, time and sleeping, plus an archive writer that splits its work
 * over two threads. The worker fills the file while the calling thread polls a shared progress
 * value and makes all the listener calls; the final report follows once the worker is joined.
 */
#include "SystemUtilities.h"

#include <platform/FileAttributes.h>
#include <platform/SystemInfo.h>

#include <atomic>
#include <thread>

namespace zq::Utils
{
int getNativeMachine()
{
    return platform::getNativeMachine();
}

void hideFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! platform::fileExists (file) || file.isDirectory())
        return;

    [[maybe_unused]] const auto hidden = platform::setFileHidden (file);
}

void replaceAll (std::string& text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return;

    for (auto position = text.find (what); position != std::string::npos; position = text.find (what, position))
    {
        text.replace (position, what.size(), with);
        // Steps past the inserted text: replacing "a" by "aa" in "aba" gives "aabaa" and ends,
        // where searching again from the same place would find the new "a" forever.
        position += with.size();
    }
}

juce::int64 currentTimeSeconds()
{
    return juce::Time::currentTimeMillis() / 1000;
}

void sleepMilliseconds (int milliseconds)
{
    if (milliseconds > 0)
        juce::Thread::sleep (milliseconds);
}

void writeArchiveWithProgress (std::shared_ptr<juce::ZipFile::Builder> builder,
                               const juce::File& target,
                               ArchiveProgressListener& listener)
{
    // Owned by both threads, so the worker never writes into a caller that has returned.
    struct Shared
    {
        // Written by the builder as it goes (through a plain pointer), read by the calling
        // thread through an atomic view; the worker sets it to 1.0 when it is done.
        alignas (std::atomic_ref<double>::required_alignment) double progress = 0.0;
        std::atomic<bool> failed { false };
        std::atomic<bool> succeeded { false };

        double readProgress() { return std::atomic_ref<double> (progress).load(); }
    };

    auto shared = std::make_shared<Shared>();

    // juce::FileOutputStream appends to an existing file, so the old target has to go first.
    if (target.exists())
        [[maybe_unused]]
        const auto removed = target.isDirectory() ? target.deleteRecursively() : target.deleteFile();

    listener.archiveProgress (target, 0.0);

    std::thread worker ([shared, builder, target] {
        auto ok = false;

        if (juce::FileOutputStream out (target, 16384); out.openedOk() && builder != nullptr)
        {
            ok = builder->writeToStream (out, &shared->progress);
            out.flush();
            // A flush can fail where the writes before it did not, for example on a full disk.
            ok = ok && out.getStatus().wasOk();
        }

        shared->succeeded = ok;
        shared->failed = ! ok;
        // Set on failure too, so the caller's loop ends even when the builder never ran.
        std::atomic_ref<double> (shared->progress).store (1.0);
    });

    while (shared->readProgress() < 1.0 && ! shared->failed.load())
    {
        listener.archiveProgress (target, shared->readProgress());
        juce::Thread::sleep (250);
    }

    // The builder may reach 1.0 before the file is flushed, so the result is read only after the
    // join.
    worker.join();
    listener.archiveFinished (target, shared->succeeded.load());
}

std::set<juce::Component*>& getCaretHiddenComponents()
{
    static std::set<juce::Component*> components;
    return components;
}
} // namespace zq::Utils
