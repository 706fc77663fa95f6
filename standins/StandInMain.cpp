/*
    dorvane-stand-in: every stand-in service on one local port, for running Dorvane by hand
    against them, with the demo data (see StandInDemo).

        dorvane-stand-in [--port N] [--port-file PATH] [--machine-data FOLDER]
        dorvane-stand-in --write-settings SETTINGS-FILE --base-url URL

    Prints "listening on http://127.0.0.1:<port>" and the demo account, writes the port number
    to PATH when given, logs one line per request and runs until SIGINT or SIGTERM. The demo's
    installers write the installed versions into FOLDER (by default the first folder of
    XDG_DATA_DIRS, where Dorvane reads them) and record their arguments in the folder
    "installer-runs" beside it. The second form points the service addresses of a Dorvane
    settings file at stand-in services under URL, and ends.
*/
#include "StandInDemo.h"
#include "StandInServer.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <string_view>

namespace
{
struct Options
{
    int port = 0;
    std::string portFile;
    std::string settingsFile;
    std::string baseUrl;
    std::string machineData;
};

std::optional<int> parsePort (std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return std::nullopt;

    int value = 0;

    for (const auto c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;

        value = value * 10 + (c - '0');
    }

    if (value > 65535)
        return std::nullopt;

    return value;
}

std::optional<Options> parseOptions (int argc, char** argv)
{
    Options options;

    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument (argv[i]);
        const auto hasValue = i + 1 < argc;

        if (argument == "--port" && hasValue)
        {
            const auto port = parsePort (argv[++i]);

            if (! port.has_value())
                return std::nullopt;

            options.port = *port;
        }
        else if (argument == "--port-file" && hasValue)
        {
            options.portFile = argv[++i];
        }
        else if (argument == "--write-settings" && hasValue)
        {
            options.settingsFile = argv[++i];
        }
        else if (argument == "--base-url" && hasValue)
        {
            options.baseUrl = argv[++i];
        }
        else if (argument == "--machine-data" && hasValue)
        {
            options.machineData = argv[++i];
        }
        else
        {
            return std::nullopt;
        }
    }

    if (options.settingsFile.empty() != options.baseUrl.empty())
        return std::nullopt;

    return options;
}

/** The folder given, or the first machine-wide data folder that Dorvane reads. */
juce::File machineDataFolder (const std::string& given)
{
    auto path = juce::String (given);

    if (path.isEmpty())
        path = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {}), ":", {})[0];

    if (path.isEmpty())
        path = "/usr/local/share";

    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** Writes beside the file and renames, so that a script waiting for it never reads half a number. */
bool writePortFile (const std::string& path, int port)
{
    const auto partial = path + ".partial";

    {
        std::ofstream out (partial, std::ios::trunc);
        out << port << '\n';

        if (! out.flush())
            return false;
    }

    return std::rename (partial.c_str(), path.c_str()) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);

    if (! options.has_value())
    {
        std::cerr << "usage: dorvane-stand-in [--port N] [--port-file PATH] [--machine-data FOLDER]\n"
                     "       dorvane-stand-in --write-settings SETTINGS-FILE --base-url URL\n";
        return 2;
    }

    if (! options->settingsFile.empty())
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options->settingsFile);

        if (dorvane::test::StandInDemo::writeSettings (file, options->baseUrl))
            return 0;

        std::cerr << "dorvane-stand-in: cannot write " << options->settingsFile << "\n";
        return 1;
    }

    // Blocked before the server's threads exist, so that they inherit the mask and the
    // signals are taken only by the sigwait() below. A shell starting a program in the
    // background has it ignore SIGINT, and an ignored signal never reaches sigwait().
    std::signal (SIGINT, SIG_DFL);
    std::signal (SIGTERM, SIG_DFL);

    sigset_t stopSignals;
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGINT);
    sigaddset (&stopSignals, SIGTERM);
    pthread_sigmask (SIG_BLOCK, &stopSignals, nullptr);

    dorvane::test::StandInServer server (options->port);

    if (! server.isListening())
    {
        std::cerr << "dorvane-stand-in: cannot listen on 127.0.0.1:" << options->port << "\n";
        return 1;
    }

    const auto machineData = machineDataFolder (options->machineData);
    dorvane::test::StandInDemo demo ({ machineData, machineData.getSiblingFile ("installer-runs"), 3000, 2 });
    demo.addTo (server);

    std::mutex outputMutex;
    server.setListener ([&outputMutex] (const dorvane::test::StandInServer::RecordedRequest& request, int status) {
        const std::lock_guard lock (outputMutex);
        // The query is left out: it may carry codes and tokens.
        std::cout << request.method << ' ' << request.path << ' ' << status << std::endl;
    });

    {
        const std::lock_guard lock (outputMutex);
        std::cout << "listening on " << server.getBaseUrl() << std::endl;
        std::cout << "demo account: user name \"" << dorvane::test::StandInDemo::userName << "\", password \""
                  << dorvane::test::StandInDemo::password << "\"" << std::endl;
        std::cout << "installers write into " << machineData.getFullPathName() << std::endl;
    }

    if (! options->portFile.empty() && ! writePortFile (options->portFile, server.getPort()))
    {
        std::cerr << "dorvane-stand-in: cannot write " << options->portFile << "\n";
        return 1;
    }

    int received = 0;
    sigwait (&stopSignals, &received);

    server.stop();
    return 0;
}
