#include "AnalyticsController.h"

#include "AnalyticsNames.h"

#include <platform/FileAttributes.h>
#include <zq/utils/JsonText.h>
#include <zq/utils/TextCipher.h>
#include <zq/utils/networking/Networking.h>

#include <algorithm>
#include <chrono>

namespace
{
// A queue file never grows near this; anything larger is not one of ours and is ignored.
constexpr juce::int64 maximumQueueFileBytes = 8 * 1024 * 1024;

// The framework's Blowfish takes keys of up to 72 bytes.
constexpr size_t maximumCipherKeyBytes = 72;

const juce::String base64Alphabet (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+");

/** The bytes of the framework's base64 text ("<count>.<characters>"), checked before they are decoded. */
bool decodeQueueText (const juce::String& text, juce::MemoryBlock& bytes)
{
    const auto dot = text.indexOfChar ('.');

    if (dot <= 0 || dot > 9)
        return false;

    const auto count = text.substring (0, dot);

    if (! count.containsOnly ("0123456789"))
        return false;

    const auto numBytes = static_cast<juce::int64> (count.getLargeIntValue());
    const auto characters = text.substring (dot + 1);

    if (characters.length() != (numBytes * 8 + 5) / 6 || ! characters.containsOnly (base64Alphabet))
        return false;

    return bytes.fromBase64Encoding (text);
}

std::unique_ptr<juce::BlowFish> makeCipher (const juce::String& key)
{
    const auto keyBytes = key.getNumBytesAsUTF8();

    if (keyBytes == 0 || keyBytes > maximumCipherKeyBytes)
        return {};

    return std::make_unique<juce::BlowFish> (key.toRawUTF8(), static_cast<int> (keyBytes));
}
} // namespace

//==============================================================================
AnalyticsController::AnalyticsController (const AnalyticsConfig& configToUse,
                                          const juce::String& productFolder,
                                          const juce::String& makerFolder,
                                          AnalyticsEnvironment environmentToUse)
    : config (configToUse),
      environment (std::move (environmentToUse))
{
    // The hub's copy names the tracker; building the hub fixes the session start.
    analytics = std::make_unique<TZAnalytics> (withProperty (config, &AnalyticsConfig::trackerName, "tracker_general", PropertyTrackerName),
                                               environment.endpoints,
                                               environment.credentials,
                                               environment.connectionTimeoutMs);

    // Without an application-data folder there is no queue file (never one at the root).
    if (environment.applicationDataFolder != juce::File())
        queueFile = environment.applicationDataFolder.getChildFile (makerFolder)
                        .getChildFile (productFolder)
                        .getChildFile ("acc")
                        .withFileExtension ("dat");

    if (queueFile.existsAsFile())
        platform::setFileHidden (queueFile);
}

AnalyticsController::~AnalyticsController()
{
    analytics.reset();
}

//==============================================================================
void AnalyticsController::startSession()
{
    if (started)
        return;

    loadEventQueue();
    started = true;

    dailyOpen = {};
    dailyOpen.name = getEventName (EventDailyOpen);
    dailyOpen.timestamp = analytics->sessionStartMs;
    dailyOpen.sessionId = analytics->sessionStartMs;

    dailyOpenDeliveries = analytics->send (dailyOpen, true, false);
    dailyOpenInBatch.assign (analytics->trackers.size(), false);
    dailyOpenPendingIndex = -1;
}

void AnalyticsController::keepUndeliveredDailyOpen()
{
    if (dailyOpenDeliveries.empty())
        return;

    // The start posts may still be running: they get a short, fixed time to end.
    analytics->webClient.waitForAsyncPosts (TZWebClient::shutdownWaitMs);

    auto kept = false;

    for (size_t i = 0; i < dailyOpenDeliveries.size() && i < analytics->trackers.size(); ++i)
    {
        const auto& delivery = dailyOpenDeliveries[i];
        const auto taken = delivery.valid()
                           && delivery.wait_for (std::chrono::seconds (0)) == std::future_status::ready
                           && delivery.get();

        if (taken)
            continue;

        auto copy = dailyOpen;
        copy.properties = dailyOpen.properties.clone();
        analytics->trackers[i]->batch.push_back (copy);
        dailyOpenInBatch[i] = true;
        kept = true;
    }

    if (kept)
    {
        dailyOpenPendingIndex = static_cast<int> (pendingEvents.size());
        pendingEvents.push_back (dailyOpen);
    }

    dailyOpenDeliveries.clear();
}

void AnalyticsController::endSession()
{
    if (soundDownloadCount > 0)
        trackEvent ({ getEventName (EventSoundDownload), { { "session_count", soundDownloadCount } }, juce::Time::currentTimeMillis() });

    if (samplerImportCount > 0)
        trackEvent ({ getEventName (EventImportSampler), { { "session_count", samplerImportCount } }, juce::Time::currentTimeMillis() });

    keepUndeliveredDailyOpen();

    if (isOnline())
    {
        const auto taken = analytics->flushEach();
        const auto anyFailed = std::find (taken.begin(), taken.end(), false) != taken.end();

        if (! anyFailed)
        {
            deleteEventQueue();
        }
        else
        {
            // The events of a post that was not taken wait in the queue file for the next run.
            // The start event went only to the trackers whose own post was not taken.
            auto dailyOpenFailed = false;

            for (size_t i = 0; i < taken.size(); ++i)
                dailyOpenFailed = dailyOpenFailed || (! taken[i] && i < dailyOpenInBatch.size() && dailyOpenInBatch[i]);

            std::vector<AnalyticsEvent> toSave;

            for (size_t i = 0; i < pendingEvents.size(); ++i)
                if (static_cast<int> (i) != dailyOpenPendingIndex || dailyOpenFailed)
                    toSave.push_back (pendingEvents[i]);

            saveEventQueue (toSave);
        }
    }
    else
    {
        // The events are in the queue file now; the batches would only send them twice.
        saveEventQueue (pendingEvents);

        for (auto& tracker : analytics->trackers)
            tracker->batch.clear();
    }

    pendingEvents.clear();
    dailyOpenInBatch.clear();
    dailyOpenPendingIndex = -1;
    analytics->active = false;
    started = false;
}

//==============================================================================
AnalyticsEvent AnalyticsController::makeEvent (const AnalyticsEventRequest& request, juce::int64 timestamp) const
{
    juce::DynamicObject::Ptr properties (new juce::DynamicObject());

    for (const auto& property : request.properties)
        if (property.name.isValid() && property.name.toString().isNotEmpty() && ! property.value.isVoid())
            properties->setProperty (property.name, property.value);

    AnalyticsEvent event;
    event.name = request.name;
    event.properties = juce::var (properties.get());
    event.timestamp = timestamp;
    event.sessionId = analytics->sessionStartMs;
    return event;
}

bool AnalyticsController::trackEvent (const AnalyticsEventRequest& request)
{
    // An event without a name could never be posted: it is not kept at all.
    if (request.name.isEmpty())
        return true;

    const auto event = makeEvent (request, juce::Time::currentTimeMillis());
    pendingEvents.push_back (event);
    analytics->send (event, false, false);
    return true;
}

bool AnalyticsController::trackEvents (const std::vector<AnalyticsEvent>& events)
{
    for (auto event : events)
    {
        if (event.name.isEmpty())
            continue;

        if (event.sessionId == 0)
            event.sessionId = analytics->sessionStartMs;

        pendingEvents.push_back (event);
        analytics->send (event, false, false);
    }

    return true;
}

bool AnalyticsController::dispatchEvent (const AnalyticsEvent& event, bool immediate)
{
    analytics->send (event, immediate, false);
    return true;
}

void AnalyticsController::addPendingEvent (const AnalyticsEvent& event)
{
    pendingEvents.push_back (event);
}

void AnalyticsController::queuePendingEvents()
{
    for (const auto& event : pendingEvents)
        analytics->send (event, false, false);
}

void AnalyticsController::deleteEventQueue()
{
    if (queueFile != juce::File() && queueFile.existsAsFile())
        queueFile.deleteFile();
}

AnalyticsEventRequest AnalyticsController::makeDailyOpenRequest() const
{
    return { getEventName (EventDailyOpen), {}, analytics->sessionStartMs };
}

bool AnalyticsController::isOnline() const
{
    if (environment.isInternetAvailable)
        return environment.isInternetAvailable();

    return zq::Utils::Networking::isInternetAvailable (false);
}

//==============================================================================
bool AnalyticsController::saveEventQueue (const std::vector<AnalyticsEvent>& events)
{
    const auto cipher = makeCipher (environment.queueCipherKey);

    if (queueFile == juce::File() || cipher == nullptr)
        return false;

    juce::Array<juce::var> saved;

    for (const auto& event : events)
    {
        if (event.sessionId == 0 || event.name.isEmpty())
            continue;

        juce::DynamicObject::Ptr element (new juce::DynamicObject());
        element->setProperty ("key", event.name);
        element->setProperty ("value", event.properties);
        element->setProperty ("timestamp", event.timestamp);
        element->setProperty ("sessionId", event.sessionId);
        saved.add (juce::var (element.get()));
    }

    juce::DynamicObject::Ptr root (new juce::DynamicObject());
    root->setProperty ("events", saved);

    const auto json = juce::JSON::toString (juce::var (root.get()));
    const auto encoded = zq::Utils::encryptTextToBlock (*cipher, json).toBase64Encoding();

    if (! queueFile.getParentDirectory().createDirectory())
        return false;

    // Written beside the old file and moved over it in one rename: a failed write keeps the
    // old file and every event in it.
    juce::TemporaryFile temporary (queueFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.writeText (encoded, false, false, nullptr))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return false;

    platform::setFileHidden (queueFile);
    return true;
}

void AnalyticsController::loadEventQueue()
{
    const auto cipher = makeCipher (environment.queueCipherKey);

    if (queueFile == juce::File() || cipher == nullptr || ! queueFile.existsAsFile() || queueFile.getSize() > maximumQueueFileBytes)
        return;

    juce::MemoryBlock raw;

    if (! queueFile.loadFileAsData (raw))
        return;

    // The file is ASCII; anything else is not a queue file and is ignored.
    const auto* rawText = static_cast<const char*> (raw.getData());

    if (raw.getSize() == 0 || ! juce::CharPointer_ASCII::isValidString (rawText, static_cast<int> (raw.getSize())))
        return;

    juce::MemoryBlock block;

    if (! decodeQueueText (juce::String (rawText, raw.getSize()).trim(), block))
        return;

    const auto parsed = zq::Utils::JsonText::parse (zq::Utils::decryptBlockToText (*cipher, block));
    const auto* elements = parsed.getDynamicObject() != nullptr ? parsed["events"].getArray() : nullptr;

    if (elements == nullptr)
        return;

    for (const auto& element : *elements)
    {
        AnalyticsEvent event;
        event.name = element["key"].toString();
        event.properties = element["value"];
        event.timestamp = static_cast<juce::int64> (element["timestamp"]);
        event.sessionId = static_cast<juce::int64> (element["sessionId"]);

        // An event without a name can make a whole batch be refused: it is dropped here.
        if (event.name.isEmpty())
            continue;

        pendingEvents.push_back (event);
        analytics->send (event, false, false);
    }
}

//==============================================================================
void trackInstallEvent (AnalyticsController& controller, int channelKind, const juce::String& productCode, const juce::String& version)
{
    const auto type = channelKind == 1   ? EventInstallEarlyAccess
                      : channelKind == 2 ? EventInstallRollback
                                         : EventInstallNormal;

    controller.trackEvent ({ getEventName (type),
                             { { "installed_product_id", productCode }, { "installed_version", version } },
                             juce::Time::currentTimeMillis() });
}
