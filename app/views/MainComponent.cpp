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
