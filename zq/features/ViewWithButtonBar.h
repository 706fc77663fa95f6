#pragma once

#include <zq/features/ButtonBar.h>
#include <zq/view/ZDNComponentT.h>
#include <zq/view/components/Label.h>
#include <zq/view/help/IHelpProvider.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zq::Features
{
/**
    The standard body of a dialog: an optional 50-pixel title header, the content and a button bar
    below it. It sizes itself to fit its content and bar when it becomes visible and whenever the
    bar is laid out again; Return clicks the bar's default button (OK when the bar has one).
    Created shared and shared with the dialog that shows it; its children are added once it
    first sits under a native window. Message thread only.
*/
class ViewWithButtonBar : public zq::View::ZDNComponentT<juce::Component>, public zq::View::Help::IHelpProvider
{
public:
    /** What the view needs of its look-and-feel, implemented by the shared look-and-feel. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** Draws the line at the top of the bar, at most one pixel high. */
        virtual void fillBottomLine (juce::Graphics& g, juce::Rectangle<float> area) = 0;
    };

    /** A view of the content (taken over), with a bar built from the config and the extra component (may be null). */
    ViewWithButtonBar (const ButtonBar::Config& config,
                       std::unique_ptr<juce::Component> content,
                       std::unique_ptr<juce::Component> extra,
                       const juce::String& title);

    ~ViewWithButtonBar() override;

    /** The caption (and, when not empty, the tooltip) of the bar button of that kind. */
    void setButtonText (int kind, const juce::String& caption, const juce::String& tooltip = {});

    /** A preset modal result for the bar button of that kind. */
    void setModalResult (int kind, int result);

    /** The bar. */
    [[nodiscard]] ButtonBar& getButtonBar() noexcept { return bar; }

    /** The content. */
    [[nodiscard]] juce::Component* getContent() const noexcept { return content.get(); }

    /** The title label (shown in the header when the config asks for a title). */
    [[nodiscard]] zq::View::Components::Label& getTitleLabel() noexcept { return titleLabel; }

    /** The header rectangle of the last fit. */
    [[nodiscard]] juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }

    /** The bar rectangle of the last fit. */
    [[nodiscard]] juce::Rectangle<int> getBarArea() const noexcept { return barArea; }

    /** Takes the size the content and the bar need, keeping the position. */
    void resizeToFit();

    /** Adds the content, the bar and (with a title) the header with its label. */
    juce::String initialiseComponent() override;

    /** The content's help id when the content provides one, else 0. */
    int getHelpId() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    [[nodiscard]] int getHeaderHeight() const noexcept { return showTitle ? 50 : 0; }

    ButtonBar bar;
    juce::Component header;
    zq::View::Components::Label titleLabel;
    std::unique_ptr<juce::Component> content;
    juce::String title;
    bool showTitle = false;
    juce::Rectangle<int> headerArea;
    juce::Rectangle<int> barArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewWithButtonBar)
};
} // namespace zq::Features
