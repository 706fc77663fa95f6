#pragma once

#include "CatalogTypes.h"

#include <vector>

namespace zq::Features::Update
{
/**
    One downloadable build of the catalog, a plain value: product and channel, version texts,
    release date, size, the one address a download fetches (installer or updater), links, status
    and, for the two workstations, the older builds of the same channel. Copies are deep.
*/
struct BuildInfo
{
    /** A record with the defaults below and a fresh random uuid. */
    BuildInfo() = default;

    /** An older build of a product: channel Rollback, everything else as the defaults. */
    explicit BuildInfo (ClientId product);

    ClientId productClientId = ClientId::None; ///< the product whose check made the record
    Channel channel = Channel::Unknown; ///< the build's channel
    juce::String channelKey; ///< the item's member name in the document ("addOns" for an add-on)
    juce::String addOnKey; ///< an add-on's key in the product's "addOns" object
    juce::int64 releaseDate = 0; ///< milliseconds since 1970
    juce::Uuid uuid; ///< identifies the record
    juce::int64 fileSize = 0; ///< bytes behind downloadUrl, as the document states it
    UpdateStatus updateStatus = UpdateStatus::Invalid; ///< the state after parsing
    int downloadState = 0; ///< state on the update manager's own download path
    juce::String displayVersion; ///< the version text the views show
    juce::String installedVersion; ///< installed version of the product or add-on
    juce::String version; ///< the entry's "version"
    juce::String description; ///< the entry's "description"
    juce::String changelogId; ///< key of the build's release notes
    juce::URL downloadUrl; ///< the installer or updater address
    juce::URL linkGeneral; ///< the entry's "linkGeneral"
    juce::URL linkWhatsNew; ///< the entry's "linkWhatsNew"
    bool earlyAccessInstalled = false; ///< early access: the installed version is this build's
    std::vector<BuildInfo> rollbackBuilds; ///< older builds of Orvix and Lumo
};
} // namespace zq::Features::Update
