/*
 * Runs update checks, one at a time, across two threads. CheckForUpdate clears the last results
 * and starts checkThread, where runUpdateCheck fetches the document, offers its items to the
 * listeners and stores the accepted ones as builds. finishUpdateCheck then reports them on the
 * message thread, while a fetch without a usable document or items ends in notifyCheckFailure.
 * Results, configuration, the open request and the listeners each have a lock of their own.
 * stopping is set once and never cleared, so a stopped manager starts no further check.
 */
#include "UpdateManager.h"

#include "DownloadFileName.h"
#include "InstalledVersions.h"
#include "UpdateAlert.h"

#include <platform/KnownFolders.h>
#include <platform/SystemInfo.h>
#include <zq/settings/AppSettings.h>
#include <zq/settings/BuildSecrets.h>
#include <zq/utils/JsonText.h>
#include <zq/utils/networking/Networking.h>
#include <zq/vqapi/ApiClient.h>

#include <system_error>

namespace zq::Features
{
namespace
{
std::shared_ptr<UpdateManager>& processInstance()
{
    static std::shared_ptr<UpdateManager> instance;
    return instance;
}
} // namespace

//==============================================================================
UpdateManager* UpdateManager::getInstance()
{
    auto& instance = processInstance();

    // The manager must be owned by a shared_ptr, because postCallback uses weak_from_this, which
    // gives an empty reference for an object without such an owner.
    if (instance == nullptr)
        instance = std::shared_ptr<UpdateManager> (new UpdateManager());

    return instance.get();
}

void UpdateManager::deleteInstance()
{
    auto& instance = processInstance();

    if (instance == nullptr)
        return;

    // Stopping comes first, so the check thread is joined while the manager still exists.
    // Callbacks left in the message queue hold only a weak reference and do nothing afterwards.
    instance->stop();
    instance.reset();
}

UpdateManager::UpdateManager() :
    versionsBaseAddress (zq::Settings::getDefaultServiceAddress (zq::Settings::ServiceAddress::versionsApi)),
    versionsApiKey (zq::Settings::BuildSecrets::get ("VersionsApiKey"))
{
}

UpdateManager::~UpdateManager()
{
    // Destroying a std::thread that is still joinable ends the program. After an earlier stop this
    // call finds nothing left to join.
    stop();

    const juce::ScopedWriteLock lock (listenersLock);
    listeners.clear();
}

void UpdateManager::addListener (UpdateManagerListener* listener)
{
    // The list is declared with a dummy lock, so listenersLock is its only protection. The write
    // lock waits for listener calls on other threads, which hold the read lock.
    const juce::ScopedWriteLock lock (listenersLock);
    listeners.add (listener);
}

void UpdateManager::removeListener (UpdateManagerListener* listener)
{
    const juce::ScopedWriteLock lock (listenersLock);
    listeners.remove (listener);
}

//==============================================================================
void UpdateManager::configure (const zq::Settings::AppSettings& settings)
{
    // Requests are built on other threads, which read both strings under this same lock.
    const std::scoped_lock lock (configurationMutex);
    versionsBaseAddress = settings.getServiceAddress (zq::Settings::ServiceAddress::versionsApi);
    versionsApiKey = settings.getSecret ("VersionsApiKey");
}

void UpdateManager::setUseTestEndpoints (bool useTest)
{
    useTestEndpoints = useTest;
}

void UpdateManager::setDownloadManager (Download::DownloadManager* manager)
{
    downloadManager = manager;
}

Download::DownloadManager* UpdateManager::getDownloadManager() const
{
    return downloadManager.load();
}

juce::URL UpdateManager::getVersionsAddress() const
{
    const std::scoped_lock lock (configurationMutex);
    return juce::URL (versionsBaseAddress).getChildURL ("versions").getChildURL (useTestEndpoints ? "test" : "release");
}

//==============================================================================
UpdateManager::ClientId UpdateManager::getCurrentClientId() const
{
    const std::scoped_lock lock (resultsMutex);
    return currentClientId;
}

std::vector<UpdateManager::BuildInfo> UpdateManager::getBuilds() const
{
    const std::scoped_lock lock (resultsMutex);
    return builds;
}

juce::String UpdateManager::getMinSupportedVersion() const
{
    const std::scoped_lock lock (resultsMutex);
    return expiration.minSupportedVersion;
}

juce::StringArray UpdateManager::getTerminalVersions() const
{
    const std::scoped_lock lock (resultsMutex);
    return expiration.terminalVersions;
}

int UpdateManager::getGracePeriod() const
{
    const std::scoped_lock lock (resultsMutex);
    return expiration.gracePeriod;
}

juce::String UpdateManager::getLatestProductionVersion() const
{
    const std::scoped_lock lock (resultsMutex);
    return latestProductionVersion;
}

juce::URL UpdateManager::getDownloadUrl (unsigned index) const
{
    const std::scoped_lock lock (resultsMutex);
    // The range is tested under the lock, since a new check may have emptied the list after the
    // caller chose its index. With three builds, index 3 gives the empty address.
    return index < builds.size() ? builds[index].downloadUrl : juce::URL();
}

juce::File UpdateManager::getDownloadFile (unsigned index) const
{
    const auto address = getDownloadUrl (index);

    if (address.toString (true).isEmpty())
        return {};

    const auto folder = downloadFolder.empty() ? platform::getDownloadsFolder().getChildFile ("Brindlex")
                                               : juce::File (juce::String::fromUTF8 (downloadFolder.c_str()));

    return Update::DownloadFileName::getDestination (folder, address);
}

juce::String UpdateManager::getInstalledProductVersion (ClientId product)
{
    return Update::InstalledVersions::getInstalledProductVersion (product);
}

//==============================================================================
zq::Result UpdateManager::CheckForUpdate (ClientId product, long long notBeforeTime, bool interactive)
{
    // Tested without the lock first, so a caller gets Busy at once instead of waiting while stop
    // holds checkMutex to join the thread.
    if (stopping || checkRunning)
        return zq::Result::Busy;

    const std::scoped_lock lock (checkMutex);

    // Repeated because another caller may have started a check while this one waited for the
    // mutex.
    if (stopping || checkRunning)
        return zq::Result::Busy;

    // This refusal and the next come before checkRunning is set, so they have no flag to undo and
    // leave the last results in place.
    if (! zq::Utils::Networking::isInternetAvailable (false))
        return zq::Result::NoInternet;

    if (product == ClientId::None)
        return zq::Result::NoProduct;

    // Claims the check. From here a failure must clear the flag again, or later calls would keep
    // getting Busy.
    if (checkRunning.exchange (true))
        return zq::Result::Busy;

    // The previous thread has handed over its work but stays joinable until it is joined, and
    // assigning to a joinable std::thread would end the program.
    if (checkThread.joinable())
        checkThread.join();

    {
        // Everything is reset in one locked block before the thread starts, so the new product is
        // never stored beside builds of the old one.
        const std::scoped_lock resultsLock (resultsMutex);
        currentClientId = product;
        notBefore = notBeforeTime;
        builds.clear();
        expiration = {};
        latestProductionVersion.clear();
        currentDownloadIndex = 1000;
    }

    // finishUpdateCheck only ever sets this to true, so a new check has to clear it here.
    updateAvailable = false;

    try
    {
        // The thread uses a plain this, which works because the destructor calls stop and so joins
        // it.
        checkThread = std::thread ([this, notBeforeTime, interactive, product] { runUpdateCheck (notBeforeTime, interactive, product); });
    }
    catch (const std::system_error&)
    {
        checkRunning = false;
        return zq::Result::ThreadNotStarted;
    }

    return zq::Result::Ok;
}

void UpdateManager::stop()
{
    // Set before openRequest is read. getVersionsJson tests it under requestMutex before
    // publishing its request, so either that test sees the stop or the request is found here and
    // cancelled.
    stopping = true;

    std::shared_ptr<juce::WebInputStream> request;

    {
        const std::scoped_lock lock (requestMutex);
        // The copy keeps the stream alive for cancel outside the lock, even when the requesting
        // thread resets openRequest meanwhile.
        request = openRequest;
    }

    if (request != nullptr)
        request->cancel();

    cancelRequested = true;

    // Waits for a CheckForUpdate in progress, so a thread it is just starting is joined as well.
    const std::scoped_lock lock (checkMutex);

    // A thread cannot join itself, which would happen if a listener called stop from
    // acceptUpdateItem.
    if (checkThread.joinable() && checkThread.get_id() != std::this_thread::get_id())
        checkThread.join();
}

bool UpdateManager::postDataSendProgress (juce::WebInputStream&, int, int)
{
    // Returning false tells the stream to give up sending, a second way for stop to end a request
    // besides cancel.
    return ! cancelRequested;
}

//==============================================================================
juce::var UpdateManager::getVersionsJson (bool showAlerts)
{
    const auto address = getVersionsAddress();

    try
    {
        // One request at a time: openRequest has room for a single stream, and a second one would
        // hide the first from stop.
        const std::scoped_lock requestLock (versionsRequestMutex);

        if (stopping)
            return {};

        auto* client = zq::VQAPI::ApiClient::GetInstance();
        zq::VQAPI::SIMULATE_CONNECTION_DELAY ("zq::Features::UpdateManager::getVersionsJson", client->simulatedDelayMs.load());

        // Tested again after the delay, as after the wait for the lock, because stop may have come
        // in between.
        if (stopping)
            return {};

        juce::String key;

        {
            const std::scoped_lock lock (configurationMutex);
            key = versionsApiKey;
        }

        auto request = std::make_shared<juce::WebInputStream> (address, false);
        // No redirect is followed, so the key header goes to the configured address alone and a
        // redirect's own status reaches the validation.
        request->withExtraHeaders ("x-api-key: " + key + "\r\n")
            .withConnectionTimeout (client->connectionTimeoutMs.load())
            .withNumRedirectsToFollow (0);

        {
            const std::scoped_lock lock (requestMutex);

            if (stopping)
                return {};

            openRequest = request;
        }

        juce::var answer;
        // A failed connection leaves the status at 0 and the answer void, and
        // validateUpdateResponse judges that pair like any other answer.
        auto status = 0;

        if (request->connect (this) && ! stopping)
        {
            status = request->getStatusCode();
            const auto body = request->readEntireStreamAsString();

            if (! stopping)
                answer = zq::Utils::JsonText::parse (body);
        }

        {
            const std::scoped_lock lock (requestMutex);
            openRequest.reset();
        }

        // The test of stopping comes first, so a cancelled request is not validated and raises no
        // alert.
        if (! stopping && validateUpdateResponse (answer, status, showAlerts))
            return answer;
    }
    catch (const std::exception& exception)
    {
        // Catching matters most on the check thread, where an exception leaving the thread
        // function would end the program.
        if (showAlerts)
            postAlert ("getVersionsJson Exception", "getVersionsJson: " + juce::String (exception.what()));
    }

    return {};
}

bool UpdateManager::validateUpdateResponse (const juce::var& answer, int httpStatus, bool showAlerts) const
{
    const auto validation = Update::VersionsDocument::validateUpdateResponse (answer, httpStatus);

    if (! validation.valid && showAlerts)
        postAlert ("Update Check Error", validation.getAlertText());

    return validation.valid;
}

bool UpdateManager::getLatestBuildInfo (const juce::var& document, BuildInfo& build, bool showAlerts)
{
    try
    {
        Update::VersionsDocument::ExpirationPolicy policy;
        juce::String latest;

        {
            const std::scoped_lock lock (resultsMutex);
            policy = expiration;
            latest = latestProductionVersion;
        }

        // Works on copies, so resultsMutex is free during the read. latest starts with what the
        // earlier items of this check left and is stored again below.
        const auto read = Update::VersionsDocument::getLatestBuildInfo (document, build, policy, latest, platform::getNativeMachine());

        const std::scoped_lock lock (resultsMutex);
        latestProductionVersion = latest;
        return read;
    }
    catch (const std::exception& exception)
    {
        if (showAlerts)
            postAlert ("Update Check Exception", "getLatestBuildInfo: " + juce::String (exception.what()));
    }

    return false;
}

void UpdateManager::postAlert (const juce::String& title, const juce::String& text) const
{
    // postCallback is not const: it hands out a weak reference to the manager.
    const_cast<UpdateManager*> (this)->postCallback ([title, text] { Update::UpdateAlert::show (title, text); });
}

bool UpdateManager::postCallback (std::function<void()> function)
{
    // A false result means the function will not run, so a caller relying on it to clear
    // checkRunning must do so itself.
    if (stopping)
        return false;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->hasStopMessageBeenSent())
        return false;

    std::weak_ptr<UpdateManager> weakSelf = weak_from_this();

    return juce::MessageManager::callAsync ([weakSelf, function = std::move (function)] {
        // The lock turns the weak reference into a strong one for the length of the call, so the
        // plain this captured inside function stays valid.
        if (const auto self = weakSelf.lock(); self != nullptr && ! self->stopping)
            function();
    });
}

//==============================================================================
void UpdateManager::runUpdateCheck (long long notBeforeTime, bool interactive, ClientId product)
{
    const auto document = getVersionsJson (interactive);

    if (stopping)
        return;

    if (document.isVoid())
    {
        reportCheckFailure (interactive, product);
        return;
    }

    {
        // Stored before the items are read, because getLatestBuildInfo takes its policy from
        // expiration.
        const auto policy = Update::VersionsDocument::readExpirationPolicy (document, product);
        const std::scoped_lock lock (resultsMutex);
        expiration = policy;
    }

    std::vector<DownloadableItemData> items;
    Update::VersionsDocument::getUpdateItems (document, product, items);

    if (items.empty())
    {
        reportCheckFailure (interactive, product);
        return;
    }

    for (const auto& item : items)
    {
        auto copy = item;

        if (stopping)
            return;

        // All listeners are asked and a single refusal drops the item: true, false, true gives
        // false. They share one copy, so each sees what the earlier ones filled in.
        auto accepted = true;

        {
            const juce::ScopedReadLock lock (listenersLock);
            listeners.call ([&] (UpdateManagerListener& listener) {
                if (! listener.acceptUpdateItem (copy, interactive))
                    accepted = false;
            });
        }

        if (! accepted)
            continue;

        BuildInfo build;
        build.productClientId = product;
        build.channel = copy.channel;
        build.channelKey = juce::String::fromUTF8 (copy.channelKey.c_str());
        build.addOnKey = juce::String::fromUTF8 (copy.addOnKey.c_str());
        build.installedVersion = juce::String::fromUTF8 (copy.installedVersion.c_str());

        // The result is not used: an accepted item enters the list whatever the read found, and
        // its updateStatus tells finishUpdateCheck the outcome.
        getLatestBuildInfo (document, build, interactive);

        const std::scoped_lock lock (resultsMutex);
        // The list grows item by item, so getBuilds can return a partial list while a check runs.
        builds.push_back (std::move (build));
    }

    if (! postCallback ([this, interactive, notBeforeTime, product] { finishUpdateCheck (interactive, notBeforeTime, product); }))
        checkRunning = false;
}

void UpdateManager::finishUpdateCheck (bool interactive, long long notBeforeTime, ClientId product)
{
    std::vector<BuildInfo> delivered;
    int gracePeriodDays = 7;

    {
        const std::scoped_lock lock (resultsMutex);
        // Listeners get this copy with resultsMutex released. The mutex is not recursive, so a
        // listener calling getBuilds would otherwise block forever.
        delivered = builds;
        gracePeriodDays = expiration.gracePeriod;
    }

    // Both pointers refer into delivered, which must therefore not change below. If a channel
    // occurs twice, the later build wins.
    const BuildInfo* production = nullptr;
    const BuildInfo* earlyAccess = nullptr;

    for (const auto& build : delivered)
    {
        const auto offered = build.channel == Channel::Production || build.channel == Channel::EarlyAccess || build.channel == Channel::Beta;

        if (offered && build.updateStatus == UpdateStatus::UpdateAvailable && build.displayVersion.isNotEmpty())
            updateAvailable = true;

        if (build.channel == Channel::Production)
            production = &build;
        else if (build.channel == Channel::EarlyAccess)
            earlyAccess = &build;
    }

    auto expired = false;

    {
        const juce::ScopedReadLock lock (listenersLock);
        listeners.call ([&] (UpdateManagerListener& listener) {
            // The call stands left of the ||, so each listener is asked even after one has
            // answered true.
            expired = listener.isBuildExpired (gracePeriodDays) || expired;
        });
    }

    {
        const std::scoped_lock lock (resultsMutex);
        notBefore = 0;
    }

    // Milliseconds are cut to whole seconds: 1999 ms counts as 1, which is still before a
    // notBeforeTime of 2. An interactive check or an expired build passes regardless.
    if (juce::Time::currentTimeMillis() / 1000 < notBeforeTime && ! interactive && ! expired)
    {
        reportCheckFailure (interactive, product);
        return;
    }

    const auto available = updateAvailable.load();
    const juce::ScopedReadLock lock (listenersLock);

    if (! available)
    {
        // With no update, an installed early-access build with a usable status and version speaks
        // for the product, otherwise the production build. Without either, this call is skipped.
        const auto* standIn = (earlyAccess != nullptr && earlyAccess->updateStatus != UpdateStatus::Invalid
                               && earlyAccess->displayVersion.isNotEmpty() && earlyAccess->earlyAccessInstalled)
                                  ? earlyAccess
                                  : production;

        if (standIn != nullptr)
            listeners.call ([&] (UpdateManagerListener& listener) { listener.latestBuildFound (*standIn, false, interactive); });
    }

    // An invalid production entry is reported with interactive set to true, even in a quiet check,
    // and comes up again in the loop below.
    if (production != nullptr && production->updateStatus == UpdateStatus::Invalid)
        listeners.call ([&] (UpdateManagerListener& listener) { listener.latestBuildFound (*production, false, true); });

    for (const auto& build : delivered)
    {
        listeners.call ([&] (UpdateManagerListener& listener) {
            const auto copy = build;
            // available describes the whole check, not this build: if only the beta has an update,
            // the production build is also passed with true.
            listener.latestBuildFound (copy, available, interactive);
        });
    }

    listeners.call ([&] (UpdateManagerListener& listener) { listener.updateCheckCompleted (product, delivered); });
    // Cleared after the last listener call, so a listener that starts a new check from its
    // callback gets Busy.
    checkRunning = false;
}

void UpdateManager::reportCheckFailure (bool interactive, ClientId product)
{
    if (stopping)
        return;

    // finishUpdateCheck arrives here on the message thread and is served directly, while the check
    // thread has to post the call.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        notifyCheckFailure (interactive, product);
        return;
    }

    if (! postCallback ([this, interactive, product] { notifyCheckFailure (interactive, product); }))
        checkRunning = false;
}

void UpdateManager::notifyCheckFailure (bool interactive, ClientId product)
{
    // Empty after a failed fetch, but it holds the builds when finishUpdateCheck held back a
    // result before its time.
    const auto delivered = getBuilds();

    BuildInfo empty;
    empty.productClientId = product;

    const juce::ScopedReadLock lock (listenersLock);
    listeners.call ([&] (UpdateManagerListener& listener) {
        // A record with nothing but the product id stands for no update. Each listener gets both
        // calls in a row before the next listener hears anything.
        const auto copy = empty;
        listener.latestBuildFound (copy, false, interactive);
        listener.updateCheckCompleted (product, delivered);
    });

    checkRunning = false;
}
} // namespace zq::Features
