/*
 * Lines up all children, hidden ones too, in child order and then sizes the panel to fit them.
 * Setters, resizes and child changes all lead to layoutChildren(), which reads each child's size
 * along the axis and imposes the size across it. The panel's own size across the axis is kept, so
 * one pass is enough.
 */
#include "FlowLayoutPanelEx.h"

namespace zq::View::Components
{
FlowLayoutPanelEx::FlowLayoutPanelEx() = default;
FlowLayoutPanelEx::~FlowLayoutPanelEx() = default;

void FlowLayoutPanelEx::setOrientation (int newOrientation)
{
    orientation = newOrientation == row ? row : column;
    layoutChildren();
}

void FlowLayoutPanelEx::setMargins (juce::BorderSize<int> newMargins)
{
    margins = newMargins;
    layoutChildren();
}

void FlowLayoutPanelEx::setItemPadding (juce::Point<int> newPadding)
{
    itemPadding = newPadding;
    layoutChildren();
}

void FlowLayoutPanelEx::setSpacing (juce::Point<int> newSpacing)
{
    spacing = newSpacing;
    layoutChildren();
}

void FlowLayoutPanelEx::layoutChildren()
{
    // Calls made during a pass are dropped, not queued, so the running pass has to take in their
    // effects itself.
    if (layingOut)
        return;

    // Placing the children and resizing the panel call back into the layout.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);

    const auto isRow = orientation == row;
    const auto count = getNumChildComponents();
    auto position = isRow ? margins.getLeft() + itemPadding.x : margins.getTop() + itemPadding.y;

    for (int i = 0; i < count; ++i)
    {
        auto* child = getChildComponent (i);

        if (isRow)
        {
            child->setBounds (position, margins.getTop() + itemPadding.y, child->getWidth(),
                              getHeight() - 2 * margins.getTop() - margins.getBottom());
            // The width is read after setBounds(), so a child that changed its own size in
            // response still gets the room it takes.
            position += child->getWidth() + itemPadding.x;

            // With padding 4 and spacing 6, neighbours lie 4 + 6 + 4 = 14 pixels apart; the last
            // child is followed by its padding alone.
            if (i + 1 < count)
                position += spacing.x + itemPadding.x;
        }
        else
        {
            child->setBounds (margins.getLeft() + itemPadding.x, position,
                              getWidth() - 2 * margins.getLeft() - margins.getRight(), child->getHeight());
            position += child->getHeight() + itemPadding.y;

            if (i + 1 < count)
                position += spacing.y + itemPadding.y;
        }
    }

    if (isRow)
        setSize (position + margins.getRight() + margins.getLeft(), getHeight());
    else
        setSize (getWidth(), position + margins.getBottom() + margins.getTop());
}

void FlowLayoutPanelEx::paint (juce::Graphics& g)
{
    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawZQFlowLayoutPanel (g, *this);
}

void FlowLayoutPanelEx::resized()
{
    // A length set from outside along the axis is replaced by the one the children need.
    layoutChildren();
}

void FlowLayoutPanelEx::childrenChanged()
{
    layoutChildren();
}

void FlowLayoutPanelEx::childBoundsChanged (juce::Component*)
{
    layoutChildren();
}
} // namespace zq::View::Components
