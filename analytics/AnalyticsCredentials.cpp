/*
 * Picks the service keys for a tracker from its kind and, for the kinds that depend on the
 * product, from the product code. An unmatched code or kind yields empty texts instead of an
 * error.
 */
#include "AnalyticsCredentials.h"

AnalyticsCredentials::Keys AnalyticsCredentials::getProductKeys (const juce::String& productCode) const
{
    // Plain case-sensitive substring tests, in this order.
    if (productCode.contains ("LUMX"))
        return lumo;

    // The first match wins: a code containing both "LUMX" and "ORVX" has already returned the lumo
    // keys.
    if (productCode.contains ("ORVX"))
        return orvix;

    if (productCode.contains ("QLBO"))
        return freeEdition;

    return {};
}

juce::String getTrackerKey (const AnalyticsCredentials& credentials, TrackerKind kind, const juce::String& productCode)
{
    switch (kind)
    {
        case AmplitudeByProduct: return credentials.getProductKeys (productCode).amplitudeApiKey;
        case AmplitudeProgram: return credentials.program.amplitudeApiKey;
        case Ga4ByProduct: return credentials.getProductKeys (productCode).ga4MeasurementId;
        case Ga4Program: return credentials.program.ga4MeasurementId;
        // This kind stands for two trackers of other kinds, so it has no single key.
        case AmplitudeAndGa4:
        default: return {};
    }
}

juce::String getGa4ApiSecret (const AnalyticsCredentials& credentials, TrackerKind kind, const juce::String& productCode)
{
    if (kind == Ga4Program)
        return credentials.program.ga4ApiSecret;

    return credentials.getProductKeys (productCode).ga4ApiSecret;
}
