/*
 * Sets one key per row of a fixed table to the base URL joined with that row's path, then saves
 * once. JUCE's PropertiesFile loads the existing file when it is opened, which is how unrelated
 * values survive. A folder that cannot be made or a failed save comes back as false.
 */
#include "LocalRunSettings.h"

#include "StandInServices.h"

#include <zq/settings/ServiceAddress.h>

#include <juce_data_structures/juce_data_structures.h>

namespace dorvane::test
{
namespace
{
using zq::Settings::ServiceAddress;

/** Where each service lives on the stand-in server. */
constexpr std::pair<ServiceAddress, const char*> standInPaths[] {
    { ServiceAddress::platformApi, "/api" },
    { ServiceAddress::platformTestApi, "/api" },
    { ServiceAddress::accounts, "" },
    { ServiceAddress::accountsTest, "" },
    { ServiceAddress::versionsApi, VersionsService::defaultBasePath },
    { ServiceAddress::reachabilityProbe, "/" },
    { ServiceAddress::changelogPage, "/contentful/changelog.html" },
    { ServiceAddress::contentApi, "/spaces" },
    { ServiceAddress::amplitudeBatch, AnalyticsSinks::amplitudePath },
    { ServiceAddress::ga4Collect, AnalyticsSinks::ga4Path },
};
} // namespace

bool pointSettingsAtStandIns (const juce::File& settingsFile, const juce::String& baseUrl)
{
    if (! settingsFile.getParentDirectory().createDirectory())
        return false;

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative delay switches off saving on a timer, so the explicit save() below writes all
    // values together.
    options.millisecondsBeforeSaving = -1;

    juce::PropertiesFile properties (settingsFile, options);

    // The parts are joined as they stand, so baseUrl should not end in a slash.
    for (const auto& [address, path] : standInPaths)
        properties.setValue (zq::Settings::getServiceAddressKey (address), baseUrl + path);

    return properties.save();
}
} // namespace dorvane::test
