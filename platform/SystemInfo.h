#pragma once

/*
    System information reported with the program's usage data: the processor's brand, the
    machine's native architecture, and the encoding of machine identifiers.

    On Linux the brand is read with CPUID on x86-64 (empty elsewhere or when the processor has no
    brand string), and the architecture comes from uname's machine field.

    The device identifier is the framework's (SystemStats::getUniqueDeviceID), built from the
    same data without its child processes: the board serial (or the BIOS date, release, vendor
    and version) read from /sys/class/dmi/id, and the processor's family, model, model name and
    vendor. On x86 those come from /proc/cpuinfo, where lscpu takes them; elsewhere lscpu decodes
    them, so it runs once and is waited for (no zombie is left).
*/

#include <juce_core/juce_core.h>

namespace platform
{
/** The codes getNativeMachine returns. */
namespace NativeMachine
{
constexpr int unknown = -1;
constexpr int x64 = 0; // x86-64, and Itanium
constexpr int x86 = 1;
constexpr int arm = 2;
constexpr int arm64 = 3;
} // namespace NativeMachine

/** The processor's brand string, trimmed; empty when the processor does not tell. */
juce::String getProcessorBrand();

/** The machine's native architecture as one of the NativeMachine codes. */
int getNativeMachine();

/** Maps a uname machine name (e.g. "x86_64", "armv7l") to a NativeMachine code. */
int nativeMachineFromUname (const juce::String& machine);

/** This machine's identifier, as the framework's getUniqueDeviceID makes it; computed once. */
juce::String getUniqueDeviceId();

/**
    The processor fields that the identifier appends, from the text of /proc/cpuinfo: the first
    processor's "cpu family", "model", "model name" and "vendor_id" values, trimmed, in that order.
*/
juce::String processorFieldsFromCpuInfo (const juce::String& cpuInfo);

/** The framework's encoding of a machine identifier: platform letter and 9 hex digits of MD5. */
juce::String encodeMachineIdentifier (const juce::String& identifier);
} // namespace platform
