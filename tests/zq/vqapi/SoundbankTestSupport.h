#pragma once

#include "ClientTestSupport.h"

#include <standins/StandInSoundbanks.h>
#include <tests/support/ZipArchive.h>
#include <zq/features/download/DownloadManager.h>
#include <zq/utils/Listener.h>
#include <zq/vqapi/SoundbankDownloadCoordinator.h>

#include <condition_variable>

namespace vqapi_test
{
using zq::VQAPI::SoundbankDownloadHint;
using zq::VQAPI::SoundbankDownloadNotificationData;

/** One broadcast of the coordinator as a listener saw it. */
struct Broadcast
{
    SoundbankDownloadHint hint;
    SoundbankDownloadNotificationData data;
    bool hasPayload = false;
};

/** Records every broadcast of the coordinator (any thread). */
class BroadcastLog : public zq::Utils::Listener<SoundbankDownloadHint>
{
public:
    ~BroadcastLog() override { stopListening(); }

    void handleNotification (const zq::Utils::Notification<SoundbankDownloadHint>& notification) override
    {
        Broadcast broadcast { notification.hint, {}, notification.payload.has_value() };

        if (const auto* data = std::any_cast<SoundbankDownloadNotificationData> (&notification.payload))
            broadcast.data = *data;

        {
            const std::scoped_lock scope (mutex);
            broadcasts.push_back (broadcast);
        }

        changed.notify_all();
    }

    std::vector<Broadcast> get() const
    {
        const std::scoped_lock scope (mutex);
        return broadcasts;
    }

    std::vector<Broadcast> of (SoundbankDownloadHint hint) const
    {
        std::vector<Broadcast> found;

        for (const auto& broadcast : get())
            if (broadcast.hint == hint)
                found.push_back (broadcast);

        return found;
    }

    /** Waits until this many broadcasts of the hint arrived. */
    bool waitFor (SoundbankDownloadHint hint, std::size_t count, int timeoutMilliseconds = 20000) const
    {
        std::unique_lock lock (mutex);
        return changed.wait_for (lock, std::chrono::milliseconds (timeoutMilliseconds), [&] {
            return std::count_if (broadcasts.begin(), broadcasts.end(), [hint] (const Broadcast& b) { return b.hint == hint; }) >= static_cast<long> (count);
        });
    }

    void clear()
    {
        const std::scoped_lock scope (mutex);
        broadcasts.clear();
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Broadcast> broadcasts;
};

/**
    The platform with its sound-bank inventory (under "/api") and a file host for previews,
    archives and samples (under "/files"), a download manager, and a sound-bank root folder in
    the test's private home.
*/
class SoundbankTest : public ClientTest
{
public:
    SoundbankTest()
    {
        dorvane::test::addSoundbankInventory (server, inventory);
        dorvane::test::addFileHost (server, files);
        root = environment.getDataHome().getChildFile ("Soundbanks");
    }

    /** The address of a hosted file. */
    std::string fileUrl (const std::string& name) const { return server.getBaseUrl() + "/files/" + name; }

    /** An inventory entry with a preview and, when given, an archive object. */
    std::string entry (const std::string& slug, const std::string& extra = {}) const
    {
        return R"({"slug":")" + slug + R"(","preview":{"m4a":")" + fileUrl (slug + ".m4a") + "\"}" + extra + "}";
    }

    static std::string inventoryOf (const std::vector<std::string>& entries)
    {
        std::string list;

        for (const auto& item : entries)
            list += (list.empty() ? "" : ",") + item;

        return R"({"soundbanks":[)" + list + "]}";
    }

    static juce::var parse (const juce::File& file)
    {
        return juce::JSON::parse (file.loadFileAsString());
    }

    /** Every file and folder under the root, relative, sorted. */
    juce::String listRoot() const
    {
        juce::StringArray names;

        for (const auto& item : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
            names.add (item.getFile().getRelativePathFrom (root));

        names.sort (false);
        return names.joinIntoString (" ");
    }

    std::shared_ptr<dorvane::test::SoundbankInventoryService> inventory = std::make_shared<dorvane::test::SoundbankInventoryService>();
    std::shared_ptr<dorvane::test::HostedFiles> files = std::make_shared<dorvane::test::HostedFiles>();
    juce::File root;
};
} // namespace vqapi_test
