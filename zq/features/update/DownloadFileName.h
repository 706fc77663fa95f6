#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zq::Features::Update
{
/**
    The local file name of a downloaded address, shared by every download path of the program.

    The name is the last segment of the address's path, percent-decoded. Addresses come from a
    web service, so the name is refused when it could leave or misname the download folder:
    empty, ".", "..", starting with "~" or ".", holding "/", "\\" or control characters (a
    decoded NUL among them), not valid UTF-8 once decoded, or longer than 255 bytes in UTF-8.
*/
class DownloadFileName
{
public:
    /** The file name of an address, or nothing when it is refused. */
    [[nodiscard]] static std::optional<juce::String> fromUrl (const juce::URL& address);

    /** Whether a decoded name may name a file directly inside the download folder. */
    [[nodiscard]] static bool isAcceptable (const juce::String& name);

    /** The direct child of the folder named after the address; an empty file when the name is refused. */
    [[nodiscard]] static juce::File getDestination (const juce::File& folder, const juce::URL& address);

private:
    DownloadFileName() = delete;
};
} // namespace zq::Features::Update
