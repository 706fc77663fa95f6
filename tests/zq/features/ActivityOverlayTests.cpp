/*
 * Exercises the overlay on three levels: its state right after construction, its layout and pixels
 * rendered into an off-screen image, and its behaviour inside a real desktop window. The fixture
 * installs the look-and-feel before a test body runs and takes it away after the body's components
 * are gone. Timer and threading tests depend on who runs the message loop: the test body is the
 * message thread, so timers fire and workers get the message-manager lock only while it
 * dispatches. A listener on the overlay records the thread and lock state of visibility changes
 * for the test to check after the worker has been joined.
 */
#include <zq/features/ActivityOverlay.h>
#include <zq/view/presentation/KPXLookAndFeel.h>

#include <tests/support/ImageChecks.h>
#include <tests/support/MessageLoop.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The activity overlay and its spinner, with the program's look-and-feel, shown and hidden from
// the message thread and from a worker.

using zq::Features::ActivityOverlay;

namespace
{
constexpr juce::uint32 overlayBackground = 0x80000000;

/** The program's look-and-feel as the desktop default for one test. */
struct OverlayFixture : ::testing::Test
{
    OverlayFixture()
    {
        lookAndFeel = std::make_unique<KPX::Presentation::KPXLookAndFeel>();
        lookAndFeel->applyBaseColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    ~OverlayFixture() override
    {
        // The default is a plain pointer, so it is cleared before the object it points to is
        // destroyed.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
    }

    static juce::Image render (juce::Component& component)
    {
        // The image starts fully transparent, so the alpha read back later is what the component
        // itself painted. The component needs a non-zero size before it comes here.
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    /** Runs the message loop until the condition holds or ten seconds have passed. */
    static bool dispatchUntil (const std::function<bool()>& condition)
    {
        return dorvane::test::runMessageLoopUntil (condition, 10000);
    }

    std::unique_ptr<KPX::Presentation::KPXLookAndFeel> lookAndFeel;
};

/** A window on the desktop holding an overlay over its whole area. */
struct OverlayWindow
{
    OverlayWindow()
    {
        window.setBounds (100, 100, 300, 200);
        // Added without being made visible, so the overlay is still hidden once the window shows
        // and only show() reveals it.
        window.addChildComponent (overlay);
        overlay.setBounds (window.getLocalBounds());
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~OverlayWindow() { window.removeFromDesktop(); }

    // Declared before the overlay, so it is destroyed after it and the child never outlives its
    // parent.
    juce::Component window;
    ActivityOverlay overlay { "Looking for Internet...", juce::Colour (overlayBackground) };
};

/** Records on which thread, and whether under the message-manager lock, visibility changed. */
struct VisibilityWitness : juce::ComponentListener
{
    void componentVisibilityChanged (juce::Component& component) override
    {
        // Runs on whichever thread changed the visibility, which is why the results are atomics: a
        // worker writes them and the test body reads them.
        visible = component.isVisible();
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        lockHeld = juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
        ++changes;
    }

    std::atomic<bool> visible { false };
    std::atomic<bool> onMessageThread { false };
    std::atomic<bool> lockHeld { false };
    std::atomic<int> changes { 0 };
};
} // namespace

TEST_F (OverlayFixture, StartsHiddenWithItsTextAndAStillSpinner)
{
    ActivityOverlay overlay ("Working...", juce::Colour (overlayBackground));
    auto& label = overlay.getLabel();

    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (label.getText(), "Working...");
    EXPECT_EQ (label.findColour (0x30000503).getARGB(), 0xffffffffu);
    EXPECT_EQ (label.getJustificationType().getFlags(), juce::Justification::centred);
    EXPECT_TRUE (label.isVisible());
    EXPECT_EQ (label.getParentComponent(), &overlay);
    EXPECT_EQ (overlay.getSpinner().getParentComponent(), &overlay);
    EXPECT_FALSE (overlay.getSpinner().isTimerRunning());

    // A spinner on its own has a default size of 40 by 40; inside an overlay the layout gives it
    // 30 by 30 instead.
    ActivityOverlay::Spinner spinner;
    EXPECT_EQ (spinner.getBounds(), juce::Rectangle<int> (0, 0, 40, 40));
    EXPECT_FALSE (spinner.isVisible());
    EXPECT_FALSE (spinner.isTimerRunning());

    overlay.setText ("Done");
    EXPECT_EQ (label.getText(), "Done");
}

TEST_F (OverlayFixture, LaysOutTheSpinnerInTheMiddleAndTheTextBelow)
{
    struct Row
    {
        int width;
        int height;
        juce::Rectangle<int> spinner;
        juce::Rectangle<int> label;
    };

    // The spinner is centred with integer division and the text starts 5 pixels below it. For 300
    // by 200 that is (300 - 30) / 2 = 135 and (200 - 30) / 2 = 85, with the label at 85 + 30 + 5 =
    // 120. For 41 by 31 the halves round down to 5 and 0, and the label at 35 lies below the
    // overlay's bottom edge.
    for (const auto& row : { Row { 300, 200, { 135, 85, 30, 30 }, { 0, 120, 300, 20 } },
                             Row { 41, 31, { 5, 0, 30, 30 }, { 0, 35, 41, 20 } } })
    {
        ActivityOverlay overlay ({}, juce::Colours::black);
        overlay.setSize (row.width, row.height);
        EXPECT_EQ (overlay.getSpinner().getBounds(), row.spinner);
        EXPECT_EQ (overlay.getLabel().getBounds(), row.label);
    }
}

TEST_F (OverlayFixture, PaintsItsBackgroundAndAWhiteSpinner)
{
    ActivityOverlay overlay ({}, juce::Colour (overlayBackground));
    overlay.setSize (300, 200);
    const auto image = render (overlay);
    // Both points lie in opposite corners, far from the spinner and the text. Black survives
    // premultiplication unchanged, so an exact comparison works.
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), overlayBackground);
    EXPECT_EQ (image.getPixelAt (295, 195).getARGB(), overlayBackground);

    // The spinner alone: white (up to the rounding of premultiplied pixels) at alpha 0.7 at most.
    auto& spinner = overlay.getSpinner();
    // The spinner is still hidden here, but painting it directly as the root component draws it
    // all the same, without the overlay's background behind it.
    const auto spinnerImage = render (spinner);
    const auto notWhite = [] (juce::Colour pixel) {
        // Fainter pixels are left out because undoing the premultiplication magnifies rounding. At
        // alpha 128, being one step short gives 127 * 255 / 128, about 253, which the limit of 250
        // still accepts.
        return pixel.getAlpha() >= 128 && (pixel.getRed() < 250 || pixel.getGreen() != pixel.getRed() || pixel.getBlue() != pixel.getRed());
    };
    EXPECT_EQ (dorvane::test::countPixels (spinnerImage, notWhite), 0);
    const auto maximumAlpha = dorvane::test::maximumAlpha (spinnerImage);

    // The dots turn with the clock, so the brightest one is not always fully covered.
    EXPECT_GT (maximumAlpha, 128);
    // 0.7 * 255 is 178.5, so 178 is the highest whole alpha within the limit.
    EXPECT_LE (maximumAlpha, 178);
}

TEST_F (OverlayFixture, ShowTwiceRunsOneTimerAndHideStopsIt)
{
    OverlayWindow host;
    auto& spinner = host.overlay.getSpinner();

    host.overlay.show();
    // The second call finds the overlay already visible and the timer running; one hide() must
    // still be enough to stop it.
    host.overlay.show();
    EXPECT_TRUE (host.overlay.isVisible());
    EXPECT_TRUE (spinner.isVisible());
    EXPECT_TRUE (spinner.isTimerRunning());
    EXPECT_EQ (spinner.getTimerInterval(), 100);

    host.overlay.hide();
    EXPECT_FALSE (host.overlay.isVisible());
    EXPECT_FALSE (spinner.isVisible());
    EXPECT_FALSE (spinner.isTimerRunning());
}

TEST_F (OverlayFixture, SpinnerRepaintsWhileItsTimerRuns)
{
    struct CountingSpinner : ActivityOverlay::Spinner
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            Spinner::paint (g);
        }

        int paints = 0;
    };

    juce::Component window;
    window.setBounds (100, 100, 100, 100);
    CountingSpinner spinner;
    window.addAndMakeVisible (spinner);
    window.addToDesktop (0);
    window.setVisible (true);

    spinner.startTimer (100);
    // Showing the window may already have caused a paint, so only paints after this point count.
    // Three more of them need repeated timer ticks, not a single repaint.
    const auto before = spinner.paints;
    EXPECT_TRUE (dispatchUntil ([&] { return spinner.paints >= before + 3; }));
    window.removeFromDesktop();
}

TEST_F (OverlayFixture, ShowFromAWorkerWaitsForTheBusyMessageThread)
{
    OverlayWindow host;
    VisibilityWitness witness;
    host.overlay.addComponentListener (&witness);

    juce::WaitableEvent started;
    std::atomic<bool> finished { false };
    std::thread worker ([&] {
        // Signalled just before show(), so the test knows the worker is running but not that it
        // has reached the lock.
        started.signal();
        host.overlay.show();
        finished = true;
    });

    // The message thread is busy: the worker cannot have the lock yet.
    ASSERT_TRUE (started.wait (10000));
    // Sleeping does not dispatch messages, so the worker has time to reach the lock while the
    // message thread keeps it from being granted.
    juce::Thread::sleep (200);
    EXPECT_FALSE (finished);
    EXPECT_FALSE (host.overlay.isVisible());

    // Once the message loop runs, the worker gets the lock and shows the overlay.
    EXPECT_TRUE (dispatchUntil ([&] { return finished.load(); }));
    // Joined only after the loop has let show() finish; joining earlier would block the very
    // thread the worker is waiting for.
    worker.join();

    EXPECT_TRUE (host.overlay.isVisible());
    EXPECT_TRUE (host.overlay.getSpinner().isVisible());
    EXPECT_TRUE (host.overlay.getSpinner().isTimerRunning());
    EXPECT_EQ (host.overlay.getSpinner().getTimerInterval(), 100);
    // Exactly one change shows that the listener did run, so the false expected for
    // onMessageThread is a recorded result and not its initial value.
    EXPECT_EQ (witness.changes, 1);
    EXPECT_TRUE (witness.visible);
    EXPECT_FALSE (witness.onMessageThread);
    EXPECT_TRUE (witness.lockHeld);

    // Hidden from a worker in the same way.
    std::thread hider ([&] { host.overlay.hide(); });
    // The witness stores visible first, so this wait can end while the callback is still running.
    // The join below ensures that its other fields, and the spinner's timer, are read in their
    // final state.
    EXPECT_TRUE (dispatchUntil ([&] { return ! witness.visible.load(); }));
    hider.join();
    EXPECT_FALSE (host.overlay.isVisible());
    EXPECT_FALSE (host.overlay.getSpinner().isTimerRunning());
    EXPECT_FALSE (witness.onMessageThread);
    EXPECT_TRUE (witness.lockHeld);

    // The witness is declared after the host and so destroyed before it; without this the overlay
    // would keep a dangling listener.
    host.overlay.removeComponentListener (&witness);
}
