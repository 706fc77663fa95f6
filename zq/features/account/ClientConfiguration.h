#pragma once

#include <zq/features/account/SignInManager.h>
#include <zq/vqapi/ApiClient.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <string>

namespace zq::Settings
{
class AppSettings;
}

namespace zq::Features::Account
{
/**
    Loads the web-API client's identity and options from the settings: the OAuth client id and
    secret (a built-in choice by product code when the settings hold neither), the product code
    as the client version, the test flags of "UseTestEndpoints", the sign-in method of
    "LoginFlow", the stored refresh token and user id. It records the method of every completed
    sign-in in "LoginFlow", so that the next sign-in uses the same one.

    The test flags are applied as soon as the object exists, before anything picks a secret by
    them; the sign-in method reaches the client only as 0 or 1.

    One object per process (instance), made by the application at start-up and deleted by the
    framework at shutdown. Message thread only.
*/
class ClientConfiguration : public VQAPI::ApiClient::IVQAPILoginStateListener, public juce::DeletedAtShutdown
{
public:
    /** The bit values of "UseTestEndpoints" read here. */
    static constexpr int useTestApiBit = 4;
    static constexpr int useTestAccountsBit = 8;

    /** How long after construction the first configuration runs. */
    static constexpr int firstConfigurationDelayMs = 5000;

    explicit ClientConfiguration (Settings::AppSettings& settings);
    ~ClientConfiguration() override;

    /** Loads the client's configuration from the settings. */
    void configureFromSettings();

    /** configureFromSettings, then a sign-in of its own (request id -1) with no parent window. */
    void beginSignIn();

    /** The client id and the name of the secret (by the test API flag) that the product code has built in. */
    [[nodiscard]] static std::pair<std::string, juce::String> getBuiltInClient (const std::string& productCode, bool useTestApi);

    /** The one object, or null when there is none. */
    static ClientConfiguration* instance;

    //==============================================================================
    void OnSignInRequired (int) override {}
    void OnSignedIn (const std::string& userName, const std::string& userId) override;
    void OnRefreshTokenReceived (const std::string&) override {}
    void OnAccessTokenRefreshed (const std::string&) override {}
    void OnSignedOut() override {}
    void OnAuthCompletionStatus (int, int) override {}

private:
    /** The client's useTestApi and useTestAccounts from "UseTestEndpoints". */
    void applyTestEndpoints();

    /** Runs the first configuration once, firstConfigurationDelayMs after construction. */
    class FirstRunTimer : public juce::Timer
    {
    public:
        explicit FirstRunTimer (ClientConfiguration& owner) :
            configuration (owner)
        {}

        void timerCallback() override
        {
            stopTimer();
            configuration.configureFromSettings();
        }

    private:
        ClientConfiguration& configuration;
    };

    Settings::AppSettings& settings;
    std::unique_ptr<SignInManager> ownSignInManager;

    // Stopped with the object, so a configuration that goes early leaves nothing pending.
    FirstRunTimer firstRun { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClientConfiguration)
};
} // namespace zq::Features::Account
