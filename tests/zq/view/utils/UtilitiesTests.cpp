/*
 * Exercises the helpers beneath the views: localized texts, text replacement, file and archive
 * functions, text encryption, the countdown timer, alert boxes and hover tracking. The tests for
 * alerts and the mouse use real desktop windows and the real pointer, whose effects arrive through
 * the message loop. They therefore act, run the loop until a condition holds, and only then check.
 * The desktop is shared, so an alert has to be closed before the next one is looked for. The file
 * tests create a TemporaryEnvironment before they ask for the home directory.
 */
#include <zq/utils/TextCipher.h>
#include <zq/view/localization/AppLocalizer.h>
#include <zq/view/utils/Alerts.h>
#include <zq/view/utils/CountdownTimer.h>
#include <zq/view/utils/MouseListener.h>
#include <zq/view/utils/SystemUtilities.h>

#include <standins/TemporaryEnvironment.h>
#include <tests/support/DesktopComponents.h>
#include <tests/support/MessageLoop.h>
#include <tests/support/RealMouse.h>

#include <gtest/gtest.h>

#include <platform/SystemInfo.h>

#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
// Gives an alert window that is on the desktop, or null when there is none. The result is a plain
// Component, so callers cast it to reach the alert's own functions.
juce::Component* findAlertWindow()
{
    return dorvane::test::findDesktopComponent<juce::AlertWindow>();
}

/** Runs the message loop until the condition holds, for 4 s at most. */
bool runUntil (const std::function<bool()>& condition)
{
    return dorvane::test::runMessageLoopUntil (condition, 4000);
}

// Asks each alert window to leave its modal state, then runs the message loop until none is found,
// because the windows do not have to be gone when exitModalState returns.
void closeAlertWindows()
{
    // Counts down so that a window leaving the desktop list does not shift the ones still to be
    // visited.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            window->exitModalState (0);

    EXPECT_TRUE (runUntil ([] { return findAlertWindow() == nullptr; }));
}
} // namespace

TEST (Localizer, CommonTextsByKey)
{
    using zq::View::Localization::GetLocalizedString;

    // Keys 0 to 12 have a text. Those from 13 up to the largest unsigned value give an empty text,
    // so a caller may pass an unknown key.
    const std::vector<std::pair<unsigned, const char*>> rows {
        { 0, "OK" }, { 1, "Cancel" }, { 2, "Yes" }, { 3, "No" }, { 4, "Help" }, { 5, "Expand" }, { 6, "Collapse" }, { 7, "Expand or Collapse" }, { 8, "Track" }, { 9, "Bus" }, { 10, "Mute" }, { 11, "Solo" }, { 12, "Search" }, { 13, "" }, { 14, "" }, { 1000, "" }, { 0xffffffffu, "" }
    };

    for (const auto& [key, text] : rows)
        EXPECT_EQ (GetLocalizedString (key), juce::String (text)) << key;
}

TEST (Localizer, OtherTablesAndTheProcessWideInstance)
{
    auto& localizer = zq::View::Localization::GetLocalizer();
    EXPECT_EQ (&localizer, &zq::View::Localization::GetLocalizer());
    EXPECT_EQ (localizer.getPublishProjectText (0), "Publish to Vantrel");
    // This key lies inside the table, as 16 and 19 still have texts, so a gap reads the same as a
    // key past the end, such as 20.
    EXPECT_EQ (localizer.getPublishProjectText (7), "");
    EXPECT_EQ (localizer.getPublishProjectText (16), "Uploaded Vantrel projects cannot be empty. \nPlease select some audio/MIDI data and try again.");
    EXPECT_EQ (localizer.getPublishProjectText (19), "Publish to Vantrel cancelled.");
    EXPECT_EQ (localizer.getPublishProjectText (20), "");
    EXPECT_EQ (localizer.getBrowseProjectsText (0), "Browse Vantrel Projects");
    EXPECT_EQ (localizer.getBrowseProjectsText (18), "e.g. \"Added guitar, need vocals\"");
    EXPECT_EQ (localizer.getBrowseProjectsText (49), "Revision Settings");
    // Each table has its own extent: 49 is still filled here, while the publish table is already
    // empty at 20.
    EXPECT_EQ (localizer.getBrowseProjectsText (50), "");
    EXPECT_EQ (localizer.getCommonText (1), "Cancel");
}

TEST (SystemUtilities, ReplaceAll)
{
    struct Row
    {
        std::string text, what, with, expected;
    };

    // Inserted text is not searched again. In the first row each of the three letters becomes two,
    // giving six; searching the result again would find an "a" every time and never end. The last
    // row shows the same with a longer text: two hits of four characters each.
    const Row rows[] = {
        { "aaa", "a", "aa", "aaaaaa" },
        { "ZQButton", "ZQ", "", "Button" },
        { "abcabc", "bc", "X", "aXaX" },
        { "abc", "", "X", "abc" }, // an empty search text changes nothing (and ends)
        { "", "a", "b", "" },
        { "abab", "ab", "abab", "abababab" },
    };

    for (const auto& row : rows)
    {
        // replaceAll works in place, so it gets a copy and the row keeps its text for the failure
        // message.
        auto text = row.text;
        zq::Utils::replaceAll (text, row.what, row.with);
        EXPECT_EQ (text, row.expected) << row.text << " / " << row.what;
    }
}

TEST (SystemUtilities, NativeMachineTimeAndSleep)
{
    EXPECT_EQ (zq::Utils::getNativeMachine(), platform::getNativeMachine());

    const auto now = zq::Utils::currentTimeSeconds();
    // The clocks are read one after the other and may fall into different seconds, hence the
    // tolerance.
    EXPECT_NEAR (static_cast<double> (now), static_cast<double> (std::time (nullptr)), 2.0);

    zq::Utils::sleepMilliseconds (0);
    // A negative time has to return at once. Taken as an unsigned 32-bit count of milliseconds, it
    // would mean a wait of about 49 days.
    zq::Utils::sleepMilliseconds (-5);
    zq::Utils::sleepMilliseconds (1);
}

TEST (SystemUtilities, HideFileLeavesFoldersAndMissingFilesAlone)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("hide-me");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("queue.dat");
    ASSERT_TRUE (file.replaceWithText ("x"));

    zq::Utils::hideFile (file);
    zq::Utils::hideFile (folder);
    zq::Utils::hideFile (folder.getChildFile ("missing"));
    // A default juce::File names no file at all, which is a different case from a path that does
    // not exist.
    zq::Utils::hideFile (juce::File());

    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.loadFileAsString(), "x");
    EXPECT_TRUE (folder.isDirectory());
    // Trying to hide a missing file must not create it.
    EXPECT_FALSE (folder.getChildFile ("missing").exists());
}

TEST (SystemUtilities, WriteArchiveWithProgress)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto target = home.getChildFile ("out.zip");
    ASSERT_TRUE (target.createDirectory()); // replaced by the archive

    // Records the calls. The optional separates an archive that was never reported as finished
    // from one reported as failed.
    struct Recorder : zq::Utils::ArchiveProgressListener
    {
        std::vector<double> fractions;
        std::optional<bool> finished;
        void archiveProgress (const juce::File&, double fraction) override { fractions.push_back (fraction); }
        void archiveFinished (const juce::File&, bool success) override { finished = success; }
    };

    auto builder = std::make_shared<juce::ZipFile::Builder>();
    // The last argument makes the stream keep its own copy of the 13 bytes, since the temporary
    // block is gone after this statement. The builder takes ownership of the stream in addEntry,
    // so nothing here deletes it.
    auto* entry = new juce::MemoryInputStream (juce::MemoryBlock ("hello archive", 13), true);
    builder->addEntry (entry, 9, "notes.txt", juce::Time::getCurrentTime());

    Recorder recorder;
    zq::Utils::writeArchiveWithProgress (builder, target, recorder);

    // No message loop has run since the call, so the listener must have been told of the end
    // before writeArchiveWithProgress returned.
    ASSERT_TRUE (recorder.finished.has_value());
    EXPECT_TRUE (*recorder.finished);
    ASSERT_FALSE (recorder.fractions.empty());
    // The first report is zero, which lets a progress display start from the beginning even for a
    // tiny archive.
    EXPECT_EQ (recorder.fractions.front(), 0.0);
    ASSERT_TRUE (target.existsAsFile());

    // Reading the file back with ZipFile proves that it is a complete archive and that it took the
    // place of the folder with the same name.
    juce::ZipFile zip (target);
    ASSERT_EQ (zip.getNumEntries(), 1);
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (0));
    ASSERT_NE (in, nullptr);
    EXPECT_EQ (in->readEntireStreamAsString(), "hello archive");

    // A target that cannot be opened fails.
    Recorder failing;
    // The parent folder does not exist, so the file cannot be created. The failure comes through
    // the listener, just as success does.
    zq::Utils::writeArchiveWithProgress (builder, home.getChildFile ("missing-folder/out.zip"), failing);
    ASSERT_TRUE (failing.finished.has_value());
    EXPECT_FALSE (*failing.finished);
}

TEST (TextCipher, RoundTripsAndReportsDamage)
{
    const juce::BlowFish cipher ("queue-key", 9);
    const juce::BlowFish otherCipher ("other-key", 9);

    // The lengths 0, 1, 7 and 8 lie around the 8-byte block of Blowfish; the last text adds
    // characters that take two bytes in UTF-8.
    for (const auto* text : { "", "a", "1234567", "12345678", "{\"events\": []} \xc3\xa9t\xc3\xa9" })
    {
        auto block = zq::Utils::encryptTextToBlock (cipher, juce::String::fromUTF8 (text));
        EXPECT_EQ (block.getSize() % 8, 0u);
        // The result is longer than the text even when the text already fills whole blocks: 8
        // bytes become at least 16, and an empty text at least 8.
        EXPECT_GT (block.getSize(), std::strlen (text));
        auto copy = block;
        const auto result = zq::Utils::tryDecryptBlockToText (cipher, copy);
        ASSERT_TRUE (result.has_value()) << text;
        EXPECT_EQ (*result, juce::String::fromUTF8 (text));
    }

    juce::MemoryBlock empty;
    // An empty block is a success with an empty text. The optional has a value here, unlike after
    // a failure.
    EXPECT_EQ (zq::Utils::tryDecryptBlockToText (cipher, empty), std::optional<juce::String> (juce::String()));

    // A block cut short, and one read with the wrong key, are failures, never text.
    auto block = zq::Utils::encryptTextToBlock (cipher, "a queue of events that is long enough");
    // With three bytes missing, the size is no longer a multiple of 8, so the last cipher block is
    // incomplete.
    auto cut = juce::MemoryBlock (block.getData(), block.getSize() - 3);
    EXPECT_FALSE (zq::Utils::tryDecryptBlockToText (cipher, cut).has_value());

    // Bytes deciphered with the wrong key can by chance still pass as text. The test therefore
    // asks for at least 15 failures in 20 tries, but in no try may the original text come out.
    int wrongKeyFailures = 0;

    for (int i = 0; i < 20; ++i)
    {
        auto enciphered = zq::Utils::encryptTextToBlock (cipher, "event " + juce::String (i));
        auto wrong = zq::Utils::tryDecryptBlockToText (otherCipher, enciphered);
        wrongKeyFailures += wrong.has_value() ? 0 : 1;
        EXPECT_NE (wrong.value_or (juce::String()), "event " + juce::String (i));
    }

    EXPECT_GE (wrongKeyFailures, 15);

    auto damaged = cut;
    // This variant turns a failure into an empty text, so its result cannot be told from a real
    // empty one; tryDecryptBlockToText keeps the two apart.
    EXPECT_EQ (zq::Utils::decryptBlockToText (cipher, damaged), "");
}

TEST (CountdownTimer, ReportsTheFractionLeftUntilZero)
{
    std::vector<float> reports;
    // Counting starts in the constructor. A tick takes off 0.05 s, so 0.1 s gives two reports:
    // 0.05 / 0.1 = 0.5, then 0.
    zq::View::Utils::CountdownTimer countdown (0.1f, [&reports] (float fraction) { reports.push_back (fraction); });
    EXPECT_TRUE (countdown.isCounting());

    ASSERT_TRUE (runUntil ([&] { return ! countdown.isCounting(); }));
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_FLOAT_EQ (reports[0], 0.5f);
    // Compared exactly: the end must be a true zero and not a remainder of float rounding.
    EXPECT_EQ (reports[1], 0.0f);
    EXPECT_EQ (countdown.getRemainingSeconds(), 0.0f);
}

TEST (CountdownTimer, TicksInSteps)
{
    std::vector<float> reports;
    zq::View::Utils::CountdownTimer countdown (1.0f, [&reports] (float fraction) { reports.push_back (fraction); });

    // Ticks are called by hand, so no message loop or waiting is involved. Twenty steps of 0.05 s
    // use up the second; the other five still report, and the fraction stays at zero instead of
    // turning negative.
    for (int i = 0; i < 25; ++i)
        countdown.tick();

    ASSERT_EQ (reports.size(), 25u);
    EXPECT_NEAR (reports.front(), 0.95f, 1.0e-5f);
    // After the tenth tick, 1 - 10 * 0.05 = 0.5 is left. Repeated float subtraction is not exact,
    // hence the tolerance.
    EXPECT_NEAR (reports[9], 0.5f, 1.0e-5f);
    EXPECT_EQ (reports.back(), 0.0f);
    EXPECT_FALSE (countdown.isCounting());
}

TEST (Alerts, WarningBoxesAndNullMessages)
{
    // An alert left over from an earlier test would be taken for one opened here.
    closeAlertWindows();

    // Without a message there is nothing to show, so no box may open. The loop runs for a moment
    // before the check, because a box could also be opened by a posted message.
    EXPECT_EQ (zq::View::Utils::showAssertionAlert (nullptr), 0);
    EXPECT_EQ (zq::View::Utils::showErrorAlert (nullptr, nullptr), 0);
    dorvane::test::dispatchFor (50);
    EXPECT_EQ (findAlertWindow(), nullptr);

    struct Row
    {
        std::function<void()> show;
        const char* title;
    };

    const juce::String text ("Something broke");
    // The last row calls from another thread and joins it here, on the message thread. That works
    // only if the call does not wait for the message thread, which is blocked in join; the box
    // opens once the loop runs again.
    const Row rows[] = {
        { [&] { EXPECT_EQ (zq::View::Utils::showAssertionAlert (&text), 0); }, "Assertion failed" },
        { [&] { EXPECT_EQ (zq::View::Utils::showErrorAlert (nullptr, &text), 0); }, "ERROR" },
        { [] { zq::View::Utils::showOkAlert ("Title", "Body"); }, "Title" },
        { [] { zq::View::Utils::showInternetUnreachableAlert(); }, "Cannot Reach Internet" },
        { [] { std::thread ([] { zq::View::Utils::showInternetUnreachableAlert(); }).join(); }, "Cannot Reach Internet" },
    };

    for (const auto& row : rows)
    {
        row.show();
        ASSERT_TRUE (runUntil ([] { return findAlertWindow() != nullptr; })) << row.title;
        auto* window = dynamic_cast<juce::AlertWindow*> (findAlertWindow());
        EXPECT_EQ (window->getName(), row.title);
        EXPECT_EQ (window->getNumButtons(), 1);
        juce::StringArray buttons;

        // The window tells only how many buttons it has, so their texts are gathered from its
        // child components.
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                buttons.add (button->getButtonText());

        EXPECT_EQ (buttons, juce::StringArray ("OK"));
        // Without this the next row would find the old window and compare its title.
        closeAlertWindows();
    }

    // With a modal component up, the internet box stays away.
    juce::Component modal;
    modal.setBounds (0, 0, 50, 50);
    modal.addToDesktop (0);
    modal.enterModalState (false);
    zq::View::Utils::showInternetUnreachableAlert();
    dorvane::test::dispatchFor (50);
    EXPECT_EQ (findAlertWindow(), nullptr);
    modal.exitModalState (0);
}

TEST (MouseListener, HoverFollowsTheMouseIntoChildrenAndOut)
{
    // Counts the callbacks, so the test can tell a hover that lasted from one that ended and
    // started again.
    struct Tracker : zq::View::Utils::MouseListener
    {
        using MouseListener::MouseListener;
        int started = 0, ended = 0, moves = 0;
        void hoverStarted() override { ++started; }
        void hoverEnded() override { ++ended; }
        void mouseMoved (const juce::MouseEvent&) override { ++moves; }
    };

    // Parks the pointer outside the area where the window will open, so that no hover starts
    // before the test moves the mouse.
    ASSERT_TRUE (dorvane::test::movePointerTo ({ 5, 5 }));

    juce::Component window, child;
    window.setBounds (100, 100, 200, 200);
    child.setBounds (50, 50, 50, 50);
    window.addAndMakeVisible (child);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    dorvane::test::dispatchFor (200);

    Tracker tracker (window);
    // Takes positions relative to the window: with the window at (100, 100), the local point (10,
    // 10) is (110, 110) on the screen.
    const auto moveTo = [&] (juce::Point<int> local) { dorvane::test::movePointerTo (window.localPointToGlobal (local)); };

    moveTo ({ 10, 10 });
    ASSERT_TRUE (runUntil ([&] { return tracker.isHovered(); }));
    EXPECT_EQ (tracker.started, 1);

    // The child covers 50 to 100 in both directions. JUCE reports an exit from the parent when the
    // pointer enters a child, and the tracker must not take that for the end of the hover.
    moveTo ({ 60, 60 }); // into the child: still hovered
    moveTo ({ 70, 65 });
    EXPECT_TRUE (tracker.isHovered());
    EXPECT_EQ (tracker.ended, 0);
    EXPECT_GT (tracker.moves, 0);

    moveTo ({ -50, -50 }); // out of the window
    ASSERT_TRUE (runUntil ([&] { return ! tracker.isHovered(); }));
    EXPECT_EQ (tracker.ended, 1);
    // Still one start, so the way through the child did not begin a second hover.
    EXPECT_EQ (tracker.started, 1);
}

TEST (MouseListener, AModalPopupInsideKeepsItHovered)
{
    ASSERT_TRUE (dorvane::test::movePointerTo ({ 5, 5 }));

    juce::Component window, popup;
    window.setBounds (100, 100, 200, 200);
    popup.setBounds (20, 20, 40, 40);
    window.addAndMakeVisible (popup);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    dorvane::test::dispatchFor (200);

    zq::View::Utils::MouseListener tracker (window);
    // This point is inside the window but outside the popup, which covers 20 to 60.
    dorvane::test::movePointerTo (window.localPointToGlobal (juce::Point<int> (150, 150)));
    ASSERT_TRUE (runUntil ([&] { return tracker.isHovered(); }));

    // While a component inside the window is modal, the window counts as hovered even with the
    // pointer elsewhere, so content shown on hover does not vanish under an open popup.
    popup.enterModalState (false);
    dorvane::test::movePointerTo ({ 5, 5 });
    dorvane::test::dispatchFor (300); // the 100 ms re-check runs meanwhile
    EXPECT_TRUE (tracker.isHovered());

    popup.exitModalState (0);
    // The pointer does not move again after the popup ends, so no mouse event can finish the
    // hover; the repeated check has to notice that the pointer is gone.
    ASSERT_TRUE (runUntil ([&] { return ! tracker.isHovered(); }));
}
