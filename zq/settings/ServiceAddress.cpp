/*
 * Maps each service address to its settings key and production value through one constant table.
 * Both public functions go through findRow, so a key and its default come from the same row.
 */
#include "ServiceAddress.h"

namespace zq::Settings
{
namespace
{
struct AddressRow
{
    ServiceAddress address;
    const char* key;
    const char* productionValue;
};

// A new enumerator needs a row here, and the compiler does not check for it. Order matters only
// for the first row, which findRow falls back to.
constexpr AddressRow addressRows[] {
    { ServiceAddress::platformApi, "PlatformApiUrl", "https://vantrel.com/api" },
    { ServiceAddress::platformTestApi, "PlatformTestApiUrl", "https://test.vantrel.com/api" },
    { ServiceAddress::accounts, "AccountsUrl", "https://accounts.vantrel.com" },
    { ServiceAddress::accountsTest, "AccountsTestUrl", "https://accounts-test.vantrel.com" },
    { ServiceAddress::versionsApi, "VersionsApiUrl", "https://versions.brindlex.com/" },
    { ServiceAddress::reachabilityProbe, "ReachabilityProbeUrl", "https://www.vantrel.com/" },
    { ServiceAddress::changelogPage, "ChangelogPageUrl", "https://static.brindlex.com/contentful/changelog.html" },
    { ServiceAddress::contentApi, "ContentApiUrl", "https://cdn.contentful.com/spaces" },
    { ServiceAddress::amplitudeBatch, "AmplitudeBatchUrl", "https://api2.amplitude.com/batch" },
    { ServiceAddress::ga4Collect, "Ga4CollectUrl", "https://www.google-analytics.com/mp/collect" },
    { ServiceAddress::makerWebSite, "MakerWebSiteUrl", "https://www.brindlex.com" },
};

const AddressRow& findRow (ServiceAddress address)
{
    for (const auto& row : addressRows)
        if (row.address == address)
            return row;

    // Reached only for a value without a row: a debug build asserts, a release build carries on
    // with the platformApi row.
    jassertfalse;
    return addressRows[0];
}
} // namespace

juce::String getServiceAddressKey (ServiceAddress address)
{
    return findRow (address).key;
}

juce::String getDefaultServiceAddress (ServiceAddress address)
{
    return findRow (address).productionValue;
}
} // namespace zq::Settings
