#include <platform/SystemInfo.h>

#include <juce_cryptography/juce_cryptography.h>

#include <sys/utsname.h>

namespace platform
{
int getNativeMachine()
{
    struct utsname names {};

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

    return platformLetter + juce::MD5 ((identifier + "salt_1" + platformLetter).toUTF8())
                                .toHexString()
                                .substring (0, 9)
                                .toUpperCase();
}
} // namespace platform
