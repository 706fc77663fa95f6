#include "ToggleSwitch.h"

#include <zq/view/presentation/ZDNSharedLookAndFeel.h>

namespace zq::View::Components
{
ToggleSwitch::ToggleSwitch() :
    Button (defaultStyleId)
{
    setType (switchType);

    // The family's original switch size and colour, then the shared look-and-feel's.
    setSwitchSize (38, 22);
    setColour (onFaceColourId, juce::Colour (0xff5aabf8));

    setColour (onFaceColourId, Presentation::GetLookAndFeel().findColour (2000));
    setSwitchSize (26, 16);
}

void ToggleSwitch::setSwitchSize (int width, int height)
{
    switchWidth = width;
    switchHeight = height;
    setBounds (getX(), getY(), switchWidth, switchHeight);
}

void ToggleSwitch::resized()
{
    // Setting the same bounds again does not come back here, so this settles at once.
    setBounds (getX() + (getWidth() - switchWidth) / 2, getY() + (getHeight() - switchHeight) / 2, switchWidth, switchHeight);
}
} // namespace zq::View::Components
