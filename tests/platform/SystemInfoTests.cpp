#include <platform/SystemInfo.h>

#include <gtest/gtest.h>

#include <set>

#include <sys/wait.h>

namespace
{
TEST (SystemInfo, MapsUnameMachineNames)
{
    const struct
    {
        const char* machine;
        int expected;
    } cases[] = {
        { "x86_64", platform::NativeMachine::x64 },
        { "amd64", platform::NativeMachine::x64 },
        { "ia64", platform::NativeMachine::x64 },
        { "i386", platform::NativeMachine::x86 },
        { "i486", platform::NativeMachine::x86 },
        { "i586", platform::NativeMachine::x86 },
        { "i686", platform::NativeMachine::x86 },
        { "armv7l", platform::NativeMachine::arm },
        { "armv6l", platform::NativeMachine::arm },
        { "arm", platform::NativeMachine::arm },
        { "aarch64", platform::NativeMachine::arm64 },
        { "arm64", platform::NativeMachine::arm64 },
        { "riscv64", platform::NativeMachine::unknown },
        { "ppc64le", platform::NativeMachine::unknown },
        { "", platform::NativeMachine::unknown },
    };

    for (const auto& c : cases)
        EXPECT_EQ (platform::nativeMachineFromUname (c.machine), c.expected) << c.machine;
}

TEST (SystemInfo, NativeMachineOfThisBuildIsKnown)
{
#if defined(__x86_64__)
    EXPECT_EQ (platform::getNativeMachine(), platform::NativeMachine::x64);
#elif defined(__aarch64__)
    EXPECT_EQ (platform::getNativeMachine(), platform::NativeMachine::arm64);
#else
    EXPECT_NE (platform::getNativeMachine(), platform::NativeMachine::unknown);
#endif
}

TEST (SystemInfo, EncodesMachineIdentifiersLikeTheFramework)
{
    // Expected values from: printf '%s' '<identifier>salt_1L' | md5sum
    EXPECT_EQ (platform::encodeMachineIdentifier ("ABC123"), "LCF5FBEADB");
    EXPECT_EQ (platform::encodeMachineIdentifier (""), "LD9EF0742E");
    EXPECT_EQ (platform::encodeMachineIdentifier (juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f"
                                                                          "e-01")),
               "L477438C3F");
}

TEST (SystemInfo, ProcessorBrandIsTrimmedText)
{
    const auto brand = platform::getProcessorBrand();

    EXPECT_EQ (brand, brand.trim());
    EXPECT_FALSE (brand.containsChar (0));

#if defined(__x86_64__)
    // Every x86-64 processor made since 2003 has a brand string.
    EXPECT_TRUE (brand.isNotEmpty());
#endif
}
/** The children this process has now, zombies included, from every one of its threads. */
std::set<int> childrenOfThisProcess()
{
    std::set<int> children;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        for (const auto& child : juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), " \n", {}))
            if (child.isNotEmpty())
                children.insert (child.getIntValue());

    return children;
}

TEST (SystemInfo, DeviceIdIsTheFrameworksWithoutStartingAnyProcess)
{
    const auto before = childrenOfThisProcess();
    const auto deviceId = platform::getUniqueDeviceId();
    EXPECT_EQ (childrenOfThisProcess(), before);

    EXPECT_TRUE (deviceId.isNotEmpty());
    EXPECT_EQ (platform::getUniqueDeviceId(), deviceId);

    // The framework's own answer starts helper processes and leaves them unreaped: collect them.
    const auto frameworks = juce::SystemStats::getUniqueDeviceID();

    for (const auto child : childrenOfThisProcess())
        if (before.count (child) == 0)
            ::waitpid (child, nullptr, 0);

    EXPECT_EQ (deviceId, frameworks);
}

TEST (SystemInfo, ProcessorFieldsComeFromTheFirstProcessorOfCpuInfo)
{
    const struct
    {
        const char* cpuInfo;
        const char* expected;
    } cases[] = {
        { "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 26\nmodel\t\t: 2\nmodel name\t: AMD EPYC\nstepping\t: 1\n\n"
          "processor\t: 1\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 142\nmodel name\t: Other\n",
          "262AMD EPYCAuthenticAMD" },
        { "\nprocessor\t: 0\nmodel name\t:   Intel(R) Core(TM) i7  CPU @ 2.60GHz  \nmodel\t\t: 158\ncpu family\t: 6\nvendor_id\t: GenuineIntel\n",
          "6158Intel(R) Core(TM) i7  CPU @ 2.60GHz"
          "GenuineIntel" },
        { "processor\t: 0\nmodel name\t: Only a name\n", "Only a name" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (platform::processorFieldsFromCpuInfo (c.cpuInfo), c.expected) << c.cpuInfo;
}
} // namespace
