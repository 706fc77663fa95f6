/*
 * Carries sign-in settings into the shared web-API client, and the sign-in method back out again.
 * Construction registers the object as the one instance and as a login listener, sets the test
 * flags and starts a one-shot timer that later runs the full configuration. A sign-in started here
 * configures first, so it works from the current settings, and then runs through a manager owned
 * by this object. When the client reports a completed sign-in, the method it used is written back
 * to the settings.
 */
#include "ClientConfiguration.h"

#include <zq/settings/AppSettings.h>
#include <zq/vqapi/VQAPIConstants.h>

namespace zq::Features::Account
{
ClientConfiguration* ClientConfiguration::instance = nullptr;

namespace
{
VQAPI::ApiClient& client()
{
    return *VQAPI::ApiClient::GetInstance();
}
} // namespace

ClientConfiguration::ClientConfiguration (Settings::AppSettings& appSettings) :
    settings (appSettings)
{
    instance = this;
    client().addLoginStateListener (this);

    // The product switch that follows picks its secret by the test API flag: it must be right
    // from the start, not only after the first configuration.
    applyTestEndpoints();

    firstRun.startTimer (firstConfigurationDelayMs);
}

ClientConfiguration::~ClientConfiguration()
{
    firstRun.stopTimer();
    client().removeLoginStateListener (this);

    // Cleared only when it still points here, so deleting an older object cannot unregister a
    // newer one.
    if (instance == this)
        instance = nullptr;

    ownSignInManager.reset();
}

void ClientConfiguration::applyTestEndpoints()
{
    // The value is a sum of bits: 4 turns on the test API alone, 12 (4 + 8) both flags, and 3
    // neither.
    const auto bits = settings.getUseTestEndpoints();
    client().useTestApi = (bits & useTestApiBit) != 0;
    client().useTestAccounts = (bits & useTestAccountsBit) != 0;
}

std::pair<std::string, juce::String> ClientConfiguration::getBuiltInClient (const std::string& code, bool useTestApi)
{
    constexpr auto sharedSecret = "ClientSecretShared";

    // With the test flag set, "Orvix" gives "ClientSecretOrvixTest"; without it,
    // "ClientSecretOrvixProduction".
    const auto secretOf = [useTestApi] (const char* product) {
        return juce::String ("ClientSecret") + product + (useTestApi ? "Test" : "Production");
    };

    if (code == VQAPI::kProductCodeQlb)
        return { VQAPI::kClientKeyQlb, sharedSecret };

    if (code == VQAPI::kProductCodeOrvix)
        return { VQAPI::kClientKeyOrvix, secretOf ("Orvix") };

    if (code == VQAPI::kProductCodeLumo)
        return { VQAPI::kClientKeyLumo, secretOf ("Lumo") };

    if (code == VQAPI::kProductCodeDorvane)
        return { VQAPI::kClientKeyDorvane, secretOf ("Dorvane") };

    if (code == VQAPI::kProductCodePluginsGwt || code == VQAPI::kProductCodePluginsQv)
        return { VQAPI::kClientKeyPlugins, secretOf ("Plugins") };

    // Every code not matched above ends here, an empty one included, so a caller gets a usable
    // pair for any input.
    return { VQAPI::kClientKeyAssistant, sharedSecret };
}

void ClientConfiguration::configureFromSettings()
{
    const auto code = settings.getProductId();
    const auto flow = settings.getLoginFlow();

    // The test flags first: the secret below is chosen by them.
    applyTestEndpoints();

    auto id = settings.getOAuthClientId();
    auto secret = settings.getOAuthClientSecret();
    const auto refresh = settings.getApiRefreshToken();
    const auto user = settings.getUserId();

    // Both must be empty for the built-in pair to apply. An id stored without a secret is passed
    // on as it is, never completed with a built-in secret.
    if (id.empty() && secret.empty())
    {
        const auto [builtInId, secretName] = getBuiltInClient (code, client().useTestApi);
        id = builtInId;
        secret = settings.getSecret (secretName).toStdString();
    }

    client().SetClientCredentials (id, code, secret);

    // A value edited into the settings file outside 0..1 would leave the sign-in with no method.
    client().loginFlow = juce::jlimit<int> (VQAPI::ApiClient::PasswordLoginFlow, VQAPI::ApiClient::BrowserLoginFlow, flow);

    client().SetRefreshToken (refresh);
    client().SetUserId (user);
}

void ClientConfiguration::beginSignIn()
{
    configureFromSettings();

    // The old manager goes before the new one is made: its destructor waits for its thread and
    // closes its listener.
    ownSignInManager.reset();
    ownSignInManager = std::make_unique<SignInManager> (-1);
    ownSignInManager->startSignIn (nullptr);
}

void ClientConfiguration::OnSignedIn (const std::string&, const std::string&)
{
    settings.setLoginFlow (client().loginFlow);
}
} // namespace zq::Features::Account
