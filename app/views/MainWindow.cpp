#include "MainWindow.h"

#include "MainComponent.h"

#include <app/DorvaneApplication.h>

MainWindow::MainWindow (const juce::String& name) :
    juce::DocumentWindow (name,
                          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (780, 500, 32768, 32768);
    setDraggable (true);
    setContentOwned (new MainComponent(), true);
    setVisible (true);

    const auto savedState = DorvaneApplication::getSavedWindowState();

    if (savedState.isEmpty() || ! restoreWindowStateFromString (savedState))
        centreWithSize (getWidth(), getHeight());
}

MainWindow::~MainWindow()
{
    clearContentComponent();
}

void MainWindow::closeButtonPressed()
{
    if (auto* app = DorvaneApplication::getInstance())
        app->systemRequestedQuit();
}
