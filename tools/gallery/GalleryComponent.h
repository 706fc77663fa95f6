#pragma once

#include <zq/view/components/BubbleMessage.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The gallery's content: sections of widgets, each shown with a caption under it, in a
    scrolling view.
*/
class GalleryComponent : public juce::Component
{
public:
    GalleryComponent();
    ~GalleryComponent() override;

    /** Shows a message box with one, two or three buttons over the gallery, as the program does. */
    void showMessageBox (int buttonCount);

    /** An image of every section, the parts scrolled out of view included. */
    [[nodiscard]] juce::Image createSnapshot();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Entry
    {
        std::unique_ptr<juce::Component> widget;
        juce::String caption;
        int width = 0;
        int height = 0;
    };

    struct Section
    {
        juce::String title;
        std::vector<Entry> entries;
    };

    class Content;

    void buildSections();
    Section& addSection (const juce::String& title);
    void add (Section& section, std::unique_ptr<juce::Component> widget, const juce::String& caption, int width, int height);

    std::vector<Section> sections;
    juce::Component* bubbleAnchor = nullptr;
    zq::View::Components::BubbleMessage bubble;
    std::unique_ptr<Content> content;
    juce::Viewport viewport;
    juce::TooltipWindow tooltipWindow { this, 300 };
};
