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
    hidden, enciphered queue file "acc.dat" when it is not (or when a post was not taken). The
    following start reads the queue file back into the new session.

    Queue file: one line of the framework's base64 text (MemoryBlock::toBase64Encoding) of the
    Blowfish-enciphered UTF-8 JSON {"events": [{"key", "value", "timestamp", "sessionId"}, ...]}
    (see zq::Utils::encryptTextToBlock). It is replaced in one rename, never deleted before
    its successor is complete.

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

    /** Writes the events (those with a session id) to the queue file; false when nothing could be written. */
    bool saveEventQueue (const std::vector<AnalyticsEvent>& events);

private:
    [[nodiscard]] bool isOnline() const;
    [[nodiscard]] AnalyticsEvent makeEvent (const AnalyticsEventRequest& request, juce::int64 timestamp) const;
    void keepUndeliveredDailyOpen();

    AnalyticsEnvironment environment;
    std::unique_ptr<TZAnalytics> analytics;
    bool started = false;
    juce::File queueFile;
    std::vector<AnalyticsEvent> pendingEvents;

    // The start event and, per tracker, whether its immediate post was taken; a tracker whose
    // post was not gets the event into its batch at the end of the session.
    AnalyticsEvent dailyOpen;
    std::vector<TZWebClient::Delivery> dailyOpenDeliveries;
    std::vector<bool> dailyOpenInBatch;
    int dailyOpenPendingIndex = -1;

public:
    int soundDownloadCount = 0;
    int samplerImportCount = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (AnalyticsController)
};

/** Reports one installer run: kind 1 early access, 2 rollback, anything else a normal install. */
void trackInstallEvent (AnalyticsController& controller, int channelKind, const juce::String& productCode, const juce::String& version);
