#pragma once

#include "AnalyticsCredentials.h"
#include "TZWebClient.h"

#include <functional>

namespace zq::Settings
{
class AppSettings;
}

/**
    What the analytics controller needs of the world around it, filled by the application from
    its settings and build configuration (fromSettings) or by a test: the service endpoints,
    the service keys, the queue file's cipher key, the folder the queue file lies under and the
    reachability check asked at the end of a session.
*/
struct AnalyticsEnvironment
{
    AnalyticsEndpoints endpoints;
    AnalyticsCredentials credentials;

    /** The Blowfish key of the queue file (its UTF-8 bytes); without one no queue file is read or written. */
    juce::String queueCipherKey;

    /** The user's application-data folder; the queue file is <folder>/<maker>/<product>/acc.dat. */
    juce::File applicationDataFolder;

    /** Whether the internet can be reached; empty: the process-wide check without forcing. */
    std::function<bool()> isInternetAvailable;

    /** The poster's connection time-out. */
    int connectionTimeoutMs = TZWebClient::defaultConnectionTimeoutMs;

    /** The endpoints and keys of the settings (build secrets unless the file overrides them) and the platform's folder. */
    [[nodiscard]] static AnalyticsEnvironment fromSettings (const zq::Settings::AppSettings& settings);
};
