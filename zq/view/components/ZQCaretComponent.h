#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace zq::View::Components
{
/**
    The text caret of the program's text editors. It shows while its owner has the keyboard focus
    and no modal component blocks it, or always for the owners listed in alwaysShowCaretOwners.
    Message thread only.
*/
class ZQCaretComponent : public juce::CaretComponent
{
public:
    /** A caret whose visibility follows the given owner (which may be null). */
    explicit ZQCaretComponent (juce::Component* keyFocusOwner);

    /** Owners whose caret shows whatever their focus; empty at start. */
    static inline std::set<juce::Component*> alwaysShowCaretOwners;

    /** Whether the caret is to be visible now. */
    [[nodiscard]] bool shouldBeShown() const override;
};
} // namespace zq::View::Components
