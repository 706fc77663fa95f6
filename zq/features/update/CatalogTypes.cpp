/*
 * Translates catalog ids and channels to the member names of the versions document and back.
 * Products are written by a switch and read through a table, so a new or changed key must be
 * entered in both. Several help ids share one key, so that direction loses detail. Names that
 * match nothing give None or Unknown, and ids without a name give an empty string.
 */
#include "CatalogTypes.h"

#include <array>
#include <utility>

namespace zq::Features::Update
{
namespace
{
// Looked up in this order: the first matching key wins.
const std::array<std::pair<const char*, ClientId>, 17> keyTable { {
    { "brindlex", ClientId::Qlb },
    { "Orvix", ClientId::Orvix },
    { "zdn", ClientId::Lumo },
    { "orvixMembership", ClientId::OrvixMembership },
    { "lumoMembership", ClientId::LumoMembership },
    { "dorvane", ClientId::Dorvane },
    { "instruments", ClientId::Instruments },
    { "thwackel", ClientId::Thwackel },
    { "tonavik", ClientId::Tonavik },
    { "palettor", ClientId::Palettor },
    { "kettrune", ClientId::Kettrune },
    { "rzk", ClientId::Rzk },
    { "helpDocs", ClientId::HelpDocs },
    { "basalplug", ClientId::Basalplug },
    { "quorvex", ClientId::Quorvex },
    { "stripvane", ClientId::Stripvane },
    { "ZEL2Scriptolo", ClientId::ZelToScriptolo },
} };
} // namespace

juce::String keyFromClientId (ClientId id)
{
    switch (id)
    {
        case ClientId::Qlb: return "brindlex";
        case ClientId::Orvix: return "Orvix";
        case ClientId::Lumo: return "zdn";
        case ClientId::Dorvane: return "dorvane";
        case ClientId::OrvixMembership: return "orvixMembership";
        case ClientId::LumoMembership: return "lumoMembership";
        case ClientId::Instruments: return "instruments";
        case ClientId::Thwackel: return "thwackel";
        case ClientId::Kettrune: return "kettrune";
        case ClientId::Palettor: return "palettor";
        // Four ids share this key, and the table knows it only as HelpDocs: HelpDocsLumo written
        // and read back becomes HelpDocs.
        case ClientId::HelpDocs:
        case ClientId::HelpDocsLumo:
        case ClientId::HelpDocsOrvix:
        case ClientId::HelpDocsQlb: return "helpDocs";
        case ClientId::Rzk: return "rzk";
        case ClientId::Tonavik: return "tonavik";
        case ClientId::Basalplug: return "basalplug";
        case ClientId::Quorvex: return "quorvex";
        case ClientId::Stripvane: return "stripvane";
        case ClientId::ZelToScriptolo: return "ZEL2Scriptolo";
        case ClientId::None:
        default: return {};
    }
}

ClientId clientIdFromKey (const juce::String& key)
{
    // Letter case counts: "Orvix" finds its id, while "orvix" runs through the table and ends in
    // None.
    for (const auto& [name, id] : keyTable)
        if (key == juce::String (name))
            return id;

    return ClientId::None;
}

ClientId productOfMembership (ClientId id)
{
    if (id == ClientId::OrvixMembership)
        return ClientId::Orvix;

    if (id == ClientId::LumoMembership)
        return ClientId::Lumo;

    // Other ids pass through, so a caller need not test for a membership first.
    return id;
}

juce::String channelToKey (Channel channel)
{
    switch (channel)
    {
        case Channel::Beta: return "beta";
        case Channel::EarlyAccess: return "earlyAccess";
        case Channel::Production: return "production";
        case Channel::AddOns: return "addOns";
        // Rollback has no member name, so it does not survive a round trip: the empty key reads
        // back as Unknown.
        case Channel::Rollback:
        case Channel::Unknown:
        default: return {};
    }
}

Channel keyToChannel (const juce::String& key)
{
    if (key == "production")
        return Channel::Production;
    if (key == "beta")
        return Channel::Beta;
    if (key == "earlyAccess")
        return Channel::EarlyAccess;
    if (key == "addOns")
        return Channel::AddOns;
    return Channel::Unknown;
}
} // namespace zq::Features::Update
