#include "DorvaneApplication.h"

// The update-check sequence, the build filters and the gates: placeholders until the sequence
// is built.

void DorvaneApplication::requestUpdateChecks (bool) {}
void DorvaneApplication::checkForUpdates() {}
void DorvaneApplication::updateModel (const ClientId&) {}
bool DorvaneApplication::doInternetCheck() { return true; }
bool DorvaneApplication::checkSignInState() { return false; }
void DorvaneApplication::setShowAddOns (bool show) { showAddOns = show; }
void DorvaneApplication::setShowEarlyAccess (bool show, bool) { showEarlyAccess = show; }
void DorvaneApplication::setShowRollbacks (bool show, bool) { showRollbacks = show; }
void DorvaneApplication::setShowBeta (bool show) { showBeta = show; }
juce::String DorvaneApplication::getLatestVersion (ClientId product) const { return buildModel.getLatestVersion (product); }
std::string DorvaneApplication::getInstalledVersion (const std::string&) const { return {}; }
bool DorvaneApplication::hasBetaBuilds() const { return buildModel.hasBetaBuilds (currentProduct); }
bool DorvaneApplication::hasEarlyAccessBuilds() const { return buildModel.hasEarlyAccessBuilds (currentProduct); }
bool DorvaneApplication::hasRollbackBuilds() const { return buildModel.hasRollbackBuilds (currentProduct); }
void DorvaneApplication::updateCheckCompleted (ClientId, const std::vector<BuildInfo>&) {}
