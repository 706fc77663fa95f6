#include "DorvaneApplication.h"

#include "KPXSettings.h"
#include "views/MainComponent.h"

#include <platform/KnownFolders.h>
#include <zq/features/download/DownloadAddressPolicy.h>
#include <zq/features/update/DownloadFileName.h>
#include <zq/settings/SettingsKeys.h>

// Downloads, installer runs and the installed-status poll: the application's side of an
// installation.

namespace
{
using zq::Features::Download::DownloadResult;
using zq::Features::Download::DownloadStatus;

juce::String pathKey (const juce::File& file)
{
    return file.getFullPathName().toLowerCase();
}
} // namespace

//==============================================================================
void DorvaneApplication::downloadInstaller (const BuildInfo& build, const juce::File& target)
{
    (void) startDownload (build, target);
}

bool DorvaneApplication::passesDownloadGate()
{
    return doInternetCheck() && checkSignInState();
}

DorvaneApplication::DownloadStart DorvaneApplication::startDownload (const BuildInfo& build, const juce::File& target)
{
    // 1. The gates show their own messages.
    if (! passesDownloadGate())
    {
        if (build.uuid == selfUpdateBuild.uuid)
            selfUpdateAttemptFailed();

        return DownloadStart::gateClosed;
    }

    // 2. Every report from here on names this build.
    currentDownloadBuild = build;

    // An address that is neither https nor a loopback one never gets a transfer, nor does a
    // build without a file name: the download ends as failed at once.
    if (downloadManager == nullptr || ! zq::Features::Download::DownloadAddressPolicy::isAllowedInstallerAddress (build.downloadUrl) || target == juce::File())
    {
        reportDownloadProgress (build, 2, 0.0f, true);

        if (build.uuid == selfUpdateBuild.uuid)
            selfUpdateAttemptFailed();

        return DownloadStart::refused;
    }

    // 3. The folder of the target.
    (void) target.getParentDirectory().createDirectory();

    // 4. The views hear of the start.
    reportDownloadProgress (currentDownloadBuild, 0, 0.0f, false);

    // 5. One attempt, no broadcast; the manager writes through a temporary file and replaces
    // the target only once the whole body is there.
    const std::weak_ptr<DorvaneApplication*> token = lifetimeToken;

    auto onComplete = [token, build, target] (DownloadResult result) {
        juce::MessageManager::callAsync ([token, build, target, result] {
            if (auto app = token.lock())
                (*app)->onDownloadFinished (build, target, result);
        });
    };

    auto onProgress = [token] (const zq::Features::Download::DownloadProgress& progress) {
        if (progress.totalBytes < 1)
            return;

        const auto fraction = (float) ((double) progress.downloadedBytes / (double) progress.totalBytes);

        juce::MessageManager::callAsync ([token, fraction] {
            if (auto app = token.lock())
                (*app)->reportDownloadProgress ((*app)->currentDownloadBuild, 1, fraction, false);
        });
    };

    currentDownload = downloadManager->downloadToFile (build.downloadUrl, target, std::move (onComplete), std::move (onProgress), 1, {});
    return DownloadStart::started;
}

void DorvaneApplication::onDownloadFinished (const BuildInfo& build, const juce::File& target, const DownloadResult& result)
{
    auto succeeded = result.status == DownloadStatus::Succeeded;

    // A body of another size than the versions document states is not the installer it names.
    if (succeeded && build.fileSize > 0 && target.getSize() != build.fileSize)
    {
        (void) target.deleteFile();
        succeeded = false;
    }

    if (succeeded)
        downloadedInstallers[pathKey (target)] = target.getSize();
    else
        downloadedInstallers.erase (pathKey (target));

    // 1. The row and the progress panel: whatever did not leave a complete installer is a
    // failure there, so no installer is started for it.
    reportDownloadProgress (build, 2, 0.0f, ! succeeded);

    // 2. No download runs any more (unless one started after this one had finished, whose own
    // completion is still to come).
    const auto anotherRuns = currentDownload != nullptr && ! currentDownload->isFinished();

    if (! anotherRuns)
        currentDownload.reset();

    // 3. A finished self-update is run at once; one that failed or was cancelled brings the
    // expiry dialog back (an expired build must not run on).
    const auto isSelfUpdate = build.uuid == selfUpdateBuild.uuid;

    if (isSelfUpdate && succeeded)
    {
        if (settings != nullptr)
            if (auto* user = settings->getUserSettings())
                user->setValue (zq::Settings::Keys::installerPath, getSelfUpdateInstallerFile().getFullPathName());

        (void) runInstaller (target, ClientId::None);
    }
    else if (isSelfUpdate)
    {
        selfUpdateAttemptFailed();
    }

    // 4. The entry queued last starts next, whatever the result was.
    if (! anotherRuns)
        startNextQueuedDownload();
}

void DorvaneApplication::startNextQueuedDownload()
{
    // A queued download that cannot start (offline, signed out) is reported to its row as
    // failed, and the next one is tried: nothing is left waiting for a completion that never
    // comes.
    while (! downloadQueue.empty())
    {
        const auto next = downloadQueue.front();
        downloadQueue.pop_front();

        const auto started = startDownload (next.build, next.target);

        if (started == DownloadStart::started)
            return;

        // A refused address was reported already.
        if (started == DownloadStart::gateClosed)
            reportDownloadProgress (next.build, 2, 0.0f, true);
    }
}

void DorvaneApplication::reportDownloadProgress (const BuildInfo& build, int phase, float fraction, bool failed)
{
    if (auto* mainComponent = getMainComponent())
        mainComponent->updateDownloadProgress (build, phase, fraction, failed);

    if (downloadProgressObserver)
        downloadProgressObserver (build, phase, fraction, failed);
}

void DorvaneApplication::queueDownload (BuildInfo build, juce::File target)
{
    if (currentDownload == nullptr || currentDownload->isFinished())
    {
        downloadInstaller (build, target);
        return;
    }

    downloadQueue.push_front ({ std::move (build), std::move (target) });
}

bool DorvaneApplication::isDownloadQueued (const juce::File& target) const
{
    const auto path = target.getFullPathName();

    for (const auto& entry : downloadQueue)
        if (entry.target.getFullPathName().equalsIgnoreCase (path))
            return true;

    return false;
}

void DorvaneApplication::cancelDownload()
{
    if (currentDownload != nullptr)
        currentDownload->cancel();

    reportDownloadProgress (currentDownloadBuild, 2, 0.0f, true);
}

//==============================================================================
void DorvaneApplication::installBuild (const juce::File& installer, VersionStatus, const BuildInfo& build)
{
    const auto product = build.productClientId;

    // 1. The installer, when it may and does start.
    if (! startInstallerProcess (installer, product, build.fileSize))
        return;

    // 2. Its product is watched until the installed version changes.
    if (product != ClientId::None)
        startInstallPollTimer (product);

    // 3. One install event.
    const auto productCode = getProductCode (product);

    if (productCode.isNotEmpty() && analytics != nullptr && (int) product >= 0 && (int) product <= 3)
    {
        const auto kind = build.channel == zq::Features::UpdateManager::Channel::EarlyAccess ? 1
                          : build.channel == zq::Features::UpdateManager::Channel::Rollback  ? 2
                                                                                             : 0;
        trackInstallEvent (*analytics, kind, productCode, build.version);
    }
}

bool DorvaneApplication::runInstaller (const juce::File& installer, ClientId product)
{
    const auto isSelfUpdate = installer.getFullPathName().equalsIgnoreCase (selfUpdateInstallerFile.getFullPathName());
    return startInstallerProcess (installer, product, isSelfUpdate ? selfUpdateBuild.fileSize : 0);
}

bool DorvaneApplication::isTrustedInstaller (const juce::File& installer, juce::int64 expectedSize) const
{
    if (! installer.existsAsFile())
        return false;

    const auto size = installer.getSize();

    // Downloaded complete in this run, and not changed since.
    if (const auto found = downloadedInstallers.find (pathKey (installer)); found != downloadedInstallers.end())
        return found->second == size;

    // Found in the download folder: only with the size the versions document states.
    return expectedSize > 0 && size == expectedSize;
}

bool DorvaneApplication::startInstallerProcess (const juce::File& installer, ClientId product, juce::int64 expectedSize)
{
    const auto isSelfUpdate = installer.getFullPathName().equalsIgnoreCase (selfUpdateInstallerFile.getFullPathName())
                              && selfUpdateInstallerFile != juce::File();

    if (! isTrustedInstaller (installer, expectedSize))
    {
        if (isSelfUpdate)
            selfUpdateAttemptFailed();

        return false;
    }

    // The installer's path, then the silent switches for a product that is installed already
    // (and always for this program's own update): an argument vector, never a shell.
    juce::StringArray arguments { installer.getFullPathName() };

    if (buildModel.getStatus (product) != VersionStatus::NotInstalled || isSelfUpdate)
        arguments.addArray ({ "/SILENT", "/AUTORUN" });

    // A downloaded file carries no execute permission here.
    (void) platform::SpawnedProcess::makeExecutableForOwner (installer);

    installerProcess = platform::SpawnedProcess::start (arguments);

    if (installerProcess == nullptr || ! installerProcess->isRunning())
    {
        if (isSelfUpdate)
            selfUpdateAttemptFailed();

        return false;
    }

    if (isSelfUpdate)
        exitApp (1000);

    return true;
}

void DorvaneApplication::exitApp (int delayMs)
{
    juce::Timer::callAfterDelay (delayMs, [] {
        if (auto* app = getInstance())
            app->systemRequestedQuit();
    });
}

//==============================================================================
juce::File DorvaneApplication::getDownloadsFolder()
{
    return platform::getDownloadsFolder().getChildFile ("Brindlex");
}

juce::File DorvaneApplication::getSelfUpdateInstallerFile() const
{
    return zq::Features::Update::DownloadFileName::getDestination (getDownloadsFolder(), selfUpdateBuild.downloadUrl);
}

void DorvaneApplication::startInstallPollTimer (ClientId product)
{
    startTimer (InstallPollTimerBase + (int) product, timerIntervalMs);
}

void DorvaneApplication::stopInstallPollTimer (ClientId product)
{
    stopTimer (InstallPollTimerBase + (int) product);
}

void DorvaneApplication::checkInstalledStatus (ClientId product)
{
    // 1. The recorded status.
    const auto recorded = buildModel.getStatus (product);

    // 2. The product's builds followed by its add-ons.
    const auto builds = buildModel.getFilteredBuilds (product, false, false, false);

    // 3. The status of the installed version against the first build.
    auto status = VersionStatus::NotInstalled;

    if (! builds.empty() && builds.front().updateStatus != zq::Features::UpdateManager::UpdateStatus::Invalid
        && builds.front().displayVersion.isNotEmpty())
    {
        status = BuildModel::getVersionStatus (zq::Features::UpdateManager::getInstalledProductVersion (product), builds.front().version);
    }

    // 4. A change ends the poll and refreshes the views, ending on the current product.
    if (status == recorded)
        return;

    buildModel.setStatus (product, status);
    stopInstallPollTimer (product);
    updateModel (product);

    if (currentProduct != product)
        updateModel (currentProduct);
}
