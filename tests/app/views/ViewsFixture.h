#pragma once

#include <app/DorvaneApplication.h>
#include <app/KPXSettings.h>
#include <app/views/MainComponent.h>
#include <app/views/MainWindow.h>
#include <standins/LocalRunSettings.h>
#include <standins/StandInServices.h>
#include <standins/TemporaryEnvironment.h>
#include <tests/app/ApplicationSingletons.h>
#include <tests/support/MessageLoop.h>
#include <tests/support/RealMouse.h>
#include <tests/support/TestShots.h>
#include <zq/utils/networking/Networking.h>
#include <zq/vqapi/ApiClient.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dorvane::test
{
/** The application object, not started, that records the sign-in requests the views make. */
class RecordingApplication : public DorvaneApplication
{
public:
    void OnSignInRequired (int requestId) override { signInRequests.push_back (requestId); }

    std::vector<int> signInRequests;
};

/**
    The main window as the program builds it: an application object (not started), the
    program's look-and-feel as the desktop default and the main window on the display, signed
    out. Every service address points at local stand-ins, and an update-check sequence counts
    as running, so that what the views ask of the application stays on this machine.
    Message thread.
*/
class MainWindowFixture : public ::testing::Test
{
protected:
    MainWindowFixture()
    {
        environment.unset ("DBUS_SESSION_BUS_ADDRESS");
        addAllServices (services);
        signIn ({});

        lookAndFeel = std::make_unique<KPX::Presentation::KPXLookAndFeel>();
        lookAndFeel->applyBaseColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    ~MainWindowFixture() override
    {
        window.reset();
        deliverPostedMessages();
        signIn ({});
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

        app.settings = nullptr;
        dorvane::test::deleteApplicationSingletons();
    }

    void SetUp() override
    {
        const auto settingsFile = environment.getConfigHome().getChildFile ("Brindlex/Dorvane/Dorvane.settings");
        ASSERT_TRUE (pointSettingsAtStandIns (settingsFile, services.getBaseUrl()));

        app.settings = KPXSettings::create ("KPX100", "Dorvane", "1.2.0.024", {});
        ASSERT_NE (app.settings, nullptr);
        zq::VQAPI::ApiClient::GetInstance()->configureAddresses (*app.settings);
        zq::Utils::Networking::configure (*app.settings);

        if (auto* updateManager = zq::Features::UpdateManager::getInstance())
            updateManager->configure (*app.settings);

        // Requests for update checks are only recorded while a sequence runs.
        app.updateSequenceRunning = true;
        window = std::make_unique<MainWindow> ("Dorvane");
        main = dynamic_cast<MainComponent*> (window->getContentComponent());
        ASSERT_NE (main, nullptr);
        window->toFront (true);
        ASSERT_TRUE (runMessageLoopUntil ([this] { return window->isShowing() && window->getPeer() != nullptr; }, 10000));
        dispatchFor (100);
    }

    /** Signs the user in under that name (with a token and an id), or out with an empty name. */
    static void signIn (const std::string& name)
    {
        auto* client = zq::VQAPI::ApiClient::GetInstance();
        client->SetRefreshToken (name.empty() ? std::string() : "refresh-" + name);
        client->SetUserId (name.empty() ? std::string() : "id-" + name);
        client->SetUserName (name);
    }

    /** One build of the product, ready to be listed. */
    static DorvaneApplication::BuildInfo makeBuild (DorvaneApplication::ClientId product,
                                                    zq::Features::UpdateManager::Channel channel,
                                                    const juce::String& version,
                                                    const juce::String& address = "http://127.0.0.1:9/files/setup.exe",
                                                    const juce::String& addOnKey = {})
    {
        DorvaneApplication::BuildInfo build;
        build.productClientId = product;
        build.channel = channel;
        build.addOnKey = addOnKey;
        build.updateStatus = zq::Features::UpdateManager::UpdateStatus::UpdateAvailable;
        build.version = version;
        build.displayVersion = version;
        build.downloadUrl = juce::URL (address);
        return build;
    }

    /** The whole window's content as it is drawn now. */
    juce::Image snapshot() const { return main->createComponentSnapshot (main->getLocalBounds(), true, 1.0f); }

    /** Writes the content's picture among the test shots, as views/<name>.png. */
    void keepSnapshot (const juce::String& name) const { keepSnapshot (name, *main); }

    /** Writes a component's picture among the test shots, as views/<name>.png. */
    static void keepSnapshot (const juce::String& name, juce::Component& component)
    {
        EXPECT_TRUE (dorvane::test::saveTestShot (component, "views/" + name + ".png")) << name;
    }

    /** Presses and releases the left button over a point of the component. */
    static void clickOn (juce::Component& component, juce::Point<int> local)
    {
        ASSERT_TRUE (movePointerTo (component.localPointToGlobal (local)));
        ASSERT_TRUE (clickPointer());
    }

    static void clickOn (juce::Component& component) { clickOn (component, component.getLocalBounds().getCentre()); }

    TemporaryEnvironment environment;
    StandInServer services;
    RecordingApplication app;
    std::unique_ptr<KPX::Presentation::KPXLookAndFeel> lookAndFeel;
    std::unique_ptr<MainWindow> window;
    MainComponent* main = nullptr;
};
} // namespace dorvane::test
