/*
 * Fans each event out to the trackers, which build the request bodies and post them through one
 * shared web client. After construction, send either posts at once or fills the batches, and
 * flushEach or postBatches empties them. A batch is cleared whatever becomes of its post, so a
 * caller that wants to retry must keep the events itself.
 */
#include "TZAnalytics.h"

#include <algorithm>

TZAnalytics::TZAnalytics (AnalyticsConfig config, AnalyticsEndpoints endpoints, AnalyticsCredentials credentials, int connectionTimeoutMs) :
    webClient (std::move (endpoints), std::move (credentials), this, connectionTimeoutMs),
    sessionStartMs (juce::Time::currentTimeMillis())
{
    createTrackers (config);
}

TZAnalytics::~TZAnalytics() = default;

void TZAnalytics::createTrackers (const AnalyticsConfig& config)
{
    auto trackerOfKind = [this, &config] (TrackerKind kind) {
        // A tracker builds bodies for a single kind, so the combined kind has to be replaced in
        // its copy of the configuration.
        auto copy = config;
        copy.trackerKind = kind;
        trackers.push_back (std::make_unique<TZTracker> (std::move (copy), this));
    };

    switch (config.trackerKind)
    {
        case AmplitudeByProduct: trackerOfKind (AmplitudeByProduct); break;
        case Ga4ByProduct: trackerOfKind (Ga4ByProduct); break;
        case AmplitudeAndGa4:
            trackerOfKind (AmplitudeProgram);
            trackerOfKind (Ga4Program);
            break;
        default: break;
    }
}

std::vector<TZWebClient::Delivery> TZAnalytics::send (const AnalyticsEvent& event, bool immediate, bool synchronous)
{
    std::vector<TZWebClient::Delivery> deliveries;

    for (auto& tracker : trackers)
    {
        auto copy = event;
        // The Amplitude builder writes extra values into the properties object, so a shared one
        // would carry them into another tracker's event.
        copy.properties = event.properties.clone();

        if (immediate)
            deliveries.push_back (tracker->sendEvent (webClient, std::move (copy), synchronous));
        else
            tracker->batch.push_back (std::move (copy));
    }

    return deliveries;
}

bool TZAnalytics::flushAll()
{
    const auto taken = flushEach();
    // Each tracker has posted before the answers are combined, so one refusal stops no other post.
    // Without trackers the result is true.
    return std::all_of (taken.begin(), taken.end(), [] (bool wasTaken) { return wasTaken; });
}

std::vector<bool> TZAnalytics::flushEach()
{
    std::vector<bool> taken;

    for (auto& tracker : trackers)
    {
        auto events = tracker->batch;
        tracker->batch.clear();
        taken.push_back (tracker->sendBatch (webClient, std::move (events)));
    }

    return taken;
}

std::vector<TZWebClient::Delivery> TZAnalytics::postBatches()
{
    std::vector<TZWebClient::Delivery> deliveries;

    for (auto& tracker : trackers)
    {
        auto events = tracker->batch;
        tracker->batch.clear();
        deliveries.push_back (tracker->postBatch (webClient, std::move (events), false));
    }

    return deliveries;
}
