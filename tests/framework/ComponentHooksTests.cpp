/*
 * Sends mouse, wheel and magnify events into a real desktop window and checks which component in a
 * three-level tree receives them, then checks style kind, size limits, the paint hook and the
 * button override by direct calls. The two outer levels of the tree count what reaches them, while
 * the innermost is the component under test, so an event's path is read off the counters. A peer
 * delivers an event before its call returns, which is why expectations can follow at once. The
 * order of events matters: a press decides what happens to the drags and the release after it.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The framework's component hooks, on real components in a real window (run under Xvfb). Events
// go in through the window's peer, the road the operating system's events take.

namespace
{
/** Records what reaches its own callbacks; it handles them itself. */
class Recorder : public juce::Component
{
public:
    // The position is relative to the component that receives the event, so the stored points also
    // show whether a forwarded press was converted to the ancestor's coordinates.
    void mouseDown (const juce::MouseEvent& e) override { downs.push_back (e.position); }
    void mouseDrag (const juce::MouseEvent&) override { ++drags; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
    void mouseEnter (const juce::MouseEvent&) override { ++enters; }
    void mouseMove (const juce::MouseEvent&) override { ++moves; }
    // Neither this nor mouseMagnify calls the base class, whose default hands the event on to an
    // ancestor, so an event that arrives here stops here.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    void mouseMagnify (const juce::MouseEvent&, float) override { ++magnifies; }

    std::vector<juce::Point<float>> downs;
    int drags = 0, ups = 0, enters = 0, moves = 0, wheels = 0, magnifies = 0;
};

/** A component with the default callbacks whose right-button hook consumes the press. */
class RightClickTaker : public juce::Component
{
public:
    // Returning true consumes the press: the drags and the release that follow are then kept from
    // the ancestors too, even with forwarding on.
    bool handleRightMouseDown (const juce::MouseEvent&) override
    {
        // Samples the flag while the hook is still running. The test expects true here, so the
        // framework has to set it before it asks, not just from the return value afterwards.
        consumedWhileAsked = rightMouseDownConsumed;
        ++rightPresses;
        return true;
    }

    bool consumedWhileAsked = false;
    int rightPresses = 0;
};

/** window (Recorder) > middle (Recorder) > child (default callbacks). */
template <typename Child>
struct Window
{
    // The offsets add up: the child's origin in the window is (50 + 20, 50 + 30) = (70, 80), so it
    // covers x 70 to 170 and y 80 to 180. The point (100, 110) therefore lies inside it, and (10,
    // 10) lies outside the middle component altogether.
    Window()
    {
        window.setBounds (0, 0, 300, 300);
        middle.setBounds (50, 50, 200, 200);
        child.setBounds (20, 30, 100, 100);
        middle.addAndMakeVisible (child);
        window.addAndMakeVisible (middle);
        // Creates the peer that mouse() sends its events through; without this call getPeer()
        // returns null.
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // Runs before the members are destroyed, so the peer is gone by the time the child components
    // go.
    ~Window() { window.removeFromDesktop(); }

    // The modifiers give the whole button state after the event, not a change. A button that was
    // up before makes a press, the same button given again makes a drag, and no button makes a
    // release, or a plain move if none was down.
    void mouse (juce::Point<float> pos, juce::ModifierKeys mods)
    {
        time += 2000; // far apart: no two presses make a double click
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time);
    }

    void press (juce::Point<float> pos, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        mouse (pos, juce::ModifierKeys (button));
    }

    void release (juce::Point<float> pos) { mouse (pos, juce::ModifierKeys()); }

    /** A point inside the child, in window coordinates, and the same point relative to the child's ancestors. */
    const juce::Point<float> inChild { 100.0f, 110.0f };

    // Declared from the outside in, so destruction runs child, middle, window, and a component
    // leaves its parent while the parent still exists.
    Recorder window;
    Recorder middle;
    Child child;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

// Forwarding is off by default, so the child takes the press and the release itself, although its
// callbacks do nothing with them.
TEST (ComponentHooks, APlainComponentKeepsAPress)
{
    Window<juce::Component> w;
    w.press (w.inChild);
    w.release (w.inChild);

    EXPECT_TRUE (w.middle.downs.empty());
    EXPECT_TRUE (w.window.downs.empty());
    EXPECT_EQ (w.middle.ups, 0);
}

TEST (ComponentHooks, AForwardingComponentPassesAPressToTheNearestAncestorThatTakesClicks)
{
    {
        Window<juce::Component> w;
        w.child.forwardsMouseEvents = true;
        w.press (w.inChild);
        w.mouse (w.inChild + juce::Point<float> (5.0f, 5.0f), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        w.release (w.inChild);

        // Fatal on failure, because the next line indexes the vector.
        ASSERT_EQ (w.middle.downs.size(), 1u);
        // The window point (100, 110) less the middle component's origin (50, 50). In the child's
        // own coordinates it would be (30, 30), so a press passed on without conversion fails
        // here.
        EXPECT_EQ (w.middle.downs[0], juce::Point<float> (50.0f, 60.0f));
        EXPECT_EQ (w.middle.drags, 1);
        EXPECT_EQ (w.middle.ups, 1);
        EXPECT_TRUE (w.window.downs.empty());
    }
    {
        Window<juce::Component> w;
        w.child.forwardsMouseEvents = true;
        // The middle component stops taking clicks itself but still lets its children take them.
        // The press therefore still hits the child, and forwarding has to skip one level to reach
        // the window, where the point needs no conversion.
        w.middle.setInterceptsMouseClicks (false, true);
        w.press (w.inChild);

        EXPECT_TRUE (w.middle.downs.empty());
        ASSERT_EQ (w.window.downs.size(), 1u);
        EXPECT_EQ (w.window.downs[0], w.inChild);
    }
}

TEST (ComponentHooks, MovesAndEntriesFollowTheSameRule)
{
    Window<juce::Component> kept;
    // Starts over the window but outside the middle component, so that the next move crosses into
    // the child. Entries are compared with a count taken here, not with zero.
    kept.mouse ({ 10.0f, 10.0f }, {});
    const auto entersBefore = kept.middle.enters;
    kept.mouse (kept.inChild, {});
    kept.mouse (kept.inChild + juce::Point<float> (3.0f, 3.0f), {});
    EXPECT_EQ (kept.middle.enters, entersBefore + 0);
    EXPECT_EQ (kept.middle.moves, 0);

    Window<juce::Component> passed;
    passed.child.forwardsMouseEvents = true;
    passed.mouse ({ 10.0f, 10.0f }, {});
    const auto passedBefore = passed.middle.enters;
    passed.mouse (passed.inChild, {});
    passed.mouse (passed.inChild + juce::Point<float> (3.0f, 3.0f), {});
    // Asks for at least one entry and one move, not an exact number, since the framework may
    // deliver more than one for a crossing.
    EXPECT_GT (passed.middle.enters, passedBefore);
    EXPECT_GT (passed.middle.moves, 0);
}

TEST (ComponentHooks, AConsumedRightPressSwallowsItsDragsAndReleaseUntilTheNextPress)
{
    Window<RightClickTaker> w;
    w.child.forwardsMouseEvents = true;

    w.press (w.inChild, juce::ModifierKeys::rightButtonModifier);
    w.mouse (w.inChild + juce::Point<float> (5.0f, 5.0f), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    w.release (w.inChild);

    EXPECT_EQ (w.child.rightPresses, 1);
    EXPECT_TRUE (w.child.consumedWhileAsked);
    EXPECT_TRUE (w.child.rightMouseDownConsumed);
    EXPECT_TRUE (w.middle.downs.empty());
    EXPECT_EQ (w.middle.drags, 0);
    EXPECT_EQ (w.middle.ups, 0);

    // The flag outlives the release above; this new press clears it. Forwarding then works again,
    // and the counters go from 0 to 1 for the press, the drag and the release.
    w.press (w.inChild);
    w.mouse (w.inChild + juce::Point<float> (5.0f, 5.0f), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    w.release (w.inChild);

    EXPECT_FALSE (w.child.rightMouseDownConsumed);
    EXPECT_EQ (w.middle.downs.size(), 1u);
    EXPECT_EQ (w.middle.drags, 1);
    EXPECT_EQ (w.middle.ups, 1);
}

// The default hook declines the press, so the flag ends up false and the right button is forwarded
// just as the left one is.
TEST (ComponentHooks, AnUnconsumedRightPressIsAnOrdinaryPress)
{
    Window<juce::Component> w;
    w.child.forwardsMouseEvents = true;
    w.press (w.inChild, juce::ModifierKeys::rightButtonModifier);

    EXPECT_FALSE (w.child.rightMouseDownConsumed);
    EXPECT_EQ (w.middle.downs.size(), 1u);
}

TEST (ComponentHooks, WheelAndMagnifyGoToTheNearestEnabledAncestor)
{
    Window<juce::Component> w;
    const auto peer = w.window.getPeer();
    juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };

    // The child has forwarding off here: wheel and magnify travel up regardless of that flag, and
    // the middle component, being enabled, is the first to take them.
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, w.inChild, w.time += 2000, wheel);
    peer->handleMagnifyGesture (juce::MouseInputSource::InputSourceType::mouse, w.inChild, w.time += 2000, 1.5f);
    EXPECT_EQ (w.middle.wheels, 1);
    EXPECT_EQ (w.middle.magnifies, 1);
    EXPECT_EQ (w.window.wheels, 0);

    // A disabled ancestor is passed over: the enabled one above it gets the event. (Events that the
    // framework would give the disabled component's children go to the child directly here.)
    w.middle.setEnabled (false);
    // Names the child as both the event's component and its originator, as if the event had hit
    // it, because the handlers are called below without going through the peer.
    const auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 1.0f, 1.0f }, {},
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, &w.child, &w.child, juce::Time::getCurrentTime(),
                                     { 1.0f, 1.0f }, juce::Time::getCurrentTime(), 1, false);
    w.child.mouseWheelMove (e, wheel);
    w.child.mouseMagnify (e, 1.5f);
    EXPECT_EQ (w.middle.wheels, 1);
    EXPECT_EQ (w.window.wheels, 1);
    EXPECT_EQ (w.window.magnifies, 1);
    // Enabled again, so that the unchanged counters below come from the modal block and not from a
    // disabled ancestor.
    w.middle.setEnabled (true);

    // Blocked by a modal component: the wheel goes nowhere.
    juce::Component modal;
    modal.setBounds (0, 0, 10, 10);
    modal.addToDesktop (0);
    modal.setVisible (true);
    modal.enterModalState (false);
    // The modal component is a separate desktop window and no parent of the child, which is what
    // makes it block the child. Without this check the counters could stay still for another
    // reason.
    ASSERT_TRUE (w.child.isCurrentlyBlockedByAnotherModalComponent());
    w.child.mouseWheelMove (e, wheel);
    EXPECT_EQ (w.middle.wheels, 1);
    EXPECT_EQ (w.window.wheels, 1);
    modal.exitModalState (0);
}

TEST (ComponentHooks, StyleKindSizeLimitsAndThePaintHook)
{
    class Painted : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::green); }
        void paintOverlay (juce::Graphics&) override { ++overlays; }
        // Counts the call and then passes it to the base class, which does the storing; without
        // that second step styleKind would stay empty.
        void setStyleKind (std::optional<int> kind) override
        {
            ++styleKindCalls;
            juce::Component::setStyleKind (kind);
        }

        int overlays = 0;
        int styleKindCalls = 0;
    };

    Painted c;
    c.setBounds (0, 0, 40, 30);

    EXPECT_FALSE (c.styleKind.has_value());
    EXPECT_FALSE (c.forwardsMouseEvents);
    EXPECT_FALSE (c.rightMouseDownConsumed);
    for (const auto* limit : { &c.minimumWidth, &c.minimumHeight, &c.maximumWidth, &c.maximumHeight })
        EXPECT_FALSE (limit->has_value());

    // Calls go through the base type, so the count proves that setStyleKind and paintOverlay are
    // dispatched virtually.
    juce::Component& asComponent = c;
    asComponent.setStyleKind (1046);
    EXPECT_EQ (c.styleKind, 1046);
    EXPECT_EQ (c.styleKindCalls, 1);
    asComponent.setStyleKind (std::nullopt);
    EXPECT_FALSE (c.styleKind.has_value());

    c.minimumWidth = 10;
    c.maximumHeight = 200;
    EXPECT_EQ (c.minimumWidth, 10);
    EXPECT_EQ (c.maximumHeight, 200);

    // The framework's painting never calls the hook.
    const auto image = c.createComponentSnapshot (c.getLocalBounds());
    // The green pixel shows that paint() ran, so the zero below means the hook was left out, not
    // that nothing was painted.
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::green);
    EXPECT_EQ (c.overlays, 0);

    juce::Graphics g (const_cast<juce::Image&> (image));
    juce::Component plain;
    plain.paintOverlay (g); // does nothing
    asComponent.paintOverlay (g);
    EXPECT_EQ (c.overlays, 1);
}

TEST (ComponentHooks, ButtonToggleStateIsOverridable)
{
    class Toggle : public juce::ToggleButton
    {
    public:
        void setToggleState (bool on, juce::NotificationType notification) override
        {
            // Recorded before the base call and whatever the notification type. The calls below go
            // through Button&, so they arrive here only because the function is virtual in that
            // class.
            calls.push_back (on);
            juce::ToggleButton::setToggleState (on, notification);
        }

        std::vector<bool> calls;
    };

    Toggle toggle;
    juce::Button& button = toggle;
    button.setToggleState (true, juce::dontSendNotification);
    button.setToggleState (false, juce::dontSendNotification);

    EXPECT_EQ (toggle.calls, (std::vector<bool> { true, false }));
    EXPECT_FALSE (toggle.getToggleState());
}
