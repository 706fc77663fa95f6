#include <platform/SystemInfo.h>

namespace platform
{
juce::String getProcessorBrand()
{
    // Only x86 processors describe themselves with a brand string.
    return {};
}
} // namespace platform
