#include <platform/SpawnedProcess.h>
#include <standins/TemporaryEnvironment.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
constexpr int exitTimeoutMs = 60000;
} // namespace

// The gallery builds one of each widget in the program's look-and-feel, shows them in a real
// window and writes what it shows: a widget that cannot be built or drawn ends it early.
TEST (Gallery, ShowsEveryWidgetAndWritesItsSnapshot)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto snapshot = environment.getHome().getChildFile ("gallery.png");

    auto process = platform::SpawnedProcess::start ({ DORVANE_GALLERY_PATH, "--snapshot=" + snapshot.getFullPathName() });
    ASSERT_NE (process, nullptr);
    ASSERT_TRUE (process->waitForExit (exitTimeoutMs)) << "the gallery did not quit";
    EXPECT_EQ (process->getExitCode(), 0);

    const auto image = juce::ImageFileFormat::loadFrom (snapshot);
    ASSERT_TRUE (image.isValid());
    EXPECT_GE (image.getWidth(), 900);
    EXPECT_GE (image.getHeight(), 300);

    // Not one flat colour: sample a grid and expect many distinct colours.
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            colours.insert (image.getPixelAt (x, y).getARGB());

    EXPECT_GT (colours.size(), 20u);
}
