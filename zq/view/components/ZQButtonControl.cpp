/*
 * Keeps a three-way check state in two places: the framework's toggle state and the isMixed flag,
 * which takes precedence when the state is read. Painting goes to the look-and-feel, and nothing
 * is drawn if it lacks the control interface.
 */
#include "ZQButtonControl.h"

#include "ZQControlLookAndFeelMethods.h"

#include <zq/view/presentation/ComponentControlState.h>
#include <zq/view/presentation/ControlState.h>

namespace zq::View::Components
{
ZQButtonControl::ZQButtonControl (int controlType, const juce::String& buttonName) :
    ZQControlT<juce::Button> (buttonName),
    type (controlType)
{
}

ZQButtonControl::~ZQButtonControl() = default;

int ZQButtonControl::getControlState() const
{
    const auto variant = isMixed ? mixed : (getToggleState() ? 2 : 1);
    // The variant bits are cleared first, so exactly one of 1, 2 or 4 is set in them.
    return (Presentation::getComponentControlState (*this) & ~Presentation::ControlState::variantMask) | variant;
}

void ZQButtonControl::setCheckState (int newState)
{
    if (newState != off && newState != on && newState != mixed)
        return;

    if (newState == getCheckState())
        return;

    // The order matters: setToggleState clears isMixed, so the flag must be set afterwards or the
    // mixed state would be lost at once.
    setToggleState (newState == on, juce::sendNotification);
    isMixed = newState == mixed;
    repaint();
}

int ZQButtonControl::getCheckState() const
{
    return isMixed ? mixed : (getToggleState() ? on : off);
}

void ZQButtonControl::setControlText (const std::string& newText)
{
    ZQControlT::setControlText (newText);
    setButtonText (juce::String::fromUTF8 (newText.c_str()));
}

void ZQButtonControl::setToggleState (bool shouldBeOn, juce::NotificationType notification)
{
    isMixed = false;
    ZQControlT::setToggleState (shouldBeOn, notification);
}

void ZQButtonControl::setStyleKind (std::optional<int> kind)
{
    ZQControlT::setStyleKind (kind);
    repaint();
}

void ZQButtonControl::paintButton (juce::Graphics& g, bool, bool)
{
    if (auto* methods = dynamic_cast<ZQControlLookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawZQControl (g, *this);
}
} // namespace zq::View::Components
