#pragma once

#include <zq/view/ZDNComponentT.h>
#include <zq/view/components/Button.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace zq::Features
{
/**
    The row of captioned buttons at the bottom of a dialog, chosen by a bit mask of button kinds.
    Clicking a bar button ends the enclosing dialog window with a result: its preset modal result
    when it has one, else its kind (Deny, kind 2, leaves the dialog open). Bar buttons sit at the
    right, Cancel rightmost; the help button, an extra component and groups of further components
    at the left. Message thread only.
*/
class ButtonBar : public zq::View::ZDNComponentT<juce::Component>, public juce::Button::Listener
{
public:
    /** The button kinds; each is a mask bit (except Cancel) and the modal result of a click. */
    enum Kind
    {
        cancelKind = 0, /**< "Cancel", created automatically unless the config says not to. */
        okKind = 1, /**< "OK". */
        denyKind = 2, /**< "Deny": its click leaves the dialog open. */
        custom1Kind = 4, /**< "Custom1". */
        custom2Kind = 8, /**< "Custom2". */
        custom3Kind = 16 /**< "Custom3". */
    };

    /** What a bar shows and how (the view with the bar reads it too). */
    struct Config
    {
        juce::uint32 buttons = 0; /**< The mask of button kinds. */
        juce::int32 helpId = -1; /**< 0 or more adds a help button for that help id; -1 none. */
        bool showTitle = false; /**< The view shows a 50-pixel title header. */
        bool noCancelButton = false; /**< No automatic Cancel button. */
        bool vertical = false; /**< Buttons stacked vertically. */
    };

    /** Hears about the bar buttons. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A bar button was clicked (before the dialog is ended). */
        virtual void buttonBarButtonClicked (int kind) = 0;

        /** The mouse was pressed on a bar button. */
        virtual void buttonBarButtonPressed (int kind) = 0;
    };

    /** What the bar needs of its look-and-feel, implemented by the shared look-and-feel. */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;

        /** The font the bar buttons' captions are measured in. */
        [[nodiscard]] virtual const juce::Font& getDefaultFont() = 0;
    };

    /** A button of the bar: the in-house button (the default style id) at least 80 pixels wide. */
    class Button : public zq::View::Components::Button
    {
    public:
        /** A button of that bar. */
        explicit Button (ButtonBar& owner);

        /** The larger of the minimum width and the caption's width in the shared default font plus 12. */
        [[nodiscard]] int getIdealWidth();

        /** The bar the button belongs to. */
        ButtonBar& bar;

        /** The smallest ideal width. */
        int minimumWidth = 80;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
    };

    /** A bar button of one kind, with an optional preset modal result. */
    class BarButton : public Button
    {
    public:
        /** A button of that kind, with no caption and no preset result. */
        BarButton (ButtonBar& owner, int buttonKind);

        /** Keeps the faint face of the kinds other than Cancel. */
        void lookAndFeelChanged() override;

        /** The button's kind. */
        const int kind;

        /** The result a click ends the dialog with; -1 for none (the kind decides). */
        int modalResult = -1;

    private:
        void applyFaceColour();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
    };

    /** A bar with the config's buttons and the extra component (may be null), whose width is its preferred width. */
    ButtonBar (const Config& config, std::unique_ptr<juce::Component> extra);

    ~ButtonBar() override;

    /** Recreates the bar buttons for the mask (then Cancel, unless the config says not to). */
    void createButtons();

    /** The caption (and, when not empty, the tooltip) of the first bar button of that kind. */
    void setButtonText (int kind, const juce::String& caption, const juce::String& tooltip = {});

    /** A preset modal result for the first bar button of that kind. */
    void setModalResult (int kind, int result);

    /** Clicks (asynchronously) the first enabled bar button of that kind; false when there is none. */
    bool clickButton (int kind);

    /** Clicks the default button; false when there is no default kind or no such button. */
    bool clickDefaultButton();

    /** The kind that the Return key of the view with the bar clicks; empty for none. */
    void setDefaultButtonKind (std::optional<int> kind);

    /** The default button kind (empty at first). */
    [[nodiscard]] std::optional<int> getDefaultButtonKind() const noexcept { return defaultButtonKind; }

    /** The default caption of a kind ("Cancel", "OK", "Deny", "Custom1" to "Custom3"; empty for any other). */
    [[nodiscard]] static juce::String getButtonCaption (int kind);

    /** 48 horizontally; vertically 8 plus 32 per button (40, or 24 without Cancel, for the second-to-last). */
    [[nodiscard]] int getPreferredHeight() const;

    /** The width that the bar needs horizontally; 0 when vertical. */
    [[nodiscard]] int getMinimumWidth();

    /** Adds a group of further components after the left side: kind 0, 1 or 2 picks the gap before it. */
    void addGroup (int kind, std::vector<std::unique_ptr<juce::Component>> members);

    /** The first bar button of that kind, or null. */
    [[nodiscard]] BarButton* findButton (int kind) const;

    /** The bar buttons in creation order. */
    [[nodiscard]] const std::vector<std::unique_ptr<BarButton>>& getButtons() const noexcept { return buttons; }

    /** The help button (shown only with a help id of 0 or more). */
    [[nodiscard]] Button& getHelpButton() noexcept { return helpButton; }

    /** The extra component, or null. */
    [[nodiscard]] juce::Component* getExtraComponent() const noexcept { return extraComponent.get(); }

    /** The x positions of the group separators found by the last layout. */
    [[nodiscard]] const std::vector<float>& getSeparatorPositions() const noexcept { return separators; }

    /** The config the bar was built with. */
    [[nodiscard]] const Config& getConfig() const noexcept { return config; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Lays the bar out, repaints it and lets the view with the bar resize itself to fit. */
    void layOutAgain();

    void mouseDown (const juce::MouseEvent& event) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void buttonClicked (juce::Button* button) override;

private:
    struct Group
    {
        int kind = 0;
        std::vector<std::unique_ptr<juce::Component>> members;
    };

    void layOutHorizontally();
    void layOutVertically();
    void applyFaintFaces();
    void setCaption (BarButton& button, const juce::String& caption);
    [[nodiscard]] int computeGroupsWidth (bool precededByLeftSide);
    [[nodiscard]] static int getGroupGap (int kind) noexcept;
    [[nodiscard]] static int getIdealWidthOf (juce::Component& component);

    Config config;
    std::vector<std::unique_ptr<BarButton>> buttons;
    Button helpButton { *this };
    std::unique_ptr<juce::Component> extraComponent;
    int extraPreferredWidth = 0;
    int extraCurrentWidth = 0;
    bool inLayout = false;
    std::vector<Group> groups;
    std::vector<float> separators;
    juce::ListenerList<Listener> listeners;
    std::optional<int> defaultButtonKind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonBar)
};
} // namespace zq::Features
