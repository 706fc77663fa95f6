#include <standins/StandInServer.h>
#include <standins/StandInServices.h>
#include <standins/TemporaryEnvironment.h>
#include <tests/support/TestAppSettings.h>
#include <zq/utils/networking/Networking.h>

#include <gtest/gtest.h>

namespace
{
using dorvane::test::StandInServer;
} // namespace

TEST (Networking, ProbesTheAddressOfTheSettingsWithHead)
{
    dorvane::test::TemporaryEnvironment environment;
    environment.unset ("DBUS_SESSION_BUS_ADDRESS");

    StandInServer server;
    dorvane::test::addReachabilityProbe (server);

    dorvane::test::TestAppSettings settings;
    settings.getUserSettings()->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::reachabilityProbe), juce::String (server.getBaseUrl()) + "/");
    zq::Utils::Networking::configure (settings);

    // The new address is probed on the next call, forced or not.
    EXPECT_TRUE (zq::Utils::Networking::isInternetAvailable (false));
    EXPECT_TRUE (zq::Utils::Networking::isInternetAvailable (true));

    const auto requests = server.getRequests();
    // Two requests for two calls: the forced one went to the server although an answer had just
    // been obtained.
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].method, "HEAD");
    EXPECT_EQ (requests[1].method, "HEAD");

    // Only a forced call is sure to see the changed reply at once, since an unforced one may reuse
    // the earlier answer.
    server.on ("HEAD", "/", StandInServer::Reply::empty (503));
    EXPECT_FALSE (zq::Utils::Networking::isInternetAvailable (true));
}
