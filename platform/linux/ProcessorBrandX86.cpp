/*
 * Reads the processor's brand string through the CPUID instruction, or returns an empty string
 * when the processor lacks those leaves.
 */
#include <platform/SystemInfo.h>

#include <cpuid.h>

#include <array>
#include <cstring>

namespace platform
{
juce::String getProcessorBrand()
{
    constexpr unsigned int firstBrandLeaf = 0x80000002;
    constexpr unsigned int lastBrandLeaf = 0x80000004;

    if (__get_cpuid_max (0x80000000, nullptr) < lastBrandLeaf)
        return {};

    // Three leaves of four registers of four bytes, and a terminator.
    std::array<char, 49> brand {};

    for (unsigned int leaf = firstBrandLeaf; leaf <= lastBrandLeaf; ++leaf)
    {
        std::array<unsigned int, 4> registers {};
        __cpuid (leaf, registers[0], registers[1], registers[2], registers[3]);
        // Each leaf fills 16 bytes in order, so 0x80000003 lands at offset 16; byte 48 stays zero
        // and ends the string.
        std::memcpy (brand.data() + (leaf - firstBrandLeaf) * sizeof (registers), registers.data(), sizeof (registers));
    }

    return juce::String::fromUTF8 (brand.data()).trim();
}
} // namespace platform
