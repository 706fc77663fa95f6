#include "MainComponent.h"

MainComponent::MainComponent()
{
    setSize (780, 650);

    if (auto* app = DorvaneApplication::getInstance())
        app->addAppListener (this);
}

MainComponent::~MainComponent()
{
    if (auto* app = DorvaneApplication::getInstance())
        app->removeAppListener (this);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
}

void MainComponent::onPeriodicRefresh()
{
}

void MainComponent::onModelUpdated (const ClientId&, const std::vector<BuildInfo>&)
{
}

void MainComponent::setLoginStatus (bool, bool, bool)
{
}

void MainComponent::setInternetStatus (bool)
{
}

void MainComponent::showActivitySpinner (bool, const juce::String&)
{
}

void MainComponent::showSignInDialog (bool)
{
}

void MainComponent::updateDownloadProgress (const BuildInfo&, int, float, bool)
{
}

void MainComponent::setProfileImage (const juce::Image&)
{
}

void MainComponent::setClientTabs (const std::vector<int>&)
{
}
