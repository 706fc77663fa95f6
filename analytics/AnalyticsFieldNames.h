/*
 * Holds the JSON keys of the Amplitude and GA4 payloads as compile-time strings, in one namespace
 * per service, so that a builder picks the service by namespace. Many keys have the same text in
 * both, while those for time and event parameters differ. TZTracker.cpp takes keys from here but
 * asks getPropertyName for some others, and that function spells its names out itself, so a key
 * present in both places must be changed in both.
 */
#pragma once

/*
    The field names of the two analytics services' payloads. The payload builders take their
    keys from here; the names that no builder uses are kept for completeness of the vocabulary.
*/
namespace AnalyticsFieldNames
{
namespace Amplitude
{
inline constexpr auto productId = "product_id";
inline constexpr auto buildConfig = "build_config";
// Set on the body itself, beside the events array, not on the single events.
inline constexpr auto apiKey = "api_key";
inline constexpr auto events = "events";
// Carries the event's session start, which is 0 when none was assigned.
inline constexpr auto sessionId = "session_id";
inline constexpr auto userId = "user_id";
inline constexpr auto deviceId = "device_id";
inline constexpr auto eventType = "event_type";
// The tracker gives milliseconds under this key; GA4's timestamp_micros takes the same moment
// times 1000.
inline constexpr auto time = "time";
inline constexpr auto eventProperties = "event_properties";
inline constexpr auto userProperties = "user_properties";
inline constexpr auto groups = "groups";
inline constexpr auto appVersion = "app_version";
inline constexpr auto platform = "platform";
inline constexpr auto osName = "os_name";
inline constexpr auto osVersion = "os_version";
inline constexpr auto deviceBrand = "device_brand";
inline constexpr auto deviceManufacturer = "device_manufacturer";
inline constexpr auto deviceModel = "device_model";
inline constexpr auto carrier = "carrier";
inline constexpr auto country = "country";
inline constexpr auto region = "region";
inline constexpr auto city = "city";
inline constexpr auto dma = "dma";
inline constexpr auto language = "language";
inline constexpr auto preferredLanguage = "preferred_language";
// A separate key from product_id above, despite the similar spelling; one can't stand in for the
// other.
inline constexpr auto productIdCamel = "productId";
inline constexpr auto revenueType = "revenueType";
inline constexpr auto price = "price";
inline constexpr auto quantity = "quantity";
inline constexpr auto revenue = "revenue";
inline constexpr auto locationLat = "location_lat";
inline constexpr auto locationLng = "location_lng";
} // namespace Amplitude

namespace Ga4
{
inline constexpr auto productId = "product_id";
inline constexpr auto buildConfig = "build_config";
inline constexpr auto appInstanceId = "app_instance_id";
// The tracker puts the configured device id here, at the top level of the body.
inline constexpr auto clientId = "client_id";
inline constexpr auto events = "events";
inline constexpr auto name = "name";
inline constexpr auto userId = "user_id";
inline constexpr auto deviceId = "device_id";
inline constexpr auto eventType = "event_type";
inline constexpr auto timestampMicros = "timestamp_micros";
inline constexpr auto engagementTimeMsec = "engagement_time_msec";
// GA4's counterpart of event_properties; the tracker flattens object values before they go in.
inline constexpr auto params = "params";
inline constexpr auto userProperties = "user_properties";
inline constexpr auto appVersion = "app_version";
inline constexpr auto platform = "platform";
inline constexpr auto osName = "os_name";
inline constexpr auto osVersion = "os_version";
inline constexpr auto deviceBrand = "device_brand";
inline constexpr auto deviceManufacturer = "device_manufacturer";
inline constexpr auto deviceModel = "device_model";
inline constexpr auto carrier = "carrier";
inline constexpr auto country = "country";
inline constexpr auto region = "region";
inline constexpr auto city = "city";
inline constexpr auto dma = "dma";
inline constexpr auto language = "language";
inline constexpr auto preferredLanguage = "preferred_language";
inline constexpr auto locationLat = "location_lat";
inline constexpr auto locationLng = "location_lng";
} // namespace Ga4
} // namespace AnalyticsFieldNames
