/*
 * Measures the children that keep their size, divides the room left among the stretching ones,
 * then places them all in child order. The component callbacks and the setters, except
 * setSizeOwner, run layoutChildren, whose layingOut flag swallows the calls that its own placing
 * sets off. Sizing modes are stored by child address beside a pointer that turns null when the
 * child is deleted.
 */
#include "StretchPanel.h"

#include <algorithm>
#include <vector>

namespace zq::View::Components
{
namespace
{
int limitedLength (const juce::Component& child, bool isRow, int length)
{
    const auto& minimum = isRow ? child.minimumWidth : child.minimumHeight;
    const auto& maximum = isRow ? child.maximumWidth : child.maximumHeight;

    if (maximum.has_value())
        length = std::min (length, *maximum);

    // Applied after the maximum, so the minimum wins when they conflict: minimum 50 and maximum 40
    // give 50.
    if (minimum.has_value())
        length = std::max (length, *minimum);

    return length;
}
} // namespace

StretchPanel::StretchPanel() = default;
StretchPanel::~StretchPanel() = default;

void StretchPanel::setOrientation (int newOrientation)
{
    orientation = newOrientation == row ? row : column;
    layoutChildren();
}

void StretchPanel::setGap (int newGap)
{
    gap = newGap;
    layoutChildren();
}

void StretchPanel::setSizingMode (juce::Component& child, int mode)
{
    sizingModes[&child] = SizingEntry { &child, mode };
    layoutChildren();
}

int StretchPanel::getSizingMode (const juce::Component& child) const
{
    // An entry whose child has gone may share its address with a newer component: it counts as none.
    if (const auto found = sizingModes.find (&child); found != sizingModes.end() && found->second.child != nullptr)
        return found->second.mode;

    return keepSize;
}

void StretchPanel::setSizeOwner (juce::Component* owner)
{
    // Takes effect at the next layout; none is started here.
    sizeOwner = owner;
}

void StretchPanel::layoutChildren()
{
    if (layingOut)
        return;

    // Placing the children and resizing the panel call back into the layout.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);

    std::erase_if (sizingModes, [] (const auto& entry) { return entry.second.child == nullptr; });

    const auto isRow = orientation == row;
    const auto count = getNumChildComponents();
    std::vector<int> lengths (static_cast<size_t> (count), 0);
    std::vector<size_t> stretching;
    int fixedLength = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto& child = *getChildComponent (i);
        const auto index = static_cast<size_t> (i);

        if (getSizingMode (child) == stretch)
        {
            stretching.push_back (index);
        }
        else
        {
            lengths[index] = isRow ? child.getWidth() : child.getHeight();
            fixedLength += lengths[index];
        }
    }

    const auto axisLength = isRow ? getWidth() : getHeight();
    // There is one gap more than there are children. A row 300 wide with three children, gap 10
    // and one fixed child of 60 leaves 300 - 40 - 60 = 200.
    auto remaining = std::max (0, axisLength - (count + 1) * gap - fixedLength);

    // Shared out in rounds, so that room a child cannot take (its maximum) goes to the others.
    while (remaining >= 1 && ! stretching.empty())
    {
        // With 200 for two children, the first limited to 40, round one grants 40 and 100; the
        // remaining 60 goes to the second over later rounds. At least 1 is offered, so 2 pixels
        // among three children go to the first two.
        const auto share = std::max (1, remaining / static_cast<int> (stretching.size()));
        int grantedInRound = 0;

        for (const auto index : stretching)
        {
            if (remaining < 1)
                break;

            const auto& child = *getChildComponent (static_cast<int> (index));
            const auto before = lengths[index];
            lengths[index] = limitedLength (child, isRow, before + std::min (share, remaining));
            // A minimum can make this more than the share, and remaining may then drop below zero,
            // which ends the sharing.
            const auto granted = lengths[index] - before;
            remaining -= granted;
            grantedInRound += granted;
        }

        // Every stretching child is at its maximum; without this exit the loop would never end.
        if (grantedInRound == 0)
            break;
    }

    auto position = gap;
    const auto crossLength = isRow ? getHeight() : getWidth();

    for (int i = 0; i < count; ++i)
    {
        const auto length = lengths[static_cast<size_t> (i)];
        auto* child = getChildComponent (i);

        if (isRow)
            child->setBounds (position, 0, length, crossLength);
        else
            child->setBounds (0, position, crossLength, length);

        position += length + gap;
    }

    // The position already includes the closing gap, so a panel without children is one gap long.
    totalLength = position;

    // Without a size owner the panel takes the length its children need.
    if (sizeOwner != nullptr)
        return;

    if (isRow)
        setSize (totalLength, getHeight());
    else
        setSize (getWidth(), totalLength);
}

juce::String StretchPanel::initialiseComponent()
{
    layoutChildren();
    return {};
}

void StretchPanel::resized()
{
    layoutChildren();
}

void StretchPanel::childrenChanged()
{
    layoutChildren();
}

void StretchPanel::childBoundsChanged (juce::Component*)
{
    layoutChildren();
}
} // namespace zq::View::Components
