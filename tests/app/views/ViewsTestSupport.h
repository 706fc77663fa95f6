#pragma once

#include <app/DorvaneApplication.h>
#include <app/views/BuildsViewContainer.h>
#include <zq/features/update/InstalledVersions.h>
#include <zq/view/presentation/KPXLookAndFeel.h>

#include <standins/TemporaryEnvironment.h>
#include <tests/support/DesktopComponents.h>
#include <tests/support/MessageLoop.h>
#include <tests/support/RealMouse.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace dorvane::test
{
using BuildInfo = zq::Features::UpdateManager::BuildInfo;
using ClientId = zq::Features::UpdateManager::ClientId;
using Channel = zq::Features::UpdateManager::Channel;

/** A build record as the update manager would parse it. */
inline BuildInfo makeBuild (ClientId product, Channel channel, const juce::String& version, juce::int64 size = 536870912, const juce::String& address = {}, const juce::String& notes = "Fixes and improvements.")
{
    BuildInfo build;
    build.productClientId = product;
    build.channel = channel;
    build.version = version;
    build.displayVersion = version;
    build.fileSize = size;
    build.description = notes;
    build.updateStatus = zq::Features::UpdateManager::UpdateStatus::UpToDate;
    build.downloadUrl = juce::URL (address.isNotEmpty() ? address : "https://downloads.example/" + juce::String (static_cast<int> (product)) + "/Setup-" + version + ".bin");
    return build;
}

/** An add-on build of a product, with its catalog key. */
inline BuildInfo makeAddOn (ClientId parent, const juce::String& key, const juce::String& version)
{
    auto build = makeBuild (parent, Channel::AddOns, version, 10485760);
    build.addOnKey = key;
    return build;
}

/** Writes the installed-version file of a product (empty: removes it). */
inline void setInstalledVersion (ClientId product, const juce::String& version)
{
    const auto file = zq::Features::Update::InstalledVersions::getVersionFile (product);

    if (version.isEmpty())
    {
        file.deleteFile();
        return;
    }

    file.getParentDirectory().createDirectory();
    const auto key = zq::Features::UpdateManager::keyFromClientId (product);
    ASSERT_TRUE (file.replaceWithText ("{\"" + key + "\":{\"version\":\"" + version + "\"}}"));
}

/** A stand-in xdg-open first on PATH that records its first argument, one line per call. */
class FakeXdgOpen
{
public:
    FakeXdgOpen()
    {
        const auto bin = environment.getRoot().getChildFile ("bin");
        (void) bin.createDirectory();
        const auto script = bin.getChildFile ("xdg-open");
        (void) script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.getFullPathName() + "'\n", false, false, "\n");
        ::chmod (script.getFullPathName().toRawUTF8(), 0755);

        const char* path = std::getenv ("PATH");
        environment.set ("PATH", bin.getFullPathName().toStdString() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    }

    /** The lines recorded so far, once there is at least one (empty when none came in time). */
    juce::StringArray waitForCalls() const
    {
        (void) runMessageLoopUntil ([this] { return log.existsAsFile() && log.loadFileAsString().isNotEmpty(); }, 10000);
        return juce::StringArray::fromLines (log.loadFileAsString().trimEnd());
    }

private:
    TemporaryEnvironment environment;
    juce::File log { environment.getRoot().getChildFile ("xdg-open.log") };
};

/** A top-level window on the display holding one component, at a known place on the screen. */
class TestWindow : public juce::Component
{
public:
    TestWindow (juce::Component& content, juce::Rectangle<int> screenBounds)
    {
        setName ("Dorvane views test");
        setOpaque (true);
        addAndMakeVisible (content);
        setBounds (screenBounds);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
        content.setBounds (getLocalBounds());
        (void) runMessageLoopUntil ([this] { return isShowing(); }, 5000);
        dispatchFor (100);
    }

    ~TestWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

    void resized() override
    {
        if (auto* child = getChildComponent (0))
            child->setBounds (getLocalBounds());
    }
};

/**
    The program's look-and-feel as the desktop default and an application object that the
    views reach through DorvaneApplication::getInstance, in a private home whose machine-wide
    data holds the installed-version files.
*/
struct ViewsFixture : ::testing::Test
{
    ViewsFixture()
    {
        lookAndFeel.applyBaseColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        application = std::make_unique<DorvaneApplication>();
    }

    ~ViewsFixture() override
    {
        application.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    DorvaneApplication& app() { return *application; }

    /** Files the builds in the application's model as a finished update check does. */
    void fileInModel (const std::vector<BuildInfo>& builds)
    {
        for (const auto& build : builds)
            app().buildModel.addBuild (build, build.channel == Channel::Rollback);
    }

    /** A running download that has not finished, as the application holds it. */
    void startSomeDownload() { app().currentDownload = std::make_shared<zq::Features::Download::DownloadOperation> (1); }

    /** Clicks the centre of a component with the real pointer. */
    static void click (juce::Component& component)
    {
        ASSERT_TRUE (component.isShowing());
        ASSERT_TRUE (movePointerTo (component.getScreenBounds().getCentre()));
        ASSERT_TRUE (clickPointer());
    }

    TemporaryEnvironment environment;
    KPX::Presentation::KPXLookAndFeel lookAndFeel;
    std::unique_ptr<DorvaneApplication> application;
};

/**
    Answers the framework's message boxes as a user would: every 50 ms it looks for an alert
    window on the desktop and, for the next answer in line, first runs that answer's action (to
    change the world while the box is open) and then clicks the button of that caption with the
    real pointer. It records each box's title and button captions.
*/
class MessageBoxAnswerer : private juce::Timer
{
public:
    struct Answer
    {
        juce::String button;
        std::function<void()> whileOpen;
    };

    struct SeenBox
    {
        juce::String title;
        juce::StringArray buttons;
    };

    explicit MessageBoxAnswerer (std::vector<Answer> answersToGive) :
        answers (std::move (answersToGive))
    {
        startTimer (50);
    }

    ~MessageBoxAnswerer() override { stopTimer(); }

    const std::vector<SeenBox>& getSeen() const noexcept { return seen; }

    /** The alert window on the desktop, or null. */
    static juce::AlertWindow* findBox() { return findDesktopComponent<juce::AlertWindow>(); }

private:
    void timerCallback() override
    {
        if (busy || next >= answers.size())
            return;

        auto* box = findBox();

        if (box == nullptr || ! box->isShowing())
            return;

        const juce::ScopedValueSetter<bool> guard (busy, true);
        const juce::Component::SafePointer<juce::AlertWindow> alive (box);

        SeenBox record { box->getName(), {} };
        juce::TextButton* target = nullptr;

        for (auto* child : box->getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
            {
                record.buttons.add (button->getButtonText());

                if (button->getButtonText() == answers[next].button)
                    target = button;
            }
        }

        seen.push_back (record);
        const auto answer = answers[next++];

        if (answer.whileOpen != nullptr)
            answer.whileOpen();

        if (alive != nullptr && target != nullptr)
        {
            (void) movePointerTo (target->getScreenBounds().getCentre());
            (void) clickPointer();
        }
    }

    std::vector<Answer> answers;
    std::vector<SeenBox> seen;
    size_t next = 0;
    bool busy = false;
};
} // namespace dorvane::test
