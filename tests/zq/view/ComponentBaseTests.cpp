/*
 * Tests the ZDNComponentT base, which names a view after its class and initialises it once a
 * native window is above it. Attaching a view triggers the sequence: it gets a name if it has
 * none, initialiseComponent runs, and resized follows on success. An error text is thrown instead,
 * and the next attachment tries again. SampleView records these calls in order and HostWindow
 * supplies the native window, so the tests can compare the exact sequence. The remaining tests
 * cover the visible area, the placeholder drawing and the class names.
 */
#include <zq/view/ZDNComponentT.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

// The component base on real components and real native windows (run under Xvfb).

namespace componentbasetests
{
/** A view that records its initialisation and layout, and answers a scripted error text. */
class SampleView : public zq::View::ZDNComponentT<juce::Component>
{
public:
    // An empty text means success. Any other text makes the base throw it as a std::runtime_error,
    // out of the call that attached the view.
    juce::String initialiseComponent() override
    {
        calls.push_back ("initialise");
        return errorText;
    }

    void resized() override { calls.push_back ("resized"); }

    [[nodiscard]] int count (const std::string& what) const
    {
        return (int) std::count (calls.begin(), calls.end(), what);
    }

    juce::String errorText;
    std::vector<std::string> calls;
};

/** A window on the desktop (or not yet), for views to sit in. */
struct HostWindow
{
    // With false the window has no native peer yet, so views can be attached and must wait until
    // show() is called.
    explicit HostWindow (bool onDesktop)
    {
        window.setBounds (0, 0, 200, 200);

        if (onDesktop)
            show();
    }

    ~HostWindow() { window.removeFromDesktop(); }

    void show()
    {
        window.addToDesktop (0);
        window.setVisible (true);
    }

    juce::Component window;
};

TEST (ComponentBase, NamesAnUnnamedViewAfterItsClassAndKeepsAGivenName)
{
    struct Case
    {
        juce::String givenName;
        juce::String expectedName;
    };

    for (const auto& c : { Case { "", "componentbasetests::SampleView" }, Case { "Given", "Given" } })
    {
        HostWindow host (true);
        SampleView view;
        // The name is set before the view is attached, because attaching is the moment when an
        // unnamed view gets its class name.
        view.setName (c.givenName);
        host.window.addAndMakeVisible (view);

        EXPECT_EQ (view.getName(), c.expectedName);
        EXPECT_TRUE (view.isInitialised());
    }
}

TEST (ComponentBase, InitialisesOnceWhenAWindowIsAboveAndThenLaysOut)
{
    HostWindow host (false);
    juce::Component middle;
    SampleView view;
    view.setBounds (0, 0, 50, 50);
    view.calls.clear(); // setBounds laid it out
    middle.addAndMakeVisible (view);
    host.window.addAndMakeVisible (middle);

    // A parent alone is not enough: the view has two ancestors here but no native window above
    // them.
    EXPECT_TRUE (view.calls.empty());
    EXPECT_FALSE (view.isInitialised());
    EXPECT_TRUE (view.getName().isEmpty());

    // The window two levels up gains its peer, and the news has to travel down through middle to
    // the view.
    host.show();

    // The size did not change at this point, so the resized call comes from the base itself, after
    // initialisation.
    EXPECT_EQ (view.calls, (std::vector<std::string> { "initialise", "resized" }));
    EXPECT_TRUE (view.isInitialised());

    // Moving the view to another parent, on or off screen, never initialises it again.
    middle.removeChildComponent (&view);
    host.window.addAndMakeVisible (view);
    host.window.removeChildComponent (&view);

    EXPECT_EQ (view.count ("initialise"), 1);
    EXPECT_EQ (view.count ("resized"), 1);
}

TEST (ComponentBase, AViewOnTheDesktopItselfIsInitialised)
{
    SampleView view;
    view.setBounds (0, 0, 80, 60);
    // The view has no parent here; its own native window counts as the one above it.
    view.addToDesktop (0);

    EXPECT_TRUE (view.isInitialised());
    EXPECT_EQ (view.count ("initialise"), 1);
    EXPECT_EQ (view.getName(), "componentbasetests::SampleView");

    view.removeFromDesktop();
}

TEST (ComponentBase, AFailedInitialisationThrowsItsTextAndIsTriedAgain)
{
    HostWindow host (true);
    SampleView view;
    view.errorText = "The catalogue could not be read.";

    try
    {
        // The exception passes out through the framework's call, by which time the view is already
        // a child of the window.
        host.window.addAndMakeVisible (view);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ (std::string (e.what()), "The catalogue could not be read.");
    }

    EXPECT_FALSE (view.isInitialised());
    EXPECT_EQ (view.count ("resized"), 0);
    EXPECT_EQ (view.getName(), "componentbasetests::SampleView"); // named at the first attempt

    view.errorText = {};
    // The removal is needed for the retry: adding a component to the parent it already has changes
    // nothing in the hierarchy and would trigger no new attempt.
    host.window.removeChildComponent (&view); // no peer above it now: nothing is tried

    EXPECT_EQ (view.count ("initialise"), 1);

    host.window.addAndMakeVisible (view);

    EXPECT_TRUE (view.isInitialised());
    // One initialise from the failed attempt and one from the retry; the layout follows only the
    // successful one.
    EXPECT_EQ (view.calls, (std::vector<std::string> { "initialise", "initialise", "resized" }));
}

TEST (ComponentBase, OtherFrameworkBasesAreNamedToo)
{
    HostWindow host (true);
    zq::View::ZDNComponentT<juce::Label> label;
    host.window.addAndMakeVisible (label);

    EXPECT_TRUE (label.isInitialised());
    EXPECT_EQ (label.getName(), "zq::View::ZDNComponentT<juce::Label>");

    // The last argument keeps the constructor from putting the window on the desktop. That would
    // happen while only the base class exists, before the overrides of ZDNComponentT are in
    // effect.
    zq::View::ZDNComponentT<juce::DocumentWindow> window ("", juce::Colours::black, 0, false);
    window.setBounds (0, 0, 120, 90);
    window.addToDesktop();

    EXPECT_TRUE (window.isInitialised());
    EXPECT_EQ (window.getName(), "zq::View::ZDNComponentT<juce::DocumentWindow>");
    EXPECT_TRUE (window.canClose());

    window.removeFromDesktop();
}

TEST (ComponentBase, TheFrameworkBaseStillFollowsItsNewParent)
{
    // A combo box makes its text box through the look-and-feel it finds from its parent.
    struct CountingLookAndFeel : public juce::LookAndFeel_V4
    {
        juce::Label* createComboBoxTextBox (juce::ComboBox& box) override
        {
            ++textBoxesMade;
            return juce::LookAndFeel_V4::createComboBoxTextBox (box);
        }

        int textBoxesMade = 0;
    };

    CountingLookAndFeel parentLookAndFeel;
    HostWindow host (true);
    host.window.setLookAndFeel (&parentLookAndFeel);

    zq::View::ZDNComponentT<juce::ComboBox> box;
    // The box may have made a text box through the default look-and-feel already, so only the
    // growth of this counter matters. It would not grow if ZDNComponentT handled the new parent
    // without passing the event on to the combo box.
    const auto before = parentLookAndFeel.textBoxesMade;
    host.window.addAndMakeVisible (box);

    EXPECT_GT (parentLookAndFeel.textBoxesMade, before);
    EXPECT_TRUE (box.isInitialised());

    // The box is detached first and the window then lets go of the look-and-feel, so neither
    // refers to it when it is destroyed.
    host.window.removeChildComponent (&box);
    host.window.setLookAndFeel (nullptr);
}

TEST (ComponentBase, VisibleAreaLeavesOutWhatAncestorsAndOpaqueSiblingsInFrontHide)
{
    struct Sibling
    {
        bool inFront;
        bool visible;
        bool opaque;
        juce::Rectangle<int> expected;
    };

    // The view sits at (50, 50, 100, 100) in a 120 x 120 parent: its right and bottom 30 pixels
    // are outside. A sibling covers the view's left half.
    const Sibling cases[] = {
        { true, true, true, { 50, 0, 20, 70 } },
        { false, true, true, { 0, 0, 70, 70 } },
        { true, false, true, { 0, 0, 70, 70 } },
        { true, true, false, { 0, 0, 70, 70 } },
    };

    for (const auto& c : cases)
    {
        juce::Component parent;
        parent.setBounds (0, 0, 120, 120);
        juce::Component view;
        view.setBounds (50, 50, 100, 100);
        juce::Component sibling;
        // Seen from the view, the sibling spans x from -10 to 50 and its full height. The parent
        // leaves 120 - 50 = 70 pixels each way, so an opaque sibling in front leaves x from 50 to
        // 70, which is { 50, 0, 20, 70 }.
        sibling.setBounds (40, 40, 60, 200);
        sibling.setVisible (c.visible);
        sibling.setOpaque (c.opaque);

        // Children added later lie in front. The sibling goes in through addChildComponent because
        // addAndMakeVisible would undo the visibility set above.
        if (c.inFront)
        {
            parent.addAndMakeVisible (view);
            parent.addChildComponent (sibling);
        }
        else
        {
            parent.addChildComponent (sibling);
            parent.addAndMakeVisible (view);
        }

        EXPECT_EQ (zq::View::getVisibleArea (view), c.expected);
        // What lies on top of the parent are its own children, and they do not reduce its visible
        // area.
        EXPECT_EQ (zq::View::getVisibleArea (parent), parent.getLocalBounds());
    }

    juce::Component parent;
    parent.setBounds (0, 0, 40, 40);
    juce::Component outside;
    outside.setBounds (60, 60, 10, 10);
    parent.addAndMakeVisible (outside);

    // The child starts at 60 in a parent 40 wide, so the clipping leaves nothing.
    EXPECT_TRUE (zq::View::getVisibleArea (outside).isEmpty());
}

TEST (ComponentBase, DrawsThePlaceholderOnlyWhenSwitchedOn)
{
    SampleView view;
    view.setBounds (0, 0, 200, 100);

    for (const bool on : { false, true })
    {
        // The switch is global, so it is set back after each pass; otherwise later tests would
        // draw placeholders.
        zq::View::showComponentPlaceholders = on;
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        {
            // The inner block ends the Graphics object before the pixels are read.
            juce::Graphics g (image);
            view.paintOverlay (g);
        }
        zq::View::showComponentPlaceholders = false;

        const auto drawn = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 0; };

        EXPECT_EQ (image.getPixelAt (100, 0), on ? juce::Colour (0xffffffffu) : juce::Colour()) << "outline";
        EXPECT_EQ (drawn (0, 50), on) << "outline";
        // In a 200 x 100 view the falling diagonal follows y = x / 2, so it passes through (20,
        // 10). The rising one is at y = 85 for x = 30, which leaves (30, 75) below clear of both.
        EXPECT_EQ (drawn (20, 10), on) << "diagonal";
        EXPECT_EQ (drawn (100, 44), on) << "name box";
        EXPECT_FALSE (drawn (30, 75)) << "clear";
    }
}

TEST (ComponentBase, ClassNamesAreFullyQualified)
{
    SampleView view;
    juce::Label label;

    EXPECT_EQ (zq::View::getComponentClassName (view), "componentbasetests::SampleView");
    EXPECT_EQ (zq::View::getComponentClassName (label), "juce::Label");
    // Called through SampleView, the function still names the component it is given and not the
    // class it is called on.
    EXPECT_EQ (SampleView::getComponentClassName (label), "juce::Label");
}
} // namespace componentbasetests
