/*
 * Carries usage events from the moment they are tracked to a confirmed post or to the queue file.
 * Each tracked event is held twice: in pendingEvents, the record of what may have to be saved, and
 * in the trackers' batches, which are what gets posted. startSession refills both from the file
 * and posts the start event separately; endSession posts the batches, compares the answers with
 * the pending list and saves what some service still lacks. pendingTakenBy runs parallel to
 * pendingEvents, and services are remembered by tracker kind, not by position.
 */
#include "AnalyticsController.h"

#include "AnalyticsNames.h"

#include <platform/FileAttributes.h>
#include <zq/utils/JsonText.h>
#include <zq/utils/TextCipher.h>
#include <zq/utils/networking/Networking.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
// The framework's Blowfish takes keys of up to 72 bytes.
constexpr size_t maximumCipherKeyBytes = 72;

// These 64 characters differ from standard base64: the dot is a digit as well, so only the first
// dot of a text separates the count from the data.
const juce::String base64Alphabet (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+");

/** The bytes of the framework's base64 text ("<count>.<characters>"), checked before they are decoded. */
bool decodeQueueText (const juce::String& text, juce::MemoryBlock& bytes)
{
    const auto dot = text.indexOfChar ('.');

    // The count needs one to nine digits. That keeps it below 1,000,000,000, so the multiplication
    // by 8 further down cannot overflow.
    if (dot <= 0 || dot > 9)
        return false;

    const auto count = text.substring (0, dot);

    if (! count.containsOnly ("0123456789"))
        return false;

    const auto numBytes = static_cast<juce::int64> (count.getLargeIntValue());
    const auto characters = text.substring (dot + 1);

    // Each character carries six bits, rounded up: 4 bytes are 32 bits, and (32 + 5) / 6 gives 6
    // characters. A count that does not fit the data is refused before anything is decoded.
    if (characters.length() != (numBytes * 8 + 5) / 6 || ! characters.containsOnly (base64Alphabet))
        return false;

    return bytes.fromBase64Encoding (text);
}

// Returns null for an empty key or one over 72 bytes; saving and loading then both give up without
// touching the queue file.
std::unique_ptr<juce::BlowFish> makeCipher (const juce::String& key)
{
    const auto keyBytes = key.getNumBytesAsUTF8();

    if (keyBytes == 0 || keyBytes > maximumCipherKeyBytes)
        return {};

    return std::make_unique<juce::BlowFish> (key.toRawUTF8(), static_cast<int> (keyBytes));
}

// Polls without waiting. An invalid future has to be ruled out first, since wait_for on it is
// undefined; after a true result, get() returns without blocking.
bool isAnswered (const TZWebClient::Delivery& delivery)
{
    return delivery.valid() && delivery.wait_for (std::chrono::seconds (0)) == std::future_status::ready;
}

bool contains (const std::vector<int>& kinds, int kind)
{
    return std::find (kinds.begin(), kinds.end(), kind) != kinds.end();
}

/** The queue file's text of the saved elements from the first one on. */
juce::String encodeQueue (juce::BlowFish& cipher, const juce::Array<juce::var>& elements, int first)
{
    // The elements are copied into a new array because saveEventQueue may call again with a later
    // first element and needs the full list intact.
    juce::Array<juce::var> kept;

    for (int i = first; i < elements.size(); ++i)
        kept.add (elements.getReference (i));

    juce::DynamicObject::Ptr root (new juce::DynamicObject());
    root->setProperty ("events", kept);

    const auto json = juce::JSON::toString (juce::var (root.get()));
    return zq::Utils::encryptTextToBlock (cipher, json).toBase64Encoding();
}

/** A whole number read from the queue file; 0 where a damaged file holds a number beyond 64 bits. */
juce::int64 storedWholeNumber (const juce::var& value)
{
    // Converting a double outside the 64-bit range to an integer is undefined, so such values are
    // caught first; 9.2e18 lies just below the limit of about 9.22e18.
    if (value.isDouble())
    {
        const auto number = static_cast<double> (value);

        if (! std::isfinite (number) || std::abs (number) >= 9.2e18)
            return 0;
    }

    return static_cast<juce::int64> (value);
}
} // namespace

//==============================================================================
AnalyticsController::AnalyticsController (const AnalyticsConfig& configToUse,
                                          const juce::String& productFolder,
                                          const juce::String& makerFolder,
                                          AnalyticsEnvironment environmentToUse) :
    config (configToUse),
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
    // Members are destroyed in reverse order of declaration, so without this line the hub would
    // outlive the pending events and the start deliveries.
    analytics.reset();
}

//==============================================================================
void AnalyticsController::startSession()
{
    // A second start would read the file again and double every event in the pending list and the
    // batches.
    if (started)
        return;

    loadEventQueue();
    started = true;

    // The start event is kept out of pendingEvents because it has its own post per tracker;
    // endSession judges it by those deliveries and saves it separately.
    dailyOpen = {};
    dailyOpen.name = getEventName (EventDailyOpen);
    dailyOpen.timestamp = analytics->sessionStartMs;
    dailyOpen.sessionId = analytics->sessionStartMs;

    dailyOpenDeliveries = analytics->send (dailyOpen, true, false);
}

// Works in a fixed order: add the session counts, check the connection, post, wait, read the
// answers, cancel the rest, then save or delete. The answers have to be read before the pending
// events are sorted, since they decide which kinds are added to each event's list.
void AnalyticsController::endSession()
{
    using Clock = std::chrono::steady_clock;

    // The counts are tracked before anything is posted, so they share the fate of the other
    // pending events: the same batches, or the same file.
    if (soundDownloadCount > 0)
        trackEvent ({ getEventName (EventSoundDownload), { { "session_count", soundDownloadCount } }, juce::Time::currentTimeMillis() });

    if (samplerImportCount > 0)
        trackEvent ({ getEventName (EventImportSampler), { { "session_count", samplerImportCount } }, juce::Time::currentTimeMillis() });

    // The whole end is bounded: the reachability check and the posts share one short wait,
    // of which the posts keep at least a second.
    const auto endStarted = Clock::now();
    // Asked once, so that every later branch acts on the same answer even if the connection
    // changes meanwhile.
    const auto online = isOnline();
    // The clock starts before the reachability check. If the wait were 3000 ms and the check took
    // 2500 ms, the posts would have until 3500 ms: one second after the check, because that is
    // later than 3000.
    const auto deadline = std::max (endStarted + std::chrono::milliseconds (TZWebClient::endOfSessionWaitMs),
                                    Clock::now() + std::chrono::seconds (1));

    const auto& trackers = analytics->trackers;
    const auto numTrackers = trackers.size();

    // A start post refused before the end gets the start event into its tracker's batch; one
    // still running is waited for below, never posted a second time beside it.
    std::vector<bool> dailyOpenRefused (numTrackers, false);
    std::vector<bool> dailyOpenInBatch (numTrackers, false);

    for (size_t i = 0; i < numTrackers && i < dailyOpenDeliveries.size(); ++i)
    {
        if (isAnswered (dailyOpenDeliveries[i]) && ! dailyOpenDeliveries[i].get())
        {
            dailyOpenRefused[i] = true;

            if (online)
            {
                // A var refers to its object rather than holding it, so a plain copy would share
                // its properties with dailyOpen, which may still have to be saved below.
                auto copy = dailyOpen;
                copy.properties = dailyOpen.properties.clone();
                trackers[i]->batch.push_back (copy);
                dailyOpenInBatch[i] = true;
            }
        }
    }

    // Every service at once.
    std::vector<TZWebClient::Delivery> batchDeliveries;

    // When offline, batchDeliveries stays empty, so batchTaken is false for each tracker and no
    // pending event gains a new kind.
    if (online)
        batchDeliveries = analytics->postBatches();
    else
        for (auto& tracker : trackers)
            tracker->batch.clear(); // the events go to the queue file; the batches would only send them twice

    // All waits share one absolute deadline, so several slow services together take no longer than
    // one.
    for (const auto* deliveries : { &dailyOpenDeliveries, &batchDeliveries })
        for (const auto& delivery : *deliveries)
            if (delivery.valid())
                delivery.wait_until (deadline);

    // What has not answered by now is not confirmed: it is cancelled, so that nothing of this
    // session outlives it for long.
    std::vector<bool> batchTaken (numTrackers, false);
    std::vector<int> dailyOpenTakenBy;
    auto dailyOpenToSave = false;

    for (size_t i = 0; i < numTrackers; ++i)
    {
        const auto kind = static_cast<int> (trackers[i]->getKind());
        batchTaken[i] = i < batchDeliveries.size() && isAnswered (batchDeliveries[i]) && batchDeliveries[i].get();

        if (i >= dailyOpenDeliveries.size())
            continue;

        // A start post that is still unanswered may have been counted: it is never sent again.
        const auto& delivery = dailyOpenDeliveries[i];
        // Once the event went into a batch, only the batch's answer counts. Otherwise it is
        // refused if the post had failed before the end or failed during the wait; an unanswered
        // post falls through to the taken side.
        const auto refused = dailyOpenInBatch[i] ? ! batchTaken[i]
                                                 : (dailyOpenRefused[i] || (isAnswered (delivery) && ! delivery.get()));

        if (refused)
            dailyOpenToSave = true;
        else
            dailyOpenTakenBy.push_back (kind);
    }

    analytics->webClient.cancelAsyncPosts();

    // Each event remembers every service that has taken it; one that all took is done.
    std::vector<AnalyticsEvent> toSave;
    std::vector<std::vector<int>> toSaveTakenBy;

    // Compares kinds, not positions. With trackers of kinds 1 and 3, an event taken by {1} is kept
    // and one taken by {1, 3} is dropped. With no trackers at all nothing is kept, as allTook
    // stays true.
    auto keepUnlessAllTook = [&] (const AnalyticsEvent& event, std::vector<int> takenBy) {
        auto allTook = true;

        for (size_t i = 0; i < numTrackers; ++i)
            allTook = allTook && contains (takenBy, static_cast<int> (trackers[i]->getKind()));

        if (allTook)
            return;

        toSave.push_back (event);
        toSaveTakenBy.push_back (std::move (takenBy));
    };

    for (size_t e = 0; e < pendingEvents.size(); ++e)
    {
        auto takenBy = e < pendingTakenBy.size() ? pendingTakenBy[e] : std::vector<int>();

        for (size_t i = 0; i < numTrackers; ++i)
        {
            const auto kind = static_cast<int> (trackers[i]->getKind());

            // The kind may already be listed from an earlier run; the check keeps it from being
            // listed twice.
            if (batchTaken[i] && ! contains (takenBy, kind))
                takenBy.push_back (kind);
        }

        keepUnlessAllTook (pendingEvents[e], std::move (takenBy));
    }

    // Added after the pending events, so it stands last in the file and is the last to be dropped
    // if the file has to shrink.
    if (dailyOpenToSave)
        keepUnlessAllTook (dailyOpen, dailyOpenTakenBy);

    // Events loaded from the old file are among the pending ones, so the new file replaces the old
    // instead of adding to it. Offline, the file is rewritten even when nothing is left to save.
    if (online && toSave.empty())
        deleteEventQueue();
    else
        saveEventQueue (toSave, toSaveTakenBy);

    // Emptied so that a later startSession can read the file back without doubling these events.
    pendingEvents.clear();
    pendingTakenBy.clear();
    dailyOpenDeliveries.clear();
    analytics->active = false;
    started = false;
}

//==============================================================================
AnalyticsEvent AnalyticsController::makeEvent (const AnalyticsEventRequest& request, juce::int64 timestamp) const
{
    juce::DynamicObject::Ptr properties (new juce::DynamicObject());

    // Void values and empty names are left out. If a name occurs twice, the later value replaces
    // the earlier one.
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
    // The pending entry is what endSession can save, the hub's copy is what it can post; with only
    // one of them, an event would be lost offline or never sent. The empty list says that no
    // service has it yet.
    addPending (event, {});
    analytics->send (event, false, false);
    return true;
}

bool AnalyticsController::trackEvents (const std::vector<AnalyticsEvent>& events)
{
    for (auto event : events)
    {
        if (event.name.isEmpty())
            continue;

        // saveEventQueue leaves out events whose session id is 0, so an event without one joins
        // the current session. An id already set is kept.
        if (event.sessionId == 0)
            event.sessionId = analytics->sessionStartMs;

        addPending (event, {});
        analytics->send (event, false, false);
    }

    return true;
}

// The event does not enter pendingEvents and the deliveries are not kept, so endSession neither
// checks nor saves it.
bool AnalyticsController::dispatchEvent (const AnalyticsEvent& event, bool immediate)
{
    analytics->send (event, immediate, false);
    return true;
}

// Fills the pending list only. endSession counts a pending event as taken once a tracker's batch
// is confirmed, so the event has to be in the batches by then.
void AnalyticsController::addPendingEvent (const AnalyticsEvent& event)
{
    addPending (event, {});
}

void AnalyticsController::addPending (const AnalyticsEvent& event, std::vector<int> takenBy)
{
    pendingEvents.push_back (event);
    // Pads the list so that the new entry lands at its event's index: with three events it is
    // sized to 2 and the push fills index 2.
    pendingTakenBy.resize (pendingEvents.size() - 1);
    pendingTakenBy.push_back (std::move (takenBy));
}

void AnalyticsController::queueForTrackersWithout (const AnalyticsEvent& event, const std::vector<int>& takenBy)
{
    for (auto& tracker : analytics->trackers)
    {
        if (contains (takenBy, static_cast<int> (tracker->getKind())))
            continue;

        // Each batch gets its own deep copy, so no tracker shares a properties object with another
        // or with the pending list.
        auto copy = event;
        copy.properties = event.properties.clone();
        tracker->batch.push_back (std::move (copy));
    }
}

// Does not look at what the batches already hold; an event that trackEvent or loadEventQueue has
// queued would be in them a second time.
void AnalyticsController::queuePendingEvents()
{
    for (size_t i = 0; i < pendingEvents.size(); ++i)
        queueForTrackersWithout (pendingEvents[i], i < pendingTakenBy.size() ? pendingTakenBy[i] : std::vector<int>());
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
bool AnalyticsController::saveEventQueue (const std::vector<AnalyticsEvent>& events, const std::vector<std::vector<int>>& takenBy)
{
    const auto cipher = makeCipher (environment.queueCipherKey);

    if (queueFile == juce::File() || cipher == nullptr)
        return false;

    juce::Array<juce::var> saved;
    // Parallel to saved, not to events, because skipped events get no entry; first can therefore
    // index both.
    std::vector<juce::int64> sizes;

    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& event = events[i];

        if (event.sessionId == 0 || event.name.isEmpty())
            continue;

        juce::DynamicObject::Ptr element (new juce::DynamicObject());
        element->setProperty ("key", event.name);
        element->setProperty ("value", event.properties);
        element->setProperty ("timestamp", event.timestamp);
        element->setProperty ("sessionId", event.sessionId);

        // Only the services that did not take it get it next time.
        if (i < takenBy.size() && ! takenBy[i].empty())
        {
            juce::Array<juce::var> kinds;

            for (const auto kind : takenBy[i])
                kinds.add (kind);

            element->setProperty ("takenBy", kinds);
        }

        saved.add (juce::var (element.get()));
        // Sizes are plain JSON bytes while the limit applies to the enciphered base64 text, so
        // they serve only as shares of the whole.
        sizes.push_back (static_cast<juce::int64> (juce::JSON::toString (saved.getLast(), true).getNumBytesAsUTF8()));
    }

    // Never larger than a start reads back: the oldest events go first, in proportion to their
    // share of the text, until the rest fits.
    int first = 0;
    auto encoded = encodeQueue (*cipher, saved, first);

    while (static_cast<juce::int64> (encoded.getNumBytesAsUTF8()) > maximumQueueFileBytes && first < saved.size())
    {
        // If the text is 10 MiB against the limit of 8 MiB, the excess is 1 - 8/10 = 0.2. With
        // 7,500,000 bytes of elements left, at least 1,500,000 bytes of the oldest are dropped.
        const auto excess = 1.0 - static_cast<double> (maximumQueueFileBytes) / static_cast<double> (encoded.getNumBytesAsUTF8());
        juce::int64 remaining = 0;

        for (auto i = static_cast<size_t> (first); i < sizes.size(); ++i)
            remaining += sizes[i];

        const auto toDrop = static_cast<juce::int64> (std::ceil (excess * static_cast<double> (remaining)));
        juce::int64 dropped = 0;

        // At least one event goes in each round, so the outer loop always moves on and ends, at
        // the latest with an empty list.
        do
            dropped += sizes[static_cast<size_t> (first++)];
        while (dropped < toDrop && first < saved.size());

        // The share was only an estimate, so the real text is built and measured again.
        encoded = encodeQueue (*cipher, saved, first);
    }

    if (! queueFile.getParentDirectory().createDirectory())
        return false;

    // Written beside the old file and moved over it in one rename: a failed write keeps the
    // old file and every event in it.
    juce::TemporaryFile temporary (queueFile);

    {
        // The inner scope closes the stream before the move, since Windows can refuse to rename a
        // file that is still open. On an early return, TemporaryFile deletes its file itself.
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.writeText (encoded, false, false, nullptr))
            return false;

        // Output is buffered, so a full disk may show only once the rest is flushed; the status is
        // read after that.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return false;

    // The constructor hides only a file that exists at that time, so one written for the first
    // time has to be hidden here.
    platform::setFileHidden (queueFile);
    return true;
}

void AnalyticsController::loadEventQueue()
{
    const auto cipher = makeCipher (environment.queueCipherKey);

    // The size is checked before reading, so an oversized file never gets into memory; it also
    // keeps the later cast of the size to int in range.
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

    // Trimming lets a trailing line break pass, which the exact length check would otherwise
    // refuse.
    if (! decodeQueueText (juce::String (rawText, raw.getSize()).trim(), block))
        return;

    const auto parsed = zq::Utils::JsonText::parse (zq::Utils::decryptBlockToText (*cipher, block));
    // The pointer leads into parsed, which has to stay alive until the loop is done.
    const auto* elements = parsed.getDynamicObject() != nullptr ? parsed["events"].getArray() : nullptr;

    if (elements == nullptr)
        return;

    for (const auto& element : *elements)
    {
        std::vector<int> takenBy;

        // Without this member the list stays empty and the event goes to every tracker; entries
        // that are not whole numbers are skipped.
        if (const auto* kinds = element["takenBy"].getArray())
            for (const auto& kind : *kinds)
                if (kind.isInt() || kind.isInt64())
                    takenBy.push_back (static_cast<int> (kind));

        AnalyticsEvent event;
        event.name = element["key"].toString();
        event.properties = element["value"];
        event.timestamp = storedWholeNumber (element["timestamp"]);
        event.sessionId = storedWholeNumber (element["sessionId"]);

        // An event without a name can make a whole batch be refused: it is dropped here.
        if (event.name.isEmpty())
            continue;

        // Pending again, so that it is saved once more if this run cannot deliver it, but queued
        // only for the kinds that still lack it. It keeps the session id of the run that recorded
        // it.
        addPending (event, takenBy);
        queueForTrackersWithout (event, takenBy);
    }
}

//==============================================================================
void trackInstallEvent (AnalyticsController& controller, int channelKind, const juce::String& productCode, const juce::String& version)
{
    const auto type = channelKind == 1   ? EventInstallEarlyAccess
                      : channelKind == 2 ? EventInstallRollback
                                         : EventInstallNormal;

    // The time given here does not reach the event, as trackEvent reads the clock itself.
    controller.trackEvent ({ getEventName (type),
                             { { "installed_product_id", productCode }, { "installed_version", version } },
                             juce::Time::currentTimeMillis() });
}
