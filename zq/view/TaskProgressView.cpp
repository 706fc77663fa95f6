/*
 * Shows a task's progress as a smoothed percentage. setProgress only stores the fraction;
 * advanceDisplay moves the displayed value one step and repaints the bar, which reads that value
 * back from the view. The view has no timer, so its owner has to call advanceDisplay repeatedly.
 */
#include <zq/view/TaskProgressView.h>

#include <zq/view/localization/AppLocalizer.h>
#include <zq/view/utils/WindowUtilities.h>

#include <algorithm>
#include <cmath>

namespace zq::View
{
/** The bar: the track, the part done and the percentage text. */
class TaskProgressView::Bar : public juce::Component
{
public:
    explicit Bar (const TaskProgressView& ownerView) :
        owner (ownerView)
    {}

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        g.setColour (juce::Colour (trackColour));
        g.fillRect (area);

        const auto value = owner.getDisplayedValue();
        g.setColour (juce::Colour (fillColour));
        // The value is a percentage of the width: 25 on a bar 360 pixels wide fills 90.
        g.fillRect (area.withWidth (area.getWidth() * (float) value / 100.0f));

        g.setColour (juce::Colours::white);
        g.drawText (juce::String (value) + "%", getLocalBounds(), juce::Justification::centred, false);
    }

private:
    // The view owns the bar, so this reference stays valid for the bar's lifetime.
    const TaskProgressView& owner;
};

TaskProgressView::TaskProgressView (bool isIndeterminate) :
    bar (std::make_unique<Bar> (*this)),
    indeterminate (isIndeterminate)
{
    message.setText ("Running...", juce::dontSendNotification);
    button.setButtonText (Localization::GetLocalizedString (Localization::CommonText::cancel));
    button.onClick = [this] { Utils::exitModalDialog (*this, 0); };

    addAndMakeVisible (message);
    addAndMakeVisible (*bar);
    addAndMakeVisible (button);
    // Setting the size triggers resized(), which lays out the children, so it comes last.
    setSize (400, 155);
}

// Defined here because deleting the bar through its unique_ptr needs the complete Bar type.
TaskProgressView::~TaskProgressView() = default;

void TaskProgressView::setMessage (const juce::String& text)
{
    message.setText (text, juce::dontSendNotification);
}

juce::String TaskProgressView::getMessage() const
{
    return message.getText();
}

void TaskProgressView::advanceDisplay()
{
    if (indeterminate)
    {
        // The remainder keeps the value within 0 to 100: 96 goes to 99, then 102 wraps to 1.
        displayedValue = (displayedValue + 3) % 101;
    }
    else
    {
        const auto target = (int) std::clamp (std::floor (progress * 100.0), 0.0, 100.0);
        // With a target of 42, a displayed 10 rises to 15 and a displayed 40 stops at 42. A target
        // below the displayed value is taken at once.
        displayedValue = target > displayedValue ? std::min (target, displayedValue + 5) : target;
    }

    bar->repaint();
}

void TaskProgressView::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (viewBackgroundColourId));
}

void TaskProgressView::resized()
{
    // At the initial 400 by 155 the width is 360, the message spans 10 to 40 vertically, the bar
    // 50 to 100 and the button 110 to 145. The lower limit keeps a narrow view from giving
    // negative widths.
    const auto width = std::max (getWidth() - 40, 0);
    message.setBounds (20, 10, width, 30);
    bar->setBounds (20, message.getBottom() + 10, width, 50);
    button.setBounds (juce::Rectangle<int> (100, 35).withCentre ({ getWidth() / 2, 0 }).withY (bar->getBottom() + 10));
}
} // namespace zq::View
