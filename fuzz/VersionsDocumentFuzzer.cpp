// A versions document as the update check reads it: validated, then each product's expiration
// policy, items and newest builds (the build entries) read the way the check reads them.
#include "FuzzInput.h"

#include <platform/SystemInfo.h>
#include <zq/features/update/BuildEntryParser.h>
#include <zq/features/update/BuildInfo.h>
#include <zq/features/update/VersionsDocument.h>
#include <zq/utils/JsonText.h>

#include <stdexcept>

namespace
{
namespace Update = zq::Features::Update;

void readProduct (const juce::var& document, Update::ClientId product, int nativeMachine)
{
    const auto policy = Update::VersionsDocument::readExpirationPolicy (document, product);

    std::vector<Update::DownloadableItemData> items;
    Update::VersionsDocument::getUpdateItems (document, product, items);

    juce::String latestProductionVersion;

    for (const auto& item : items)
    {
        Update::BuildInfo build;
        build.productClientId = product;
        build.channel = item.channel;
        build.channelKey = juce::String::fromUTF8 (item.channelKey.c_str());
        build.addOnKey = juce::String::fromUTF8 (item.addOnKey.c_str());
        build.installedVersion = "1.0.0.0";

        try
        {
            (void) Update::VersionsDocument::getLatestBuildInfo (document, build, policy, latestProductionVersion, nativeMachine);
        }
        catch (const std::exception&)
        {
            // The update check reports these as an alert.
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto document = zq::Utils::JsonText::parse (dorvane::fuzz::textOf (data, size));

    if (! Update::VersionsDocument::validateUpdateResponse (document, 200).valid)
        return 0;

    for (const auto product : { Update::ClientId::Orvix, Update::ClientId::Lumo, Update::ClientId::Dorvane, Update::ClientId::Instruments })
        for (const auto machine : { platform::NativeMachine::x64, platform::NativeMachine::arm64 })
            readProduct (document, product, machine);

    // Every array member is tried as a build entry on its own as well.
    if (auto* object = document.getDynamicObject())
        for (const auto& property : object->getProperties())
            if (const auto* entries = property.value.getArray())
                for (const auto& entry : *entries)
                {
                    Update::BuildInfo build;
                    (void) Update::BuildEntryParser::parseBuild (entry, build, platform::NativeMachine::x64);
                }

    return 0;
}
