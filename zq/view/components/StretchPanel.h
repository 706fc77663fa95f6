#pragma once

#include <zq/view/ZDNComponentT.h>

#include <map>

namespace zq::View::Components
{
/**
    A panel that lines its children up in a row or a column, separated and surrounded by a gap,
    each spanning the panel's full cross size. Children keep their size along the axis unless
    their sizing mode is stretch; stretch children share the free space in rounds, within their
    minimum and maximum size (the component size limits). Without an outside size owner the
    panel then takes the total length its children need along the axis. The layout runs when the
    panel is resized, when its children change or resize, and when it is first initialised.
    Message thread only.
*/
class StretchPanel : public zq::View::ZDNComponentT<juce::Component>
{
public:
    /** Orientations. */
    static constexpr int column = 0, row = 1;

    /** Sizing modes. */
    static constexpr int keepSize = 0, stretch = 1;

    StretchPanel();
    ~StretchPanel() override;

    /** 1 a row; any other value a column (the default). */
    void setOrientation (int newOrientation);
    [[nodiscard]] int getOrientation() const noexcept { return orientation; }

    /** The space before, between and after the children (0 at first). */
    void setGap (int newGap);
    [[nodiscard]] int getGap() const noexcept { return gap; }

    /** Sets how a child is sized along the axis: 1 stretch, anything else its own size. */
    void setSizingMode (juce::Component& child, int mode);

    /** The sizing mode of a child (keepSize when none was set). */
    [[nodiscard]] int getSizingMode (const juce::Component& child) const;

    /** A component that decides the panel's size (a viewport, say); null, or once it is gone, the panel sizes itself. */
    void setSizeOwner (juce::Component* owner);

    /** Places the children and, without a size owner, sets the panel's length along its axis. */
    void layoutChildren();

    /** The total length the children took along the axis in the last layout, gaps included. */
    [[nodiscard]] int getTotalLength() const noexcept { return totalLength; }

    /** Lays the children out; never fails. */
    [[nodiscard]] juce::String initialiseComponent() override;

    void resized() override;
    void childrenChanged() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    struct SizingEntry
    {
        juce::Component::SafePointer<juce::Component> child;
        int mode = keepSize;
    };

    int orientation = column;
    int gap = 0;
    bool layingOut = false;
    std::map<const juce::Component*, SizingEntry> sizingModes;
    juce::Component::SafePointer<juce::Component> sizeOwner;
    int totalLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StretchPanel)
};
} // namespace zq::View::Components
