/*
 * Looks up the installed version of a product in its small JSON file: the product key names both
 * the file and the member that holds the version, and each step that fails ends in an empty
 * string.
 */
#include "InstalledVersions.h"

#include <platform/FileAttributes.h>
#include <platform/KnownFolders.h>
#include <zq/utils/JsonText.h>
#include <zq/vqapi/ApiClient.h>

namespace zq::Features::Update
{
juce::File InstalledVersions::getVersionFile (ClientId product)
{
    const auto versionsFolder = platform::getCommonApplicationDataFolder().getChildFile ("Brindlex").getChildFile ("Versions");
    const auto key = keyFromClientId (product);

    // Without a key the path becomes Versions.json beside the Versions folder, so an id without
    // one never leads to a file named just ".json".
    if (key.isEmpty())
        return versionsFolder.withFileExtension ("json");

    return versionsFolder.getChildFile (key + ".json");
}

juce::String InstalledVersions::getInstalledProductVersion (ClientId product)
{
    const auto key = keyFromClientId (product);
    const auto file = getVersionFile (product);

    if (! platform::fileExists (file))
        return {};

    if (auto* client = zq::VQAPI::ApiClient::GetInstance())
        zq::VQAPI::SIMULATE_CONNECTION_DELAY ("zq::Features::UpdateManager::getInstalledProductVersion", client->simulatedDelayMs.load());

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    const auto document = zq::Utils::JsonText::parse (stream.readEntireStreamAsString());

    // An empty key (ids without one) cannot name a member.
    if (! document.isObject() || key.isEmpty())
        return {};

    // The framework counts an array as an object too, without a DynamicObject behind it.
    const auto* object = document.getDynamicObject();

    if (object == nullptr || ! object->hasProperty (key))
        return {};

    // Indexing a value that is no object gives a void var, whose text is empty, so a malformed
    // member reads like a missing version.
    return object->getProperty (key)["version"].toString();
}
} // namespace zq::Features::Update
