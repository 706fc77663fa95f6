#pragma once

#include <zq/view/ZDNComponentT.h>

namespace zq::View::Components
{
/**
    A plain panel filled in its component colour backgroundColourId by its look-and-feel
    (Panel::LookAndFeelMethods); nothing is drawn when the look-and-feel lacks that interface.
    Message thread only.
*/
class Panel : public zq::View::ZDNComponentT<juce::Component>
{
public:
    /** The panel's fill colour. */
    static constexpr int backgroundColourId = 0x30000100;

    /** What a look-and-feel implements to draw panels. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        /** Fills the panel. */
        virtual void fillZQPanel (juce::Graphics& g, Panel& panel) = 0;
    };

    Panel();
    ~Panel() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace zq::View::Components
