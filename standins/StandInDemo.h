#pragma once

#include "StandInServer.h"
#include "StandInServices.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

/*
    The demo that Dorvane is shown with: every stand-in service on one server, a demo account
    to sign in with, the catalog of the three products with builds in every section, and for
    every build a stand-in installer that really writes the installed version into the given
    machine-wide data folder. The stand-in program serves it for a run by hand, and the test of
    the main road walks through it.

    The installers are padded to one size and served at a pace, so that a download runs long
    enough to be watched.
*/
namespace dorvane::test
{
class StandInDemo
{
public:
    /** The demo account. */
    static constexpr auto userName = "demo";
    static constexpr auto password = "orvix-demo";
    static constexpr auto userId = "demo-user";

    /** Where the product pages of the maker's web site are answered. */
    static constexpr auto webSitePath = "/site";

    /** Where the installers are served. */
    static constexpr auto downloadPath = "/downloads";

    /** One installer of the catalog. */
    struct Installer
    {
        std::string fileName;
        juce::String productKey;
        juce::String version;
    };

    struct Options
    {
        juce::File machineDataFolder; ///< where the installers write the installed versions
        juce::File logFolder; ///< where each installer records its arguments ("<file>.args")
        int downloadMilliseconds = 3000; ///< how long one download takes
        int installerRunSeconds = 2; ///< how long an installer keeps running after writing
    };

    explicit StandInDemo (Options options);

    /** Installs every service, with the demo data, on the server. */
    void addTo (StandInServer& server);

    /**
        Points the settings file at the services on the server at baseUrl: every service
        address, the maker's web site and the versions service's key, and the user-name and
        password form as the way to sign in.
    */
    [[nodiscard]] static bool writeSettings (const juce::File& settingsFile, const juce::String& baseUrl);

    /** Every installer the catalog names. */
    [[nodiscard]] static const std::vector<Installer>& getInstallers();

    /** The size of every installer, as the catalog states it. */
    static constexpr long long installerSize = 4 * 1024 * 1024;

    /** Where the installer of this file name records how it was started. */
    [[nodiscard]] juce::File getArgumentLog (const std::string& fileName) const;

    /** How many requests for the installer of this file name arrived. */
    [[nodiscard]] int countDownloads (const std::string& fileName) const;

    const std::shared_ptr<PlatformAccounts> accounts = std::make_shared<PlatformAccounts>();
    const std::shared_ptr<HostedFiles> files = std::make_shared<HostedFiles>();
    const std::shared_ptr<AnalyticsSinks> sinks = std::make_shared<AnalyticsSinks>();
    const std::shared_ptr<VersionsService> versions = std::make_shared<VersionsService>();

private:
    Options options;
};
} // namespace dorvane::test
