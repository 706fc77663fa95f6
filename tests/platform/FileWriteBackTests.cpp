#include <platform/FileWriteBack.h>

#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>

namespace
{
using platform::FileWriteBack;

TEST (FileWriteBack, HandsOverWholeWindowsAsTheyFill)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto file = environment.getRoot().getChildFile ("Setup.exe.1.tmp");

    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());

    FileWriteBack writeBack (file);

    struct Step
    {
        long long written;
        long long handedOver;
    };

    // The file grows as it does while a download is written; only full windows go.
    const Step steps[] {
        { 0, 0 },
        { 1, 0 },
        { FileWriteBack::window - 1, 0 },
        { FileWriteBack::window, FileWriteBack::window },
        { FileWriteBack::window + 1, FileWriteBack::window },
        { 2 * FileWriteBack::window + 100, 2 * FileWriteBack::window },
    };

    long long size = 0;

    for (const auto& step : steps)
    {
        ASSERT_TRUE (out.writeRepeatedByte ('d', static_cast<size_t> (step.written - size)));
        out.flush();
        ASSERT_TRUE (out.getStatus().wasOk());
        size = step.written;

        writeBack.written (step.written);
        EXPECT_EQ (writeBack.getHandedOver(), step.handedOver) << "after " << step.written << " bytes";
    }

    EXPECT_EQ (file.getSize(), size);
}

TEST (FileWriteBack, AFileThatCannotBeOpenedGetsNone)
{
    dorvane::test::TemporaryEnvironment environment;

    FileWriteBack writeBack (environment.getRoot().getChildFile ("missing.tmp"));
    writeBack.written (3 * FileWriteBack::window);

    EXPECT_EQ (writeBack.getHandedOver(), 0);
}
} // namespace
