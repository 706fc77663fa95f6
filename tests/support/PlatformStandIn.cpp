#include "PlatformStandIn.h"

#include <zq/settings/ServiceAddress.h>

namespace dorvane::test
{
void servePlatform (StandInServer& server, std::shared_ptr<PlatformAccounts> accounts)
{
    addReachabilityProbe (server);
    // Both services get the same accounts object, so a token issued by the token endpoint is known
    // to the API.
    addAccountsServer (server, accounts);
    addPlatformApi (server, accounts, "/api");
}

void pointSettingsAtPlatform (juce::PropertiesFile& settings, const juce::String& baseUrl)
{
    using zq::Settings::getServiceAddressKey;
    using zq::Settings::ServiceAddress;

    // The suffixes start with a slash, so baseUrl must come without one at its end.
    settings.setValue (getServiceAddressKey (ServiceAddress::platformApi), baseUrl + "/api");
    settings.setValue (getServiceAddressKey (ServiceAddress::platformTestApi), baseUrl + "/test/api");
    settings.setValue (getServiceAddressKey (ServiceAddress::accounts), baseUrl);
    settings.setValue (getServiceAddressKey (ServiceAddress::accountsTest), baseUrl + "/test-accounts");
    settings.setValue (getServiceAddressKey (ServiceAddress::reachabilityProbe), baseUrl + "/");
}
} // namespace dorvane::test
