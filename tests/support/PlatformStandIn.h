#pragma once

#include <standins/StandInServer.h>
#include <standins/StandInServices.h>

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/*
    The platform on one stand-in server, laid out as the web-API client's tests and the sign-in
    tests use it: the reachability probe at "/", the accounts server at the root and the API
    under "/api"; the test accounts server under "/test-accounts" and the test API under
    "/test/api".
*/
namespace dorvane::test
{
/** Serves the probe, the accounts server and the API of these accounts (not the test services). */
void servePlatform (StandInServer& server, std::shared_ptr<PlatformAccounts> accounts);

/** Points the platform's addresses of the settings, the test services' too, at the server at baseUrl. */
void pointSettingsAtPlatform (juce::PropertiesFile& settings, const juce::String& baseUrl);
} // namespace dorvane::test
