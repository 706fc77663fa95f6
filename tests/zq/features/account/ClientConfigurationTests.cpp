/*
 * Checks how stored settings become the API client's state: endpoint flags, client credentials,
 * login flow and session. The tests write settings first and then let a ClientConfiguration copy
 * them over, mostly through configure(), which runs configureFromSettings() at once. Others leave
 * that call out to see what the constructor, the delayed first run and beginSignIn() do by
 * themselves. The client is reached through client() and keeps its flags between cases, so the
 * fixture puts them back at the end.
 */
#include "SignInTestSupport.h"

#include <zq/features/account/ClientConfiguration.h>
#include <zq/settings/SettingsKeys.h>

namespace Keys = zq::Settings::Keys;

using namespace signin_test;
using zq::Features::Account::ClientConfiguration;

namespace
{
class ConfigurationFixture : public SignInFixture
{
public:
    ConfigurationFixture()
    {
        // The built-in secrets, given by settings of the same names.
        auto* user = settings->getUserSettings();
        user->setValue ("ClientSecretShared", "Shared0123456789");
        user->setValue ("ClientSecretOrvixProduction", "orvix-production");
        user->setValue ("ClientSecretOrvixTest", "orvix-test");
        user->setValue ("ClientSecretDorvaneProduction", "dorvane-production");
        user->setValue ("ClientSecretDorvaneTest", "dorvane-test");
        user->setValue ("ClientSecretPluginsTest", "plugins-test");
    }

    ~ConfigurationFixture() override
    {
        // The configuration goes first, as it writes the very flags that are put back below.
        configuration.reset();
        client().useTestApi = false;
        client().useTestAccounts = false;
        client().loginFlow = zq::VQAPI::ApiClient::BrowserLoginFlow;
    }

    // Settings are written before the object is built, so that its constructor sees them too.
    // Later calls reuse the same object, and since all three values are written each time, nothing
    // carries over from the case before.
    void configure (const std::string& code, const std::string& id, const std::string& secret)
    {
        settings->setProductId (code);
        settings->setOAuthClientId (id);
        settings->setOAuthClientSecret (secret);

        if (configuration == nullptr)
            configuration = std::make_unique<ClientConfiguration> (*settings);

        configuration->configureFromSettings();
    }

    // Returns id, version and secret in that order; the product code is what comes back as the
    // version.
    static std::vector<std::string> credentials()
    {
        std::string id, version, secret;
        client().GetClientCredentials (id, version, secret);
        return { id, version, secret };
    }

    std::unique_ptr<ClientConfiguration> configuration;
};
} // namespace

// Bit 4 turns on the test API and bit 8 the test accounts; 1, 2 and 16 change neither. The secret
// follows bit 4 alone: with 8 the Orvix client keeps its production secret, with 4 or 12 it gets
// the test one.
TEST_F (ConfigurationFixture, TestEndpointBitsAndTheBuiltInClients)
{
    struct Case
    {
        int bits;
        std::string code;
        std::string id;
        std::string secret;
        bool testApi;
        bool testAccounts;
        std::vector<std::string> expected;
    };

    // The product code picks the client, and the match is case-sensitive: "kpx100", like an
    // unknown or empty code, falls to the assistant client with the shared secret. Lumo has a
    // client key but an empty secret.
    const Case cases[] = {
        { 12, "ORVX100", "", "", true, true, { zq::VQAPI::kClientKeyOrvix, "ORVX100", "orvix-test" } },
        { 4, "ORVX100", "", "", true, false, { zq::VQAPI::kClientKeyOrvix, "ORVX100", "orvix-test" } },
        { 8, "ORVX100", "", "", false, true, { zq::VQAPI::kClientKeyOrvix, "ORVX100", "orvix-production" } },
        { 1, "KPX100", "", "", false, false, { zq::VQAPI::kClientKeyDorvane, "KPX100", "dorvane-production" } },
        { 2, "KPX100", "", "", false, false, { zq::VQAPI::kClientKeyDorvane, "KPX100", "dorvane-production" } },
        { 16, "KPX100", "", "", false, false, { zq::VQAPI::kClientKeyDorvane, "KPX100", "dorvane-production" } },
        { 4, "KPX100", "", "", true, false, { zq::VQAPI::kClientKeyDorvane, "KPX100", "dorvane-test" } },
        { 0, "QLBO100", "", "", false, false, { zq::VQAPI::kClientKeyQlb, "QLBO100", "Shared0123456789" } },
        { 4, "QV100", "", "", true, false, { zq::VQAPI::kClientKeyPlugins, "QV100", "plugins-test" } },
        { 0, "LUMX100", "", "", false, false, { zq::VQAPI::kClientKeyLumo, "LUMX100", "" } },
        { 4, "XYZ100", "", "", true, false, { zq::VQAPI::kClientKeyAssistant, "XYZ100", "Shared0123456789" } },
        { 0, "", "", "", false, false, { zq::VQAPI::kClientKeyAssistant, "", "Shared0123456789" } },
        { 0, "kpx100", "", "", false, false, { zq::VQAPI::kClientKeyAssistant, "kpx100", "Shared0123456789" } },
        // Settings with a client of their own: no table look-up, an empty secret stays empty.
        { 4, "ORVX100", "own-client", "", true, false, { "own-client", "ORVX100", "" } },
        { 0, "ORVX100", "", "own-secret", false, false, { "", "ORVX100", "own-secret" } },
    };

    for (const auto& c : cases)
    {
        settings->getUserSettings()->setValue (Keys::useTestEndpoints, c.bits);
        configure (c.code, c.id, c.secret);

        EXPECT_EQ (client().useTestApi.load(), c.testApi) << c.bits << " " << c.code;
        EXPECT_EQ (client().useTestAccounts.load(), c.testAccounts) << c.bits << " " << c.code;
        EXPECT_EQ (credentials(), c.expected) << c.bits << " " << c.code;
    }
}

TEST_F (ConfigurationFixture, TheTestBitsApplyAsSoonAsTheConfigurationExists)
{
    settings->getUserSettings()->setValue (Keys::useTestEndpoints, 12);
    // Cleared beforehand so that the check below can only pass if the constructor sets it. The
    // destructor has to clear it again, or the pointer would outlive the object.
    ClientConfiguration::instance = nullptr;

    configuration = std::make_unique<ClientConfiguration> (*settings);

    // Before any configuration run: a product switch now picks the test secret.
    EXPECT_TRUE (client().useTestApi.load());
    EXPECT_TRUE (client().useTestAccounts.load());
    EXPECT_EQ (ClientConfiguration::instance, configuration.get());

    configuration.reset();
    EXPECT_EQ (ClientConfiguration::instance, nullptr);
}

TEST_F (ConfigurationFixture, TheFirstConfigurationRunsFiveSecondsLater)
{
    settings->setProductId ("LUMX100");
    settings->getUserSettings()->setValue (Keys::apiRefreshToken, "");
    configuration = std::make_unique<ClientConfiguration> (*settings);

    // Four seconds is still before the first run, so the credentials must not be Lumo's yet. The
    // wait after it allows up to seven seconds in all, which leaves room for a slow machine.
    dorvane::test::dispatchFor (4000);
    EXPECT_NE (credentials()[0], zq::VQAPI::kClientKeyLumo);
    EXPECT_TRUE (dorvane::test::runMessageLoopUntil ([] { return credentials()[0] == zq::VQAPI::kClientKeyLumo; }, 3000));
}

// Stored values outside the range are brought into it: 5 becomes 1 and -3 becomes 0.
TEST_F (ConfigurationFixture, TheLoginFlowReachesTheClientAsZeroOrOne)
{
    struct Case
    {
        int stored;
        int expected;
    };

    for (const auto& c : { Case { 0, 0 }, Case { 1, 1 }, Case { 5, 1 }, Case { -3, 0 } })
    {
        settings->getUserSettings()->setValue (Keys::loginFlow, c.stored);
        configure ("KPX100", "", "");
        EXPECT_EQ (client().loginFlow.load(), c.expected) << c.stored;
    }
}

// OnSignedIn() takes the client's current flow, reduces it to 0 or 1 and writes it both to the
// settings and back to the client, so that 5 ends as 1 in both places.
TEST_F (ConfigurationFixture, EverySignInRemembersItsMethod)
{
    configure ("KPX100", "", "");

    struct Case
    {
        int clientFlow;
        int stored;
    };

    for (const auto& c : { Case { 0, 0 }, Case { 1, 1 }, Case { 5, 1 } })
    {
        client().loginFlow = c.clientFlow;
        configuration->OnSignedIn ("ada", "u-1001");
        EXPECT_EQ (settings->getLoginFlow(), c.stored) << c.clientFlow;
        EXPECT_EQ (client().loginFlow.load(), c.stored) << c.clientFlow;
    }

    // Through the client: a password sign-in is remembered, and the next configuration uses it.
    client().addLoginStateListener (configuration.get());
    // Starts from the other method, so the 0 found afterwards can only come from the password
    // sign-in.
    client().loginFlow = 1;
    client().Login (userName, password);
    // The listener is told through a posted message, so the setting is not read before the queue
    // has been worked off.
    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (settings->getLoginFlow(), 0);

    configure ("KPX100", "", "");
    EXPECT_EQ (client().loginFlow.load(), 0);
}

TEST_F (ConfigurationFixture, TheStoredSessionIsCopiedIn)
{
    // Gives the client a token to lose: an empty stored refresh token has to wipe it, not leave
    // the old session in place.
    client().SetAccessToken ("stale");
    settings->setUserId ("u-77");
    settings->setApiRefreshToken ("");
    configure ("KPX100", "", "");

    EXPECT_EQ (client().GetRefreshToken(), "");
    EXPECT_FALSE (client().IsTokenValid());
    EXPECT_EQ (client().GetUserId (false), settings->getUserId());
}

// configureFromSettings() is not called here and the delayed first run is still seconds away, so
// the Orvix client id in the opened address shows that beginning a sign-in applies the settings
// itself.
TEST_F (ConfigurationFixture, ASignInOfItsOwnRunsWithTheConfiguredClient)
{
    settings->getUserSettings()->setValue (Keys::loginFlow, 1);
    settings->setProductId ("ORVX100");
    configuration = std::make_unique<ClientConfiguration> (*settings);

    configuration->beginSignIn();
    ASSERT_TRUE (waitForOpenedAddresses (1));
    EXPECT_EQ (authorizeParameter (openedAddresses()[0], "client_id"), juce::String (zq::VQAPI::kClientKeyOrvix));

    // A second one replaces the first, which ends without a word.
    configuration->beginSignIn();
    ASSERT_TRUE (waitForOpenedAddresses (2));
    // Each attempt carries its own state value, so the two addresses belong to different sign-ins.
    EXPECT_NE (authorizeParameter (openedAddresses()[0], "state"), authorizeParameter (openedAddresses()[1], "state"));

    // Destroying the configuration also has to end the running sign-in, silently: no status
    // reaches the listener even after the queue has been emptied.
    configuration.reset();
    dorvane::test::deliverPostedMessages();
    EXPECT_TRUE (listener.statuses().empty());

    // A refused connection shows that nothing listens on the callback port any more, so a later
    // sign-in can open it again.
    juce::StreamingSocket probe;
    EXPECT_FALSE (probe.connect ("127.0.0.1", zq::Features::Account::SignInManager::callbackPort, 500));
}
