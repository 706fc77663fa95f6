#pragma once

#include <zq/view/ZDNComponentT.h>

namespace zq::View::Components
{
/**
    A panel that stacks its children in a column (each as wide as the panel allows, at its own
    height) or in a row (each as high as the panel allows, at its own width), with margins, item
    padding and spacing, and then takes the length its items need along that axis. The layout
    runs when the panel is resized and when its children change or resize. It is drawn by its
    look-and-feel (FlowLayoutPanelEx::LookAndFeelMethods). Message thread only.
*/
class FlowLayoutPanelEx : public zq::View::ZDNComponentT<juce::Component>
{
public:
    /** Orientations. */
    static constexpr int column = 0, row = 1;

    /** What a look-and-feel implements to draw flow layout panels. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        /** Draws the panel's background. */
        virtual void drawZQFlowLayoutPanel (juce::Graphics& g, FlowLayoutPanelEx& panel) = 0;
    };

    FlowLayoutPanelEx();
    ~FlowLayoutPanelEx() override;

    /** 1 a row; any other value a column (the default). */
    void setOrientation (int newOrientation);
    [[nodiscard]] int getOrientation() const noexcept { return orientation; }

    /** The margins around the items. */
    void setMargins (juce::BorderSize<int> newMargins);
    [[nodiscard]] juce::BorderSize<int> getMargins() const noexcept { return margins; }

    /** The padding before and after each item, horizontally and vertically. */
    void setItemPadding (juce::Point<int> newPadding);
    [[nodiscard]] juce::Point<int> getItemPadding() const noexcept { return itemPadding; }

    /** The space between neighbouring items, horizontally and vertically. */
    void setSpacing (juce::Point<int> newSpacing);
    [[nodiscard]] juce::Point<int> getSpacing() const noexcept { return spacing; }

    /** Places the children and sets the panel's length along its axis. */
    void layoutChildren();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childrenChanged() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    int orientation = column;
    juce::BorderSize<int> margins;
    juce::Point<int> itemPadding, spacing;
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlowLayoutPanelEx)
};
} // namespace zq::View::Components
