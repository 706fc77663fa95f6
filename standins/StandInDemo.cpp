/*
 * Builds a complete demo on a server that is already listening: accounts, analytics, catalog and
 * downloads share one base URL, and the installers are generated scripts held in memory. The route
 * handlers use the same shared service objects that the demo exposes, so request counts can be
 * read back while the server runs. Writing the settings file needs no demo object, only the base
 * URL, and happens in two passes over the same file.
 */
#include "StandInDemo.h"

#include "LocalRunSettings.h"
#include "StandInInstallers.h"

#include <zq/settings/ServiceAddress.h>
#include <zq/settings/SettingsKeys.h>

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>

namespace Keys = zq::Settings::Keys;

namespace dorvane::test
{
namespace
{
/** The installer's script, padded with comment lines to exactly the catalog's size. */
std::string paddedInstaller (const StandInInstaller& installer)
{
    // The explicit exit ends the script ahead of the padding, so the shell runs nothing that
    // follows.
    auto script = makeStandInInstallerScript (installer) + "exit 0\n";
    const auto size = (std::size_t) StandInDemo::installerSize;

    // A script that already has the size, or exceeds it, is returned unpadded.
    if (script.size() < size)
    {
        // Each filler line is 128 bytes: two for the comment start, 125 dots and the line break.
        const std::string line = "# " + std::string (125, '.') + "\n";

        while (script.size() + line.size() <= size)
            script += line;

        // Between 1 and 127 bytes can remain here. A remainder of 40 becomes the comment sign and
        // 39 dots; a remainder of 1 is the sign alone.
        if (script.size() < size)
            script += "#" + std::string (size - script.size() - 1, '.');
    }

    return script;
}
} // namespace

StandInDemo::StandInDemo (Options optionsToUse) :
    options (std::move (optionsToUse))
{
}

const std::vector<StandInDemo::Installer>& StandInDemo::getInstallers()
{
    // Built on the first call and kept, so the returned reference stays valid. A key goes as
    // written into the version file's name, so two spellings that differ in case name different
    // files.
    static const std::vector<Installer> installers {
        { "Orvix-29.0.exe", "Orvix", "29.0.0.0" },
        { "Orvix-29.0.5.exe", "Orvix", "29.0.5.0" },
        { "Orvix-29.1.exe", "Orvix", "29.1.0.0" },
        { "Orvix-29.2b.exe", "Orvix", "29.2.0.1" },
        { "Orvix-29.3ea.exe", "Orvix", "29.3.0.2" },
        { "Kettrune-2.0.exe", "kettrune", "2.0.0.0" },
        { "DemoProjects-1.0.exe", "demoProjects", "1.0.0.0" },
        { "DemoProjects-1.1.exe", "DemoProjects", "1.1.0.0" },
        { "Lumo-12.1.exe", "zdn", "12.1.0.3" },
        { "Instruments-5.1.exe", "instruments", "5.1.0.0" },
    };

    return installers;
}

juce::File StandInDemo::getArgumentLog (const std::string& fileName) const
{
    return options.logFolder.getChildFile (juce::String (fileName) + ".args");
}

int StandInDemo::countDownloads (const std::string& fileName) const
{
    return files->countRequests (fileName);
}

void StandInDemo::addTo (StandInServer& server)
{
    // The address is copied into the account and the catalog here, so the server must have its
    // port before this call.
    const auto baseUrl = server.getBaseUrl();
    (void) options.logFolder.createDirectory();

    // The account's picture is the platform's own picture route.
    accounts->addUser ({ userId, userName, password, baseUrl + "/api/pictures/" + userId + ".png" });

    // The server prefers the route added last, so the download and site prefixes below win over
    // any service route that matches the same path.
    addReachabilityProbe (server);
    addAccountsServer (server, accounts);
    addAccountsLoginPages (server, accounts);
    addPlatformApi (server, accounts);
    addAnalyticsSinks (server, sinks);
    addVersionsApi (server, versions);

    for (const auto& installer : getInstallers())
        files->add (installer.fileName,
                    paddedInstaller ({ options.machineDataFolder, installer.productKey, installer.version,
                                       getArgumentLog (installer.fileName), options.installerRunSeconds }));

    versions->setDocument (false, makeCatalogDocument (baseUrl + downloadPath, "1.2.0.024", true, true, installerSize, baseUrl + webSitePath + "/whats-new"));

    // The installers go out in steps of 50 ms, over the download time.
    const auto steps = std::max (1, options.downloadMilliseconds / 50);
    // With 3000 ms there are 60 steps, and 4194304 / 60 + 1 gives 69906 bytes each. The extra byte
    // rounds up, so the remainder does not cost a 61st step.
    const auto bytesPerStep = (std::size_t) (installerSize / steps) + 1;
    const auto prefix = std::string (downloadPath) + "/";
    // The handler holds its own share of the hosted files, so it does not depend on the demo's
    // lifetime. Cutting off the prefix is valid because the route matches only paths that begin
    // with it. Only a successful GET is paced; errors and HEAD are answered at once.
    const auto serve = [files = files, prefix, bytesPerStep] (const StandInServer::RecordedRequest& request) {
        auto reply = files->answer (request.path.substr (prefix.size()));
        return request.method == "GET" && reply.status == 200 ? reply.slowly (bytesPerStep, 50) : reply;
    };

    server.onPrefix ("GET", prefix, serve);
    server.onPrefix ("HEAD", prefix, serve);

    server.onPrefix ("GET", std::string (webSitePath) + "/",
                     StandInServer::Reply::withBody (200,
                                                     "<!DOCTYPE html><html><head><title>Brindlex</title></head><body><h1>Brindlex</h1>"
                                                     "<p>The stand-in of the maker's product pages.</p></body></html>",
                                                     "text/html; charset=utf-8"));
}

bool StandInDemo::writeSettings (const juce::File& settingsFile, const juce::String& baseUrl)
{
    // This pass saves and closes the file before it is opened again below, so the second save
    // keeps the addresses written here.
    if (! pointSettingsAtStandIns (settingsFile, baseUrl))
        return false;

    juce::PropertiesFile::Options fileOptions;
    fileOptions.storageFormat = juce::PropertiesFile::storeAsXML;
    fileOptions.millisecondsBeforeSaving = -1;

    juce::PropertiesFile properties (settingsFile, fileOptions);
    properties.setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::makerWebSite), baseUrl + webSitePath);
    properties.setValue ("VersionsApiKey", VersionsService::defaultApiKey);

    // The user-name and password form: a run on a virtual display has no browser to sign in with.
    properties.setValue (Keys::loginFlow, "0");
    return properties.save();
}
} // namespace dorvane::test
