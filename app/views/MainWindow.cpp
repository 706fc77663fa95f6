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

    // Added to this window on the desktop, the content builds itself and takes 780 x 650.
    setContentOwned (new MainComponent(), true);

    setVisible (true);

    // Renews the drop shadow; the native window is made again only when its style changed.
    addToDesktop();

    const auto savedState = DorvaneApplication::getSavedWindowState();

    if (savedState.isEmpty() || ! restoreWindowStateFromString (savedState))
        centreWithSize (getWidth(), getHeight());
}

MainWindow::~MainWindow()
{
    // Every desktop component hears of the change before the content goes.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    clearContentComponent();
}

bool MainWindow::handleMouseDown (const juce::MouseEvent& e)
{
    juce::ResizableWindow::mouseDown (e);
    return true;
}

bool MainWindow::handleMouseDrag (const juce::MouseEvent& e)
{
    juce::ResizableWindow::mouseDrag (e);
    return true;
}

bool MainWindow::handleMouseUp (const juce::MouseEvent& e)
{
    juce::ResizableWindow::mouseUp (e);
    return true;
}

bool MainWindow::handleMouseDoubleClick (const juce::MouseEvent&)
{
    setFullScreen (! isFullScreen());
    return true;
}

void MainWindow::resized()
{
    juce::ResizableWindow::resized();
}

void MainWindow::moved()
{
    juce::ResizableWindow::moved();

    if (isOnDesktop())
        if (auto* peer = getPeer())
            peer->setConstrainer (getConstrainer());
}

void MainWindow::closeButtonPressed()
{
    if (auto* app = DorvaneApplication::getInstance())
        app->systemRequestedQuit();
}
