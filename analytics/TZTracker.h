#pragma once

#include "AnalyticsConfig.h"
#include "AnalyticsEvent.h"
#include "TZWebClient.h"

#include <utility>
#include <vector>

class TZAnalytics;

/**
    One analytics service's tracker: turns events into the JSON body of its service (the
    Amplitude HTTP API batch body or the GA4 Measurement Protocol body) and keeps the events
    that wait for the end of the session in its batch.

    Runs on the message thread; bodies, the display probe included, are built there.
*/
class TZTracker
{
public:
    /** Name and value pairs, in order. */
    using Properties = std::vector<std::pair<juce::String, juce::var>>;

    /** A tracker of the configuration's single kind (0 to 3). */
    TZTracker (AnalyticsConfig config, TZAnalytics* owner);

    /** Posts one body holding this event; nothing (and delivered) when the name is empty. */
    TZWebClient::Delivery sendEvent (TZWebClient& client, AnalyticsEvent event, bool synchronous);

    /** Posts one body holding the events in order, on this thread; events without a name are left out.
        True when there was nothing to post or the service took it. */
    bool sendBatch (TZWebClient& client, std::vector<AnalyticsEvent> events);

    /** sendBatch on this thread or on one of the poster's own; the delivery is true at once when there is nothing to post. */
    TZWebClient::Delivery postBatch (TZWebClient& client, std::vector<AnalyticsEvent> events, bool synchronous);

    /** The body of one post for these events. */
    [[nodiscard]] juce::var buildBody (const TZWebClient& client, const std::vector<AnalyticsEvent>& events) const;

    /** Adds one event to an Amplitude body. */
    void buildAmplitudeEvent (const TZWebClient& client, const AnalyticsEvent& event, juce::DynamicObject& extraProperties, juce::DynamicObject& body) const;

    /** Adds one event to a GA4 body. */
    void buildGa4Event (const AnalyticsEvent& event, juce::DynamicObject& extraProperties, juce::DynamicObject& body) const;

    /** The flattened form of an object-valued pair: nested names joined with "_", array elements numbered. */
    [[nodiscard]] static juce::var flattenJson (const juce::NamedValueSet::NamedValue& pair);

    /** Sets the configured extra properties of the kind into the object. */
    void getExtraEventProperties (juce::DynamicObject& target) const;

    /** The user properties of the kind: the display probe, then the identity values. */
    [[nodiscard]] Properties getUserProperties() const;

    /** dpi, scale and resolution of every display, then the display count. */
    [[nodiscard]] static Properties getDisplayProperties();

    /** The tracker's kind. */
    [[nodiscard]] TrackerKind getKind() const noexcept { return static_cast<TrackerKind> (config.trackerKind); }

    const AnalyticsConfig config;
    TZAnalytics* const owner;
    const juce::String name;

    /** Events waiting for the following sendBatch. */
    std::vector<AnalyticsEvent> batch;

private:
    JUCE_DECLARE_NON_COPYABLE (TZTracker)
};
