/*
 * Pins the text keys that stand for products and channels, and the mapping from a membership to
 * its product. Keys are compared with case, and unknown text or ids give None, Unknown or an empty
 * key instead of failing. Changing a key breaks the lookup in both directions, so each table is
 * checked forwards and back.
 */
#include <zq/features/update/CatalogTypes.h>

#include <gtest/gtest.h>

namespace
{
using namespace zq::Features::Update;

TEST (CatalogTypes, ProductKeysMapBothWays)
{
    // Ids 10 to 13 share the key helpDocs, so the way back cannot tell them apart and gives 10.
    // Ids outside the known range, such as -1 and 100, have an empty key.
    const std::vector<std::pair<int, const char*>> table {
        { 0, "brindlex" }, { 1, "Orvix" }, { 2, "zdn" }, { 3, "dorvane" }, { 4, "orvixMembership" }, { 5, "lumoMembership" }, { 6, "instruments" }, { 7, "thwackel" }, { 8, "kettrune" }, { 9, "palettor" }, { 10, "helpDocs" }, { 11, "helpDocs" }, { 12, "helpDocs" }, { 13, "helpDocs" }, { 14, "rzk" }, { 15, "tonavik" }, { 16, "basalplug" }, { 17, "quorvex" }, { 18, "stripvane" }, { 19, "ZEL2Scriptolo" }, { 20, "" }, { -1, "" }, { 100, "" }
    };

    for (const auto& [id, key] : table)
    {
        EXPECT_EQ (keyFromClientId (static_cast<ClientId> (id)), juce::String (key)) << id;

        // Empty keys are left out of the way back, since they lead to None and not to the id they
        // came from.
        if (juce::String (key).isNotEmpty())
        {
            EXPECT_EQ (static_cast<int> (clientIdFromKey (key)), id >= 10 && id <= 13 ? 10 : id) << key;
        }
    }

    EXPECT_EQ (clientIdFromKey ("orvix"), ClientId::None);
    EXPECT_EQ (clientIdFromKey (""), ClientId::None);
}

// Ids that are no membership come back unchanged, even a value like 42 from outside the table.
TEST (CatalogTypes, AMembershipStandsForItsProduct)
{
    const std::pair<ClientId, ClientId> cases[] {
        { ClientId::OrvixMembership, ClientId::Orvix },
        { ClientId::LumoMembership, ClientId::Lumo },
        { ClientId::Orvix, ClientId::Orvix },
        { ClientId::Lumo, ClientId::Lumo },
        { ClientId::Dorvane, ClientId::Dorvane },
        { ClientId::Instruments, ClientId::Instruments },
        { ClientId::None, ClientId::None },
        { static_cast<ClientId> (42), static_cast<ClientId> (42) },
    };

    for (const auto& [id, product] : cases)
        EXPECT_EQ (productOfMembership (id), product) << static_cast<int> (id);
}

TEST (CatalogTypes, ChannelKeysMapBothWays)
{
    EXPECT_EQ (channelToKey (Channel::Beta), "beta");
    EXPECT_EQ (channelToKey (Channel::EarlyAccess), "earlyAccess");
    EXPECT_EQ (channelToKey (Channel::Production), "production");
    EXPECT_EQ (channelToKey (Channel::AddOns), "addOns");
    // Rollback and Unknown have no key, which is why the round trip below leaves them out.
    EXPECT_EQ (channelToKey (Channel::Rollback), "");
    EXPECT_EQ (channelToKey (Channel::Unknown), "");

    for (const auto channel : { Channel::Beta, Channel::EarlyAccess, Channel::Production, Channel::AddOns })
        EXPECT_EQ (keyToChannel (channelToKey (channel)), channel);

    EXPECT_EQ (keyToChannel ("Production"), Channel::Unknown);
    EXPECT_EQ (keyToChannel ("expiration"), Channel::Unknown);
}
} // namespace
