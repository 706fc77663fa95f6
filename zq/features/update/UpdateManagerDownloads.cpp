#include "UpdateManager.h"

#include "BuildEntryParser.h"

#include <platform/SpawnedProcess.h>
#include <platform/SystemInfo.h>
#include <zq/features/download/DownloadAddressPolicy.h>
#include <zq/features/download/DownloadManager.h>

// The update manager's build look-up for the release notes and its own download and install
// path: a build of the last check downloaded through the download manager and installed silently.

namespace zq::Features
{
//==============================================================================
bool UpdateManager::findBuildInfo (ClientId product, const juce::String& version, BuildInfo& record)
{
    // 1. No product, no request.
    if (product == ClientId::None)
        return false;

    // 2. A fresh document; the user sees nothing when it fails.
    const auto document = getVersionsJson (false);

    if (document.isVoid())
        return false;

    // 3. The items of the product asked for: the walk takes the product as an argument, so the
    // product of a running check stays as it is.
    std::vector<DownloadableItemData> items;
    Update::VersionsDocument::getUpdateItems (document, product, items);

    // 4. The first entry whose version is exactly the text asked for.
    for (const auto& item : items)
    {
        juce::String latestVersion;
        const auto channelObject = Update::VersionsDocument::getChannelData (document, product, item.channel,
                                                                             juce::String::fromUTF8 (item.addOnKey.c_str()), latestVersion);
        const auto fill = [&] (const juce::var& entry) {
            record.productClientId = product;
            return Update::BuildEntryParser::parseMatchingBuild (entry, item, record, latestVersion, platform::getNativeMachine());
        };

        if (const auto* versions = channelObject["versions"].getArray())
        {
            for (const auto& entry : *versions)
                if (entry["version"].toString() == version)
                    return fill (entry);
        }
        else if (channelObject["version"].toString() == version)
        {
            return fill (channelObject);
        }
    }

    // 5. No match.
    return false;
}

juce::URL UpdateManager::getVersionsUrl() const
{
    return getVersionsAddress();
}

//==============================================================================
void UpdateManager::setDownloadFolder (const juce::File& folder)
{
    downloadFolder = folder == juce::File() ? std::string() : folder.getFullPathName().toStdString();
}

std::deque<unsigned> UpdateManager::getItemDownloadQueue() const
{
    return itemDownloadQueue;
}

void UpdateManager::setDownloadState (unsigned index, int state)
{
    const std::scoped_lock lock (resultsMutex);

    if (index < builds.size())
        builds[index].downloadState = state;
}

int UpdateManager::getDownloadState (unsigned index) const
{
    const std::scoped_lock lock (resultsMutex);
    return index < builds.size() ? builds[index].downloadState : DownloadState::None;
}

bool UpdateManager::isOwnDownloadRunning() const
{
    return currentDownloadOperation != nullptr && ! currentDownloadOperation->isFinished();
}

zq::Result UpdateManager::DownloadFile (unsigned index)
{
    std::size_t count = 0;
    BuildInfo build;

    {
        const std::scoped_lock lock (resultsMutex);
        count = builds.size();

        if (index < count)
            build = builds[index];
    }

    // 1. Behind the running download of the manager.
    if (isOwnDownloadRunning())
    {
        if (index >= count)
            return zq::Result::InvalidIndex;

        setDownloadState (index, DownloadState::Queued);
        itemDownloadQueue.push_back (index);
        return zq::Result::Busy;
    }

    // 2-3. The address (a secure one) and the destination.
    const auto address = getDownloadUrl (index);

    if (address.toString (true).isEmpty() || ! Download::DownloadAddressPolicy::isAllowedInstallerAddress (address))
        return zq::Result::InvalidIndex;

    const auto destination = getDownloadFile (index);

    if (destination == juce::File())
        return zq::Result::InvalidIndex;

    // 4. Already here from this manager's download.
    if (build.downloadState == DownloadState::Downloaded && destination.existsAsFile())
        return zq::Result::Ok;

    // 5. Already on its way.
    if (build.downloadState == DownloadState::Downloading)
        return zq::Result::AlreadyDownloading;

    // 6. An existing file is replaced by the download's own move into place, in one rename,
    // once the new file is complete: nothing is deleted first and nobody waits.

    // 7. The download starts.
    setDownloadState (index, DownloadState::Downloading);
    currentDownloadIndex = index;
    (void) destination.getParentDirectory().createDirectory();

    // 8. What listeners of the download manager's broadcasts see.
    Download::DownloadDescriptor descriptor;
    descriptor.kind = 1;
    descriptor.title = build.displayVersion.isNotEmpty() ? "Update " + build.displayVersion : juce::String ("Application update");
    descriptor.subtitle = build.uuid.toDashedString();

    // 9. Nothing to download with.
    auto* manager = downloadManager.load();

    if (manager == nullptr)
    {
        setDownloadState (index, DownloadState::Failed);
        return zq::Result::NotReady;
    }

    // 10. The completion holds only a weak reference to the manager.
    std::weak_ptr<UpdateManager> weakSelf = weak_from_this();

    auto onComplete = [weakSelf, index] (Download::DownloadResult result) {
        if (const auto self = weakSelf.lock(); self != nullptr && ! self->stopping)
            self->downloadFileFinished (index, result);
    };

    currentDownloadOperation = manager->downloadToFile (address, destination, std::move (onComplete), nullptr, 3, descriptor);
    return zq::Result::Ok;
}

void UpdateManager::downloadFileFinished (unsigned index, const Download::DownloadResult& result)
{
    BuildInfo build;
    auto known = false;

    {
        const std::scoped_lock lock (resultsMutex);
        known = index < builds.size();

        if (known)
            build = builds[index];
    }

    auto status = result.status;

    // A file of another size than the document states is not the installer it names.
    if (status == Download::DownloadStatus::Succeeded && known && build.fileSize > 0 && result.file.getSize() != build.fileSize)
    {
        (void) result.file.deleteFile();
        status = Download::DownloadStatus::Failed;
    }

    // 1. The build's state, while the index still names the same build (a later check may
    // have replaced them).
    if (known)
    {
        const auto state = status == Download::DownloadStatus::Succeeded   ? DownloadState::Downloaded
                           : status == Download::DownloadStatus::Cancelled ? DownloadState::Cancelled
                                                                           : DownloadState::Failed;
        setDownloadState (index, state);
    }

    // The launches that waited for this download go now.
    auto launches = std::move (pendingLaunches);
    pendingLaunches.clear();

    for (auto& [launchIndex, onLaunched] : launches)
        if (startInstaller (launchIndex) && onLaunched)
            onLaunched();

    // 2. The next queued item, unless the download failed.
    if ((status == Download::DownloadStatus::Succeeded || status == Download::DownloadStatus::Cancelled) && ! itemDownloadQueue.empty())
    {
        const auto next = itemDownloadQueue.front();
        itemDownloadQueue.pop_front();
        (void) DownloadFile (next);
    }
}

zq::Result UpdateManager::queueItemDownload (unsigned index)
{
    {
        const std::scoped_lock lock (resultsMutex);

        if (index >= builds.size())
            return zq::Result::InvalidIndex;
    }

    setDownloadState (index, DownloadState::Queued);
    itemDownloadQueue.push_back (index);
    return zq::Result::Ok;
}

zq::Result UpdateManager::downloadFrontQueued()
{
    if (itemDownloadQueue.empty())
        return zq::Result::InvalidIndex;

    const auto index = itemDownloadQueue.front();
    itemDownloadQueue.pop_front();
    return DownloadFile (index);
}

//==============================================================================
void UpdateManager::LaunchInstaller (unsigned index, std::function<void()> onLaunched)
{
    // 1. No download of the manager runs: the installer starts now.
    if (! isOwnDownloadRunning())
    {
        if (startInstaller (index) && onLaunched)
            onLaunched();

        return;
    }

    // 2. Otherwise it starts with the completion of the running download.
    pendingLaunches.emplace_back (index, std::move (onLaunched));
}

bool UpdateManager::startInstaller (unsigned index)
{
    // 1. The downloaded file.
    const auto file = getDownloadFile (index);

    if (file == juce::File() || ! file.existsAsFile())
        return false;

    // Only what this manager downloaded complete, or a file of the size the document states.
    BuildInfo build;

    {
        const std::scoped_lock lock (resultsMutex);

        if (index >= builds.size())
            return false;

        build = builds[index];
    }

    const auto trusted = build.fileSize > 0 ? file.getSize() == build.fileSize
                                            : build.downloadState == DownloadState::Downloaded;

    if (! trusted)
        return false;

    // 2-3. The file with the silent switches, as an argument vector; marked executable first.
    (void) platform::SpawnedProcess::makeExecutableForOwner (file);
    auto process = platform::SpawnedProcess::start ({ file.getFullPathName(), "/SILENT", "/AUTORUN" });

    if (process == nullptr || ! process->isRunning())
        return false;

    setDownloadState (index, DownloadState::Installing);

    // 4. The process object goes; the installer runs on (its reaper collects it).
    return true;
}
} // namespace zq::Features
