/*
 * Sorts builds into per-product lists by channel and answers the views' questions from those lists
 * and from a map of install statuses. Nothing here sorts or ranks: the first build filed for a
 * product or channel counts as its latest, so callers must file builds newest first. A refresh
 * calls clearProduct and then addBuild for each build, because an existing latest entry or status
 * is kept, not replaced. Product ids serve as array positions once indexOf or workstationIndexOf
 * has checked them.
 */
#include "BuildModel.h"

#include <zq/features/update/VersionCompare.h>

#include <algorithm>

namespace
{
using Channel = zq::Features::UpdateManager::Channel;

bool recordsStatus (Channel channel)
{
    return channel == Channel::AddOns || channel == Channel::Production || channel == Channel::Rollback;
}
} // namespace

BuildModel::BuildModel()
{
    clear();
}

void BuildModel::clear()
{
    // Two loops are needed because the arrays of three and of two lists are different types and
    // cannot share one initializer list.
    for (auto* group : { &builds, &addOns, &filtered })
        for (auto& list : *group)
            list.clear();

    for (auto* group : { &earlyAccess, &beta, &rollbacks })
        for (auto& list : *group)
            list.clear();

    latestBuilds.clear();
    noBuilds.clear();
    statuses.clear();
}

int BuildModel::indexOf (const ClientId& product)
{
    const auto id = static_cast<int> (product);
    return id >= 0 && id <= 2 ? id : -1;
}

// Products 1 and 2 map to slots 0 and 1 of the two-element arrays; product 0 has no early-access,
// beta or rollback list and gives -1.
int BuildModel::workstationIndexOf (const ClientId& product)
{
    const auto id = static_cast<int> (product);
    return id == 1 || id == 2 ? id - 1 : -1;
}

juce::String BuildModel::statusKey (ClientId id)
{
    return "id:" + juce::String (static_cast<int> (id));
}

// An add-on with a client id shares the "id:" entry that getStatus and setStatus use, so both
// routes see one status. The "addOn:" prefix keeps other keys apart from those entries.
juce::String BuildModel::addOnStatusKey (const juce::String& addOnKey)
{
    const auto id = zq::Features::UpdateManager::clientIdFromKey (addOnKey);
    return id == ClientId::None ? "addOn:" + addOnKey : statusKey (id);
}

juce::String BuildModel::installedVersionOfAddOn (const juce::String& addOnKey)
{
    const auto id = zq::Features::UpdateManager::clientIdFromKey (addOnKey);
    return id == ClientId::None ? juce::String() : zq::Features::UpdateManager::getInstalledProductVersion (id);
}

// The empty check comes first, so the comparisons below only see real text. For example, installed
// 1.2.0 against build 1.3.0 gives UpdateAvailable, and the reverse gives InstalledNewer.
VersionStatus BuildModel::getVersionStatus (const juce::String& installed, const juce::String& version)
{
    if (installed.isEmpty() || version.isEmpty())
        return VersionStatus::NotInstalled;

    if (zq::Features::isVersionEqual (installed, version))
        return VersionStatus::Installed;

    return zq::Features::isVersionLess (installed, version) ? VersionStatus::UpdateAvailable : VersionStatus::InstalledNewer;
}

void BuildModel::addBuild (const BuildInfo& build, bool rollback)
{
    // A build rejected here or for its product id leaves no trace: no list, latest entry, status
    // or expiration record changes.
    if (build.updateStatus == zq::Features::UpdateManager::UpdateStatus::Invalid || build.displayVersion.isEmpty() || build.channel == Channel::Unknown)
        return;

    const auto p = indexOf (build.productClientId);

    if (p < 0)
        return;

    // The rollback flag has no effect for product 0: everything except add-ons goes into its one
    // build list.
    if (p == 0)
    {
        (build.channel == Channel::AddOns ? addOns[0] : builds[0]).push_back (build);
    }
    else
    {
        const auto w = static_cast<std::size_t> (p - 1);

        // The flag is tested before the channel, so an older build marked Production lands in the
        // rollbacks and stays out of the normal list.
        if (rollback)
            rollbacks[w].push_back (build);
        else if (build.channel == Channel::AddOns)
            addOns[static_cast<std::size_t> (p)].push_back (build);
        else if (build.channel == Channel::EarlyAccess)
            earlyAccess[w].push_back (build);
        else if (build.channel == Channel::Beta)
            beta[w].push_back (build);
        else
            builds[static_cast<std::size_t> (p)].push_back (build);
    }

    // Beta and early-access builds take no latest entry and record no status.
    const auto counts = recordsStatus (build.channel);

    // Only the first counting build of a product enters. If 5.1 is filed and then 5.0, the entry
    // stays at 5.1.
    if (counts && std::none_of (latestBuilds.begin(), latestBuilds.end(), [&] (const auto& b) { return b.productClientId == build.productClientId; }))
        latestBuilds.push_back (build);

    // The record refreshed belongs to the update manager's current product, which is not taken
    // from the build being filed.
    if (build.channel != Channel::AddOns)
        updateExpirationInfo();

    if (counts)
    {
        const auto isAddOn = build.channel == Channel::AddOns;
        const auto key = isAddOn ? addOnStatusKey (build.addOnKey) : statusKey (build.productClientId);

        // The first build filed under a key decides the status, and a value set through setStatus
        // or setAddOnStatus also survives later builds. The installed version is looked up only
        // when a new entry is needed.
        if (statuses.find (key) == statuses.end())
        {
            const auto installed = isAddOn ? installedVersionOfAddOn (build.addOnKey)
                                           : zq::Features::UpdateManager::getInstalledProductVersion (build.productClientId);
            statuses[key] = getVersionStatus (installed, build.version);
        }
    }
}

void BuildModel::clearProduct (const ClientId& product)
{
    const auto p = indexOf (product);

    if (p < 0)
        return;

    const auto index = static_cast<std::size_t> (p);

    // The product's statuses go with its builds: the refiled builds record fresh ones.
    statuses.erase (statusKey (product));

    // The keys are read from the add-on list, so this must run before that list is cleared.
    for (const auto& addOn : addOns[index])
        statuses.erase (addOnStatusKey (addOn.addOnKey));

    builds[index].clear();
    addOns[index].clear();
    filtered[index].clear();

    if (const auto w = workstationIndexOf (product); w >= 0)
    {
        earlyAccess[static_cast<std::size_t> (w)].clear();
        beta[static_cast<std::size_t> (w)].clear();
        rollbacks[static_cast<std::size_t> (w)].clear();
    }

    // Removing the entry lets the first build of the next filing take its place.
    latestBuilds.erase (std::remove_if (latestBuilds.begin(), latestBuilds.end(), [&] (const auto& b) { return b.productClientId == product; }), latestBuilds.end());
}

// Rebuilds the product's own list from copies on each call, so the returned reference changes
// content when the same product is asked for again. Lists of other products are untouched.
const BuildModel::Builds& BuildModel::getFilteredBuilds (const ClientId& product, bool showEarlyAccess, bool showRollbacks, bool showBeta)
{
    const auto p = indexOf (product);

    if (p < 0)
        return noBuilds;

    const auto index = static_cast<std::size_t> (p);
    auto& list = filtered[index];
    list.clear();

    const auto append = [&list] (const Builds& more) { list.insert (list.end(), more.begin(), more.end()); };

    // The three show flags are ignored for product 0.
    if (p == 0)
    {
        append (builds[0]);
        append (addOns[0]);
        return list;
    }

    const auto w = static_cast<std::size_t> (p - 1);

    // Rollbacks replace the whole list, add-ons included, and the other two flags then have no
    // effect.
    if (showRollbacks)
    {
        append (rollbacks[w]);
        return list;
    }

    // For product 2 with beta and early access on, the order is builds[2], beta[1],
    // earlyAccess[1], addOns[2].
    append (builds[index]);

    if (showBeta)
        append (beta[w]);

    if (showEarlyAccess)
        append (earlyAccess[w]);

    append (addOns[index]);
    return list;
}

VersionStatus BuildModel::getStatus (const ClientId& id) const
{
    const auto found = statuses.find (statusKey (id));
    return found == statuses.end() ? VersionStatus::NotInstalled : found->second;
}

void BuildModel::setStatus (const ClientId& id, VersionStatus status)
{
    statuses[statusKey (id)] = status;
}

VersionStatus BuildModel::getAddOnStatus (const juce::String& addOnKey) const
{
    const auto found = statuses.find (addOnStatusKey (addOnKey));
    return found == statuses.end() ? VersionStatus::NotInstalled : found->second;
}

void BuildModel::setAddOnStatus (const juce::String& addOnKey, VersionStatus status)
{
    statuses[addOnStatusKey (addOnKey)] = status;
}

juce::String BuildModel::getLatestVersion (const ClientId& product) const
{
    for (const auto& build : latestBuilds)
        if (build.productClientId == product && build.channel != Channel::EarlyAccess)
            return build.version;

    return {};
}

bool BuildModel::isEarlyAccessInstalled (const ClientId& product) const
{
    const auto w = workstationIndexOf (product);

    if (w < 0 || earlyAccess[static_cast<std::size_t> (w)].empty())
        return false;

    // This is a direct equality test on the version, not the isVersionEqual comparison that
    // getVersionStatus uses.
    return zq::Features::UpdateManager::getInstalledProductVersion (product) == earlyAccess[static_cast<std::size_t> (w)].front().version;
}

juce::String BuildModel::getLatestEarlyAccessVersion (const ClientId& product) const
{
    const auto w = workstationIndexOf (product);
    return w < 0 || earlyAccess[static_cast<std::size_t> (w)].empty() ? juce::String() : earlyAccess[static_cast<std::size_t> (w)].front().version;
}

juce::String BuildModel::getLatestProductionVersion (const ClientId& product) const
{
    if (workstationIndexOf (product) < 0)
        return {};

    // The list can also hold builds of other channels, such as Rollback, so the channel is checked
    // instead of taking the front. The check above guarantees that indexOf gives 1 or 2 here.
    for (const auto& build : builds[static_cast<std::size_t> (indexOf (product))])
        if (build.channel == Channel::Production)
            return build.version;

    return {};
}

bool BuildModel::hasBetaBuilds (const ClientId& product) const
{
    const auto w = workstationIndexOf (product);
    return w >= 0 && ! beta[static_cast<std::size_t> (w)].empty();
}

bool BuildModel::hasEarlyAccessBuilds (const ClientId& product) const
{
    const auto w = workstationIndexOf (product);
    return w >= 0 && ! earlyAccess[static_cast<std::size_t> (w)].empty();
}

bool BuildModel::hasRollbackBuilds (const ClientId& product) const
{
    const auto w = workstationIndexOf (product);
    return w >= 0 && ! rollbacks[static_cast<std::size_t> (w)].empty();
}

void BuildModel::updateExpirationInfo()
{
    auto* manager = zq::Features::UpdateManager::getInstance();
    const auto p = indexOf (manager->getCurrentClientId());

    if (p < 0)
        return;

    auto& record = expiration[static_cast<std::size_t> (p)];
    // The assignment copies the characters into the record's own string, so the record does not
    // depend on the manager's string afterwards.
    record.minSupportedVersion = manager->getMinSupportedVersion().toWideCharPointer();
    record.terminalVersions = manager->getTerminalVersions();
}

const BuildModel::ExpirationInfo& BuildModel::getExpirationInfo (const ClientId& product) const
{
    const auto p = indexOf (product);
    // Slot 3 is never written by updateExpirationInfo, so an unlisted product reads an empty
    // record and callers always get a valid reference.
    return expiration[static_cast<std::size_t> (p < 0 ? 3 : p)];
}
