#pragma once

#include "QueueFileCodec.h"

#include <analytics/AnalyticsConfig.h>
#include <analytics/AnalyticsEnvironment.h>
#include <analytics/KPXAnalyticsController.h>
#include <standins/StandInServices.h>
#include <standins/TemporaryEnvironment.h>
#include <zq/utils/networking/ReachabilityProbe.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace dorvane::test
{
/** The keys the analytics tests use (never the build's). */
inline AnalyticsCredentials makeTestCredentials()
{
    AnalyticsCredentials credentials;
    credentials.program = { "0123456789abcdef0123456789abcdef", "G-PROGRAM123", "Prog_secret-0123456789A" };
    credentials.orvix = { "orvixorvixorvixorvixorvixorvix00", "G-ORVIX00001", "Orvix_secret-012345678" };
    credentials.lumo = { "lumolumolumolumolumolumolumolumo", "G-LUMO000001", "Lumo_secret-0123456789" };
    credentials.freeEdition = { "freefreefreefreefreefreefreefree", "G-FREE000001", "Free_secret-0123456789" };
    return credentials;
}

inline const juce::String testQueueKey ("3f2a9c1e-7b4d-4e8f-a1c2-9d0e5b6f7a81");

/** The configuration the application builds, with fixed values. */
inline AnalyticsConfig makeTestConfig (const juce::String& userId = "user-42")
{
    AnalyticsConfig config;
    config.trackerKind = AmplitudeAndGa4;
    return config.withProperty (PropertyProductId, "KPX100")
        .withProperty (PropertyUserId, userId)
        .withProperty (PropertyPlatform, "Desktop")
        .withProperty (PropertyAppVersion, "1.2.0.024")
        .withProperty (PropertyOsName, "Linux")
        .withProperty (PropertyDeviceId, "device-abc")
        .withProperty (PropertyLanguage, "de")
        .withProperty (PropertyPreferredLanguage, "de-DE")
        .withProperty (PropertyRegion, "AT")
        .withProperty (PropertyDeviceManufacturer, juce::String())
        .withProperty (PropertyDeviceModel, "Test CPU");
}

/** A stand-in server with the two analytics sinks and a reachability probe that can be switched off. */
struct AnalyticsServices
{
    StandInServer server;
    std::shared_ptr<AnalyticsSinks> sinks = std::make_shared<AnalyticsSinks>();
    std::shared_ptr<zq::Utils::ReachabilityProbe> probe;

    AnalyticsServices()
    {
        addAnalyticsSinks (server, sinks);
        setOnline (true);
        probe = std::make_shared<zq::Utils::ReachabilityProbe> (juce::URL (juce::String (server.getBaseUrl()) + "/probe"));
    }

    void setOnline (bool online)
    {
        server.on ("HEAD", "/probe", online ? StandInServer::Reply::empty (200) : StandInServer::Reply::empty (503));
    }

    AnalyticsEndpoints getEndpoints() const
    {
        const juce::String base (server.getBaseUrl());
        return { juce::URL (base + AnalyticsSinks::amplitudePath), juce::URL (base + AnalyticsSinks::ga4Path) };
    }

    /** The environment of a controller whose queue file lies under the folder. */
    AnalyticsEnvironment makeEnvironment (const juce::File& applicationDataFolder) const
    {
        AnalyticsEnvironment environment;
        environment.endpoints = getEndpoints();
        environment.credentials = makeTestCredentials();
        environment.queueCipherKey = testQueueKey;
        environment.applicationDataFolder = applicationDataFolder;
        environment.connectionTimeoutMs = 1000;
        environment.isInternetAvailable = [p = probe] { return p->isAvailable (true); };
        return environment;
    }
};

/** A controller's life in a private home, against the stand-in sinks: its queue file and what it holds. */
class AnalyticsControllerTest : public ::testing::Test
{
protected:
    TemporaryEnvironment environment;
    AnalyticsServices services;
    juce::File dataFolder = environment.getConfigHome();

    /** The poster's connection time-out of the controllers made from now on. */
    int connectionTimeoutMs = 1000;

    std::unique_ptr<KPXAnalyticsController> makeController()
    {
        auto analyticsEnvironment = services.makeEnvironment (dataFolder);
        analyticsEnvironment.connectionTimeoutMs = connectionTimeoutMs;
        return std::make_unique<KPXAnalyticsController> (makeTestConfig(), "Dorvane", "Brindlex", std::move (analyticsEnvironment));
    }

    juce::File queueFile() const { return dataFolder.getChildFile ("Brindlex/Dorvane/acc.dat"); }

    std::string readQueueFile() const { return queueFile().loadFileAsString().toStdString(); }

    /** The queue file deciphered and read as JSON; void when it cannot be. */
    juce::var decodeQueueFile() const
    {
        const auto plain = QueueFileCodec::decode (readQueueFile(), testQueueKey.toStdString());
        return plain ? juce::JSON::parse (juce::String::fromUTF8 (plain->data(), static_cast<int> (plain->size()))) : juce::var();
    }
};

/** JSON text as the framework writes it, for comparing bodies exactly. */
inline std::string toJsonText (const juce::var& value)
{
    return juce::JSON::toString (value, false, 15).toStdString();
}

/** An object from name and value pairs, in order. */
inline juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    juce::DynamicObject::Ptr result (new juce::DynamicObject());

    for (const auto& [name, value] : members)
        result->setProperty (name, value);

    return juce::var (result.get());
}
} // namespace dorvane::test
