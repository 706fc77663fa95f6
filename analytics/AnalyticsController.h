#pragma once

#include "AnalyticsConfig.h"
#include "AnalyticsEnvironment.h"
#include "AnalyticsEvent.h"
#include "TZAnalytics.h"

#include <memory>
#include <vector>

/** What a caller hands to AnalyticsController::trackEvent. */
struct AnalyticsEventRequest
{
    /** The event name (normally getEventName of an AnalyticsEventType). */
    juce::String name;

    /** The event properties, in order. */
    std::vector<juce::NamedValueSet::NamedValue> properties;

    /** Milliseconds since 1970, for the caller's own use; trackEvent stamps the event itself. */
    juce::int64 time = 0;
};

/**
    The one object through which the application reports usage. It stamps the session of the
    run, keeps the events tracked in it and decides when they leave the machine: "daily_open"
    is posted at once when the session starts; every other event waits in the trackers' batches
    until the session ends and is then posted when the machine is online, or written to the
    hidden, enciphered queue file "acc.dat" when it is not (or when a post was not confirmed).
    The following start reads the queue file back into the new session.

    An event reaches each service at most once from this run: the end of the session posts to
    every service at once and waits for those posts and any start post still running for at
    most TZWebClient::endOfSessionWaitMs; what is not confirmed by then is cancelled and saved,
    except a start event whose post is still unanswered (the service may have counted it).
    A saved event remembers the services that took it and goes next time only to the others.

    Queue file: one line of the framework's base64 text (MemoryBlock::toBase64Encoding) of the
    Blowfish-enciphered UTF-8 JSON {"events": [{"key", "value", "timestamp", "sessionId"}, ...]}
    (see zq::Utils::encryptTextToBlock). An event that some services took carries a fifth
    member after those four, "takenBy": the tracker kinds that took it (a reader that knows only
    the four members ignores it). The file is never written larger than maximumQueueFileBytes,
    the most a start reads back: the oldest events are dropped first. It is replaced in one
    rename, never deleted before its successor is complete.

    Every operation runs on the message thread.
*/
class AnalyticsController
{
public:
    /** The controller of a configuration; the queue file lies in <application data>/<maker>/<product>. */
    AnalyticsController (const AnalyticsConfig& config, const juce::String& productFolder, const juce::String& makerFolder, AnalyticsEnvironment environment);

    /** Deletes the hub; sends nothing and saves nothing. */
    virtual ~AnalyticsController();

    /** Loads the queue file and posts "daily_open" to every service at once; nothing while started. */
    virtual void startSession();

    /** Posts every pending event when online, else saves them to the queue file. */
    virtual void endSession();

    /** Records one event, stamped now, for every tracker's batch. Always true. */
    bool trackEvent (const AnalyticsEventRequest& request);

    /** Sends one event through the hub (asynchronously). Always true. */
    bool dispatchEvent (const AnalyticsEvent& event, bool immediate);

    /** Records events as trackEvent does, each with its own name, properties and time. Always true. */
    bool trackEvents (const std::vector<AnalyticsEvent>& events);

    /** Appends to the pending events. */
    void addPendingEvent (const AnalyticsEvent& event);

    /** Queues every pending event in every tracker's batch. */
    void queuePendingEvents();

    /** Deletes the queue file. */
    void deleteEventQueue();

    /** The request "daily_open" without properties, timed at the session start. */
    [[nodiscard]] AnalyticsEventRequest makeDailyOpenRequest() const;

    /** The queue file. */
    [[nodiscard]] const juce::File& getQueueFile() const noexcept { return queueFile; }

    /** The events loaded from the queue file or tracked in this run, in that order. */
    [[nodiscard]] const std::vector<AnalyticsEvent>& getPendingEvents() const noexcept { return pendingEvents; }

    /** The tracker hub. */
    [[nodiscard]] TZAnalytics& getHub() noexcept { return *analytics; }

    /** True between startSession and endSession. */
    [[nodiscard]] bool isStarted() const noexcept { return started; }

    const AnalyticsConfig config;

protected:
    /** Reads the queue file into the pending events and queues them in the batches. */
    void loadEventQueue();

    /** Writes the events (those with a session id) to the queue file, each with the tracker kinds
        that took it (takenBy runs parallel to events; missing entries mean none); the oldest go
        first when the file would be larger than a start reads. False when nothing could be written. */
    bool saveEventQueue (const std::vector<AnalyticsEvent>& events, const std::vector<std::vector<int>>& takenBy = {});

public:
    /** The largest queue file a start reads, and so the largest one written. */
    static constexpr juce::int64 maximumQueueFileBytes = 8 * 1024 * 1024;

private:
    [[nodiscard]] bool isOnline() const;
    [[nodiscard]] AnalyticsEvent makeEvent (const AnalyticsEventRequest& request, juce::int64 timestamp) const;
    void addPending (const AnalyticsEvent& event, std::vector<int> takenBy);
    void queueForTrackersWithout (const AnalyticsEvent& event, const std::vector<int>& takenBy);

    AnalyticsEnvironment environment;
    std::unique_ptr<TZAnalytics> analytics;
    bool started = false;
    juce::File queueFile;
    std::vector<AnalyticsEvent> pendingEvents;

    // Parallel to pendingEvents: the tracker kinds that took each event in an earlier run.
    std::vector<std::vector<int>> pendingTakenBy;

    // The start event and the outcome of its immediate post, per tracker; a tracker whose post
    // was refused gets the event again at the end of the session.
    AnalyticsEvent dailyOpen;
    std::vector<TZWebClient::Delivery> dailyOpenDeliveries;

public:
    int soundDownloadCount = 0;
    int samplerImportCount = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (AnalyticsController)
};

/** Reports one installer run: kind 1 early access, 2 rollback, anything else a normal install. */
void trackInstallEvent (AnalyticsController& controller, int channelKind, const juce::String& productCode, const juce::String& version);
