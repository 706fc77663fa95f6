#pragma once

#include <zq/view/presentation/ControlStyle.h>
#include <zq/view/presentation/StyledLayout.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zq::View::Components
{
/**
    What a text box of the family (ZQTextBox) needs of its look-and-feel to take its style: the
    style, font and content insets of a style kind in a control state. The in-house look-and-feel
    implements it; under any other look-and-feel a text box keeps the framework's settings.
*/
class ZQTextBoxLookAndFeelMethods
{
public:
    virtual ~ZQTextBoxLookAndFeelMethods() = default;

    /** The style of a kind in a state; the reference stays valid as long as the look-and-feel. */
    [[nodiscard]] virtual const Presentation::ControlStyle& getStyle (std::optional<int> kind, int stateFlags) = 0;

    /** The font of a kind's style in a state. */
    [[nodiscard]] virtual juce::Font getStyleFont (std::optional<int> kind, int stateFlags) = 0;

    /** Integer content insets of a kind (squeezed to fit a single-line text editor). */
    [[nodiscard]] virtual Presentation::ContentInsets getStyledContentBounds (std::optional<int> kind, int stateFlags, const juce::Component* component) = 0;
};
} // namespace zq::View::Components
