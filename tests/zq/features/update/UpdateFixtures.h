#pragma once

#include <standins/StandInServer.h>
#include <standins/StandInServices.h>
#include <zq/settings/AppSettings.h>
#include <zq/settings/ServiceAddress.h>
#include <zq/utils/networking/Networking.h>

#include <juce_core/juce_core.h>

namespace update_test
{
/** A fixture document of this folder's fixtures/ as text. */
inline juce::String loadFixture (const char* name)
{
    return juce::File (DORVANE_UPDATE_FIXTURES).getChildFile (name).loadFileAsString();
}

/** A fixture document parsed. */
inline juce::var loadFixtureDocument (const char* name)
{
    return juce::JSON::parse (loadFixture (name));
}

/**
    Points the settings' reachability probe and versions service (with its key) at the stand-in
    server, and the networking at the settings.
*/
inline void useStandInVersionsService (zq::Settings::AppSettings& settings, const dorvane::test::StandInServer& server)
{
    using zq::Settings::ServiceAddress;
    const auto base = juce::String (server.getBaseUrl());

    auto* file = settings.getUserSettings();
    file->setValue (zq::Settings::getServiceAddressKey (ServiceAddress::reachabilityProbe), base + "/");
    file->setValue (zq::Settings::getServiceAddressKey (ServiceAddress::versionsApi), base + dorvane::test::VersionsService::defaultBasePath);
    file->setValue ("VersionsApiKey", dorvane::test::VersionsService::defaultApiKey);
    zq::Utils::Networking::configure (settings);
}
} // namespace update_test
