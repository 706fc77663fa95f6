/*
 * Fills an analytics environment from the application's settings: the service addresses, four sets
 * of keys, the queue key and the platform's data folder. The reachability check and the connection
 * time-out are not set here, so they keep the struct's defaults.
 */
#include "AnalyticsEnvironment.h"

#include <platform/KnownFolders.h>
#include <zq/settings/AppSettings.h>

namespace
{
// The suffix is appended to each secret's name: "Orvix" reads "AmplitudeApiKeyOrvix", while an
// empty suffix reads the plain "AmplitudeApiKey".
AnalyticsCredentials::Keys readKeys (const zq::Settings::AppSettings& settings, const juce::String& suffix)
{
    return { settings.getSecret ("AmplitudeApiKey" + suffix),
             settings.getSecret ("Ga4MeasurementId" + suffix),
             settings.getSecret ("Ga4ApiSecret" + suffix) };
}
} // namespace

AnalyticsEnvironment AnalyticsEnvironment::fromSettings (const zq::Settings::AppSettings& settings)
{
    using zq::Settings::ServiceAddress;

    AnalyticsEnvironment environment;
    environment.endpoints.amplitudeBatchUrl = juce::URL (settings.getServiceAddress (ServiceAddress::amplitudeBatch));
    environment.endpoints.ga4CollectUrl = juce::URL (settings.getServiceAddress (ServiceAddress::ga4Collect));
    environment.credentials.program = readKeys (settings, {});
    environment.credentials.orvix = readKeys (settings, "Orvix");
    environment.credentials.lumo = readKeys (settings, "Lumo");
    environment.credentials.freeEdition = readKeys (settings, "FreeEdition");
    environment.queueCipherKey = settings.getSecret ("AnalyticsQueueKey");
    environment.applicationDataFolder = platform::getUserApplicationDataFolder();
    return environment;
}
