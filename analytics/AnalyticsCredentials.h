#pragma once

#include "AnalyticsConfig.h"

/**
    The service keys of the trackers: the program's own Amplitude API key, GA4 measurement id
    and GA4 API secret, and one of each per product code. They are build or deployment settings
    (never literals of the source); an absent value is the empty text.
*/
struct AnalyticsCredentials
{
    /** One set of service keys. */
    struct Keys
    {
        juce::String amplitudeApiKey;
        juce::String ga4MeasurementId;
        juce::String ga4ApiSecret;
    };

    Keys program; ///< this program's own keys
    Keys orvix; ///< the flagship workstation's keys (product codes containing "ORVX")
    Keys lumo; ///< the second workstation's keys (product codes containing "LUMX")
    Keys freeEdition; ///< the free edition's keys (product codes containing "QLBO")

    /** The per-product keys for a product code; empty keys when the code matches none. */
    [[nodiscard]] Keys getProductKeys (const juce::String& productCode) const;
};

/** The Amplitude API key (Amplitude kinds) or GA4 measurement id (GA4 kinds) of a tracker; empty for other kinds. */
[[nodiscard]] juce::String getTrackerKey (const AnalyticsCredentials& credentials, TrackerKind kind, const juce::String& productCode);

/** The GA4 API secret of a tracker: the program's for kind 3, the product's for every other kind. */
[[nodiscard]] juce::String getGa4ApiSecret (const AnalyticsCredentials& credentials, TrackerKind kind, const juce::String& productCode);
