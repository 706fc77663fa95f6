/*
 * Pins down the lookups that turn event numbers, property ids and tracker kinds into the names,
 * keys and secrets sent to the services, and the way a configuration collects its properties. The
 * first three tests walk literal tables and cast plain integers to the enums, so gaps and numbers
 * past either end are covered as well. Changing a row means changing what is sent. The last test
 * follows the shared test configuration from its default state through chained withProperty calls,
 * whose order the payloads depend on.
 */
#include "AnalyticsTestSupport.h"

#include <analytics/AnalyticsCredentials.h>
#include <analytics/AnalyticsNames.h>

#include <gtest/gtest.h>

namespace
{
// The number is an int rather than the enum, so that rows such as -1 and 25 can stand in the
// table.
struct EventNameCase
{
    int number;
    const char* name;
};

TEST (AnalyticsNames, EveryEventNumberHasItsWireName)
{
    // Numbers 3 and 4 share one name, so a name cannot be turned back into a unique number. The
    // gaps 1, 6 and 20 and the out-of-range 25 and -1 give an empty name.
    const EventNameCase cases[] {
        { 0, "build_config" },
        { 1, "" },
        { 2, "audio_device" },
        { 3, "exception" },
        { 4, "exception" },
        { 5, "daily_open" },
        { 6, "" },
        { 7, "project_load" },
        { 8, "project_save" },
        { 9, "vq_import_sampler" },
        { 10, "vq_sound_download" },
        { 11, "plugins" },
        { 12, "recording" },
        { 13, "vq_account" },
        { 14, "vq_library" },
        { 15, "vq_sounds" },
        { 16, "vq_splitter" },
        { 17, "vq_zintara" },
        { 18, "vq_revision_new" },
        { 19, "vq_revision_fork" },
        { 20, "" },
        { 21, "userVariantFlag" },
        { 22, "installNormal" },
        { 23, "installEarlyAccess" },
        { 24, "installRollback" },
        { 25, "" },
        { -1, "" },
    };

    // EXPECT_EQ carries on after a mismatch, and the streamed number tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ (getEventName (static_cast<AnalyticsEventType> (c.number)), juce::String (c.name)) << c.number;
}

struct PropertyNameCase
{
    int id;
    const char* amplitude;
    const char* ga4;
};

TEST (AnalyticsNames, PropertyNamesFollowTheServiceOfTheKind)
{
    // The two services disagree on two ids only: 17 is "time" or "timestamp_micros", and 19 is
    // "event_properties" or "params".
    const PropertyNameCase cases[] {
        { 0, "", "" },
        { 1, "product_id", "product_id" },
        { 2, "user_id", "user_id" },
        { 3, "email", "email" },
        { 4, "", "" },
        { 5, "", "" },
        { 6, "app_version", "app_version" },
        { 7, "device_id", "device_id" },
        { 8, "language", "language" },
        { 9, "preferred_language", "preferred_language" },
        { 10, "region", "region" },
        { 11, "", "" },
        { 12, "platform", "platform" },
        { 13, "os_name", "os_name" },
        { 14, "os_version", "os_version" },
        { 15, "device_manufacturer", "device_manufacturer" },
        { 16, "device_model", "device_model" },
        { 17, "time", "timestamp_micros" },
        { 18, "user_properties", "user_properties" },
        { 19, "event_properties", "params" },
        { 20, "tracker_name", "tracker_name" },
        { 21, "", "" },
    };

    for (const auto& c : cases)
    {
        const auto id = static_cast<AnalyticsPropertyId> (c.id);
        EXPECT_EQ (getPropertyName (id, AmplitudeByProduct), juce::String (c.amplitude)) << c.id;
        EXPECT_EQ (getPropertyName (id, AmplitudeProgram), juce::String (c.amplitude)) << c.id;
        EXPECT_EQ (getPropertyName (id, Ga4ByProduct), juce::String (c.ga4)) << c.id;
        EXPECT_EQ (getPropertyName (id, Ga4Program), juce::String (c.ga4)) << c.id;
        // The combined kind takes the GA4 spelling, so id 17 gives "timestamp_micros" here too.
        EXPECT_EQ (getPropertyName (id, AmplitudeAndGa4), juce::String (c.ga4)) << c.id;
    }
}

struct KeyCase
{
    int kind;
    const char* productCode;
    const char* key;
    const char* secret;
};

TEST (AnalyticsNames, KeysAreChosenByKindAndProductCode)
{
    const auto credentials = dorvane::test::makeTestCredentials();
    // Kinds 0 and 2 choose the key by product code, while 1 and 3 give the program's key whatever
    // the code. The secret follows the product code except for kind 3, which is why kind 1 with
    // "ORVX100" pairs the program key with the Orvix secret. Matching is case-sensitive, and
    // "LUMXORVX", which holds both codes, counts as Lumo. Kinds 4 and 7 have no key of their own
    // but still yield a secret.
    const KeyCase cases[] {
        { 0, "ORVX100", "orvixorvixorvixorvixorvixorvix00", "Orvix_secret-012345678" },
        { 0, "LUMX100", "lumolumolumolumolumolumolumolumo", "Lumo_secret-0123456789" },
        { 0, "QLBO100", "freefreefreefreefreefreefreefree", "Free_secret-0123456789" },
        { 0, "KPX100", "", "" },
        { 0, "orvx100", "", "" },
        { 0, "LUMXORVX", "lumolumolumolumolumolumolumolumo", "Lumo_secret-0123456789" },
        { 1, "ORVX100", "0123456789abcdef0123456789abcdef", "Orvix_secret-012345678" },
        { 2, "LUMX100", "G-LUMO000001", "Lumo_secret-0123456789" },
        { 2, "KPX100", "", "" },
        { 3, "KPX100", "G-PROGRAM123", "Prog_secret-0123456789A" },
        { 3, "ORVX100", "G-PROGRAM123", "Prog_secret-0123456789A" },
        { 4, "ORVX100", "", "Orvix_secret-012345678" },
        { 7, "QLBO100", "", "Free_secret-0123456789" },
    };

    for (const auto& c : cases)
    {
        const auto kind = static_cast<TrackerKind> (c.kind);
        EXPECT_EQ (getTrackerKey (credentials, kind, c.productCode), juce::String (c.key)) << c.kind << " " << c.productCode;
        EXPECT_EQ (getGa4ApiSecret (credentials, kind, c.productCode), juce::String (c.secret)) << c.kind << " " << c.productCode;
    }
}

TEST (AnalyticsConfig, WithPropertySetsTheFieldAsTextAndKeepsTheOrderOfTheCalls)
{
    AnalyticsConfig fresh;
    EXPECT_EQ (fresh.trackerKind, 0);
    EXPECT_TRUE (fresh.properties.empty());
    EXPECT_TRUE (fresh.email.isVoid());

    const auto config = dorvane::test::makeTestConfig();
    std::vector<int> ids;

    for (const auto& [id, value] : config.properties)
        ids.push_back (id);

    // These are the ids in the order makeTestConfig adds them, not in numeric order: 12 comes
    // before 6. GA4 writes its extra parameters in this order.
    EXPECT_EQ (ids, (std::vector<int> { 1, 2, 12, 6, 13, 7, 8, 9, 10, 15, 16 }));
    EXPECT_TRUE (config.productId.isString());
    EXPECT_EQ (config.productId.toString(), "KPX100");
    // A field set to an empty string is still a string, whereas one never set stays void. In the
    // Amplitude body the first becomes "" and the second null.
    EXPECT_TRUE (config.deviceManufacturer.isString());
    EXPECT_TRUE (config.email.isVoid());
    EXPECT_TRUE (config.osVersion.isVoid());

    // The free form takes a field pointer; id 0 sets the field and appends nothing.
    const auto named = withProperty (config, &AnalyticsConfig::trackerName, "tracker_general", PropertyTrackerName);
    EXPECT_EQ (named.trackerName.toString(), "tracker_general");
    // The list keeps the id beside the text, and a new entry goes to the end.
    EXPECT_EQ (named.properties.back(), (std::pair<int, juce::String> { 20, "tracker_general" }));

    const auto unlisted = withProperty (config, &AnalyticsConfig::osVersion, "6.1", static_cast<AnalyticsPropertyId> (0));
    EXPECT_EQ (unlisted.osVersion.toString(), "6.1");
    // The size is compared with the untouched config: withProperty returns a changed copy, so the
    // entry added to "named" does not show up here.
    EXPECT_EQ (unlisted.properties.size(), config.properties.size());

    // A number becomes text.
    EXPECT_TRUE (AnalyticsConfig().withProperty (PropertyAppVersion, 12).appVersion.isString());
}
} // namespace
