// The analytics queue file read at the start of a session: the framework's base64 text of the
// enciphered JSON. The first byte chooses what the rest is: the file as it lies on disk, or
// the JSON inside it, enciphered and encoded here so that the reading gets past the cipher.
#include "FuzzInput.h"

#include <analytics/AnalyticsController.h>
#include <zq/utils/TextCipher.h>

namespace
{
const juce::String queueKey ("fuzz-queue-key-0123456789");

/** A controller whose queue file can be read on demand. */
class QueueReader : public AnalyticsController
{
public:
    using AnalyticsController::AnalyticsController;
    using AnalyticsController::loadEventQueue;
};

juce::File dataFolder;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    dataFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("dorvane-fuzz-queue", "", false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    AnalyticsConfig config;
    config.trackerKind = AmplitudeAndGa4;

    AnalyticsEnvironment environment;
    environment.queueCipherKey = queueKey;
    environment.applicationDataFolder = dataFolder;
    environment.isInternetAvailable = [] { return false; };

    QueueReader reader (config, "Dorvane", "Brindlex", environment);
    const auto& file = reader.getQueueFile();
    (void) file.getParentDirectory().createDirectory();

    if (data[0] % 2 == 0)
    {
        if (! file.replaceWithData (data + 1, size - 1))
            __builtin_trap();
    }
    else
    {
        const juce::BlowFish cipher (queueKey.toRawUTF8(), static_cast<int> (queueKey.getNumBytesAsUTF8()));
        const auto block = zq::Utils::encryptTextToBlock (cipher, dorvane::fuzz::textOf (data + 1, size - 1));

        if (! file.replaceWithText (block.toBase64Encoding(), false, false, "\n"))
            __builtin_trap();
    }

    reader.loadEventQueue();
    return 0;
}
