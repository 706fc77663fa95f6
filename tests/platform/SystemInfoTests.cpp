#include <platform/SystemInfo.h>

#include <gtest/gtest.h>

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
   #if defined (__x86_64__)
    EXPECT_EQ (platform::getNativeMachine(), platform::NativeMachine::x64);
   #elif defined (__aarch64__)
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
    EXPECT_EQ (platform::encodeMachineIdentifier (juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e-01")), "L477438C3F");
}

TEST (SystemInfo, ProcessorBrandIsTrimmedText)
{
    const auto brand = platform::getProcessorBrand();

    EXPECT_EQ (brand, brand.trim());
    EXPECT_FALSE (brand.containsChar (0));

   #if defined (__x86_64__)
    // Every x86-64 processor made since 2003 has a brand string.
    EXPECT_TRUE (brand.isNotEmpty());
   #endif
}
} // namespace
