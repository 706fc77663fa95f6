#include "ActivityOverlay.h"

namespace zq::Features
{
namespace
{
constexpr int spinnerIntervalMs = 100;

// The colour id the overlay's text is given (the busy-overlay text colour of the in-house widgets).
constexpr int overlayTextColourId = 0x30000503;

/**
    Runs the steps at once on the message thread or on a thread that holds the message-manager
    lock; on any other thread it waits for the lock, runs them and releases it. Nothing runs when
    there is no message manager or the lock cannot be had because the message loop is ending.
*/
template <typename Steps>
void runWithMessageManagerLocked (Steps&& steps)
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    if (messageManager->currentThreadHasLockedMessageManager())
    {
        steps();
        return;
    }

    const juce::MessageManagerLock lock;

    if (lock.lockWasGained())
        steps();
}
} // namespace

ActivityOverlay::Spinner::Spinner()
{
    setSize (40, 40);
    setVisible (false);
}

void ActivityOverlay::Spinner::paint (juce::Graphics& g)
{
    getLookAndFeel().drawSpinningWaitAnimation (g, juce::Colours::white.withAlpha (static_cast<juce::uint8> (178)), 0, 0, getWidth(), getHeight());
}

void ActivityOverlay::Spinner::timerCallback()
{
    repaint();
}

ActivityOverlay::ActivityOverlay (const juce::String& text, juce::Colour background) :
    label (text),
    backgroundColour (background)
{
    label.setColour (overlayTextColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (spinner);
    addAndMakeVisible (label);
}

ActivityOverlay::~ActivityOverlay()
{
    removeAllChildren();
}

void ActivityOverlay::show()
{
    runWithMessageManagerLocked ([this] {
        setVisible (true);
        spinner.startTimer (spinnerIntervalMs);
        spinner.setVisible (true);
    });
}

void ActivityOverlay::hide()
{
    runWithMessageManagerLocked ([this] {
        setVisible (false);
        spinner.stopTimer();
        spinner.setVisible (false);
    });
}

void ActivityOverlay::setText (const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
}

void ActivityOverlay::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void ActivityOverlay::resized()
{
    const auto centre = getLocalBounds().getCentre();
    spinner.setBounds (juce::Rectangle<int> (30, 30).withCentre (centre));
    label.setBounds (juce::Rectangle<int> (getWidth(), 20).withCentre (centre.translated (0, 30)));
}
} // namespace zq::Features
