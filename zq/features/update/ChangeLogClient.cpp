/*
 * Builds the release notes address for a product version. The product gives a code, the record
 * found by the update manager gives the changelog id, and the two become query parameters of the
 * configured page. If either is missing, the result is an empty URL.
 */
#include "ChangeLogClient.h"

#include "UpdateManager.h"

#include <utility>

namespace zq::Features
{
ChangeLogClient::ChangeLogClient (Configuration newConfiguration, std::shared_ptr<UpdateManager> manager) :
    configuration (std::move (newConfiguration)),
    updateManager (std::move (manager))
{
}

// A membership shares its product's code: OrvixMembership and Orvix both give "orvix".
juce::String ChangeLogClient::getReleaseNotesProductCode (ClientId product)
{
    static constexpr std::pair<ClientId, const char*> codes[] {
        { ClientId::Qlb, "qlb" },
        { ClientId::Orvix, "orvix" },
        { ClientId::Lumo, "lumo" },
        { ClientId::Dorvane, "kpx" },
        { ClientId::OrvixMembership, "orvix" },
        { ClientId::LumoMembership, "lumo" },
    };

    for (const auto& [id, code] : codes)
        if (id == product)
            return code;

    return {};
}

juce::String ChangeLogClient::getChangelogId (ClientId product, const juce::String& version) const
{
    // The manager passed to the constructor goes first; the shared instance is asked for only
    // without one, and the result is checked for null below.
    auto* manager = updateManager != nullptr ? updateManager.get() : UpdateManager::getInstance();
    Update::BuildInfo record;

    if (manager != nullptr && manager->findBuildInfo (product, version, record))
        return record.changelogId;

    return {};
}

juce::URL ChangeLogClient::getReleaseNotesUrl (ClientId product, const juce::String& version) const
{
    const auto code = getReleaseNotesProductCode (product);

    // No request for a product that could not be named in the address anyway.
    if (code.isEmpty())
        return {};

    const auto changelogId = getChangelogId (product, version);

    if (changelogId.isEmpty())
        return {};

    return juce::URL (configuration.changelogPageUrl).withParameter ("entry", changelogId).withParameter ("clientId", code);
}
} // namespace zq::Features
