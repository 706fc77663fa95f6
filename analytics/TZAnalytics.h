#pragma once

#include "AnalyticsConfig.h"
#include "AnalyticsEvent.h"
#include "TZTracker.h"
#include "TZWebClient.h"

#include <memory>
#include <vector>

/**
    The tracker hub: one tracker per analytics service, the poster they share, and the session
    start of the run (read once from the clock when the hub is built). Every event handed to
    send reaches each tracker as its own deep copy.

    Runs on the message thread. Deleting the hub sends nothing: events still in a batch go.
*/
class TZAnalytics
{
public:
    /** Builds the trackers of the configuration's kind and the poster. */
    TZAnalytics (AnalyticsConfig config,
                 AnalyticsEndpoints endpoints,
                 AnalyticsCredentials credentials,
                 int connectionTimeoutMs = TZWebClient::defaultConnectionTimeoutMs);

    virtual ~TZAnalytics();

    /** Kind 0 or 2: one tracker of that kind; kind 4: an AmplitudeProgram one, then a Ga4Program one; other kinds: none. */
    void createTrackers (const AnalyticsConfig& config);

    /**
        Gives every tracker its own copy of the event (properties deep-cloned): posted at once
        when immediate, else appended to the tracker's batch. The deliveries of immediate posts
        come back in tracker order (none when not immediate).
    */
    std::vector<TZWebClient::Delivery> send (const AnalyticsEvent& event, bool immediate, bool synchronous);

    /** Every tracker posts a copy of its batch, which is then cleared. True when every post was taken. */
    bool flushAll();

    /** flushAll with each tracker's answer, in tracker order: true where its post was taken. */
    std::vector<bool> flushEach();

    /** Every tracker posts a copy of its batch at once, each on its own thread, and the batch is
        cleared; the deliveries come back in tracker order. */
    std::vector<TZWebClient::Delivery> postBatches();

    /** Clears active. */
    void deactivate() noexcept { active = false; }

    std::vector<std::unique_ptr<TZTracker>> trackers;
    TZWebClient webClient;
    bool active = true;
    const juce::int64 sessionStartMs;

private:
    JUCE_DECLARE_NON_COPYABLE (TZAnalytics)
};
