/*
 * Replaces the framework's visibility test for the caret with one that knows exempt owners.
 */
#include <zq/view/components/ZQCaretComponent.h>

namespace zq::View::Components
{
ZQCaretComponent::ZQCaretComponent (juce::Component* keyFocusOwner) :
    juce::CaretComponent (keyFocusOwner)
{
}

bool ZQCaretComponent::shouldBeShown() const
{
    if (alwaysShowCaretOwners.count (owner) > 0)
        return true;

    // A caret without an owner shows, and this test guards the calls after it. The false argument
    // leaves out focus held by the owner's children.
    return owner == nullptr
           || (owner->hasKeyboardFocus (false) && ! owner->isCurrentlyBlockedByAnotherModalComponent());
}
} // namespace zq::View::Components
