#include <platform/SystemInfo.h>

#include <juce_cryptography/juce_cryptography.h>

#include <sys/utsname.h>

namespace platform
{
namespace
{
juce::String readDmiField (const char* name)
{
    // What "cat" would print: the whole file, or nothing when it cannot be read.
    return juce::File ("/sys/class/dmi/id").getChildFile (name).loadFileAsString();
}

#if ! (defined(__x86_64__) || defined(__i386__))
/** The value after "key:" on the first line of lscpu's output that holds the key, trimmed. */
juce::String lscpuField (const juce::String& output, const char* key)
{
    const auto index = output.indexOf (key);

    if (index < 0)
        return {};

    const auto start = output.indexOf (index, ":");
    const auto end = output.indexOf (start, "\n");
    return output.substring (start + 1, end).trim();
}
#endif

juce::String processorFields()
{
#if defined(__x86_64__) || defined(__i386__)
    return processorFieldsFromCpuInfo (juce::File ("/proc/cpuinfo").loadFileAsString());
#else
    juce::ChildProcess lscpu;

    if (! lscpu.start ("lscpu", juce::ChildProcess::wantStdOut))
        return {};

    const auto output = lscpu.readAllProcessOutput();
    lscpu.waitForProcessToFinish (-1);

    if (output.isEmpty())
        return {};

    return lscpuField (output, "CPU family:") + lscpuField (output, "Model:")
           + lscpuField (output, "Model name:") + lscpuField (output, "Vendor ID:");
#endif
}
} // namespace

juce::String processorFieldsFromCpuInfo (const juce::String& cpuInfo)
{
    juce::StringPairArray fields;

    for (const auto& line : juce::StringArray::fromLines (cpuInfo))
    {
        // The first processor's block ends at the first empty line.
        if (line.trim().isEmpty())
        {
            if (fields.size() > 0)
                break;

            continue;
        }

        const auto colon = line.indexOfChar (':');

        if (colon < 0)
            continue;

        const auto key = line.substring (0, colon).trim();

        if (! fields.containsKey (key))
            fields.set (key, line.substring (colon + 1).trim());
    }

    return fields["cpu family"] + fields["model"] + fields["model name"] + fields["vendor_id"];
}

juce::String getUniqueDeviceId()
{
    static const auto deviceId = [] {
        // The board serial is enough on its own; without it the BIOS fields stand in.
        auto data = readDmiField ("board_serial");

        if (data.isEmpty())
            data = readDmiField ("bios_date") + readDmiField ("bios_release") + readDmiField ("bios_vendor") + readDmiField ("bios_version");

        return juce::String (static_cast<juce::uint64> ((data + processorFields()).hashCode64()));
    }();

    return deviceId;
}

int getNativeMachine()
{
    struct utsname names
    {};

    if (::uname (&names) != 0)
        return NativeMachine::unknown;

    return nativeMachineFromUname (juce::String::fromUTF8 (names.machine));
}

int nativeMachineFromUname (const juce::String& machine)
{
    const auto name = machine.trim().toLowerCase();

    if (name == "x86_64" || name == "amd64" || name == "ia64")
        return NativeMachine::x64;

    if (name == "i386" || name == "i486" || name == "i586" || name == "i686")
        return NativeMachine::x86;

    if (name == "aarch64" || name == "arm64")
        return NativeMachine::arm64;

    if (name.startsWith ("arm"))
        return NativeMachine::arm;

    return NativeMachine::unknown;
}

juce::String encodeMachineIdentifier (const juce::String& identifier)
{
    // The framework's machine-ID encoding, with its platform letter for Linux.
    const juce::String platformLetter ("L");

    return platformLetter + juce::MD5 ((identifier + "salt_1" + platformLetter).toUTF8()).toHexString().substring (0, 9).toUpperCase();
}
} // namespace platform
