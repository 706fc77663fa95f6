#pragma once

#include "Button.h"

namespace zq::View::Components
{
/**
    The switch: a button on preset 17 whose toggle state is its value. It keeps its own size
    (26 by 16) and centres itself in whatever bounds it is given; its on track takes the shared
    look-and-feel's colour 2000. Needs the shared look-and-feel as the desktop default.
    Message thread only.
*/
class ToggleSwitch : public Button
{
public:
    /** A switch of 26 by 16 at the origin, off. */
    ToggleSwitch();

    /** The width the switch keeps. */
    [[nodiscard]] int getSwitchWidth() const noexcept { return switchWidth; }

    /** The height the switch keeps. */
    [[nodiscard]] int getSwitchHeight() const noexcept { return switchHeight; }

protected:
    /** Centres the switch, at its own size, in the bounds it was given. */
    void resized() override;

private:
    void setSwitchSize (int width, int height);

    int switchWidth = 0;
    int switchHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleSwitch)
};
} // namespace zq::View::Components
