#pragma once

#include <juce_core/juce_core.h>

/*
    The identifiers of the catalog that the whole program shares: its products, the release
    channels of the versions document and the state of a build record. UpdateManager names them
    as its own member types (UpdateManager::ClientId, ...).
*/
namespace zq::Features::Update
{
/** A product of the catalog; each has a product key (keyFromClientId). */
enum class ClientId
{
    Qlb = 0,
    Orvix = 1,
    Lumo = 2,
    Dorvane = 3,
    OrvixMembership = 4,
    LumoMembership = 5,
    Instruments = 6,
    Thwackel = 7,
    Kettrune = 8,
    Palettor = 9,
    HelpDocs = 10,
    HelpDocsLumo = 11,
    HelpDocsOrvix = 12,
    HelpDocsQlb = 13,
    Rzk = 14,
    Tonavik = 15,
    Basalplug = 16,
    Quorvex = 17,
    Stripvane = 18,
    ZelToScriptolo = 19,
    None = 100
};

/** A release channel of the versions document. */
enum class Channel
{
    Beta = 0,
    EarlyAccess = 1,
    Production = 2,
    AddOns = 3,
    Rollback = 4,
    Unknown = 100
};

/** A build record's state after parsing. */
enum class UpdateStatus
{
    Invalid = 0, ///< not filled from an entry
    UpdateAvailable = 1, ///< newer than the installed version (or an early-access build not installed)
    UpToDate = 2 ///< the installed version is not lower (or is this early-access build)
};

/** The product key of an id: the name of its object in the versions document and of its installed-version file; empty for ids without one. */
[[nodiscard]] juce::String keyFromClientId (ClientId id);

/** The id of a product key (case-sensitive); None for an unknown key. */
[[nodiscard]] ClientId clientIdFromKey (const juce::String& key);

/** The product that a membership id stands for (Orvix for OrvixMembership, Lumo for LumoMembership); any other id unchanged. */
[[nodiscard]] ClientId productOfMembership (ClientId id);

/** The member name of a channel in a product object; empty for Rollback, Unknown and any other value. */
[[nodiscard]] juce::String channelToKey (Channel channel);

/** The channel of a member name (case-sensitive); Unknown for any other text. */
[[nodiscard]] Channel keyToChannel (const juce::String& key);
} // namespace zq::Features::Update
