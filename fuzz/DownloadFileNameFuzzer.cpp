// A download address from a service: the name it gives the downloaded file must stay inside the
// download folder whatever the address.
#include "FuzzInput.h"

#include <zq/features/update/DownloadFileName.h>

namespace
{
namespace Update = zq::Features::Update;

const juce::File folder ("/nonexistent/Downloads");
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::URL address (dorvane::fuzz::validTextOf (data, size));
    const auto name = Update::DownloadFileName::fromUrl (address);
    const auto destination = Update::DownloadFileName::getDestination (folder, address);

    if (name.has_value())
    {
        if (! Update::DownloadFileName::isAcceptable (*name) || destination != folder.getChildFile (*name) || destination.getParentDirectory() != folder)
            __builtin_trap();
    }
    else if (destination != juce::File())
    {
        __builtin_trap();
    }

    return 0;
}
