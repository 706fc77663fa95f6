#pragma once

#include "CatalogTypes.h"

namespace zq::Features::Update
{
/**
    The versions of the catalog's products installed on the machine, as their installers record
    them: one small JSON file per product in the machine-wide "Brindlex"/"Versions" folder, named
    after the product key (Orvix.json, zdn.json, ...), holding { "<key>": { "version": "..." } }.
    This program only reads them. Nothing is cached; any thread may call.
*/
class InstalledVersions
{
public:
    /** The installed-version file of a product (with an empty key: "Versions.json" inside "Brindlex"). */
    [[nodiscard]] static juce::File getVersionFile (ClientId product);

    /** The installed version text of a product; empty when none is recorded. */
    [[nodiscard]] static juce::String getInstalledProductVersion (ClientId product);

private:
    InstalledVersions() = delete;
};
} // namespace zq::Features::Update
