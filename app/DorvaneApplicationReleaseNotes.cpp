#include "DorvaneApplication.h"

#include "KPXSettings.h"

#include <platform/Launcher.h>
#include <zq/features/update/ChangeLogClient.h>

#include <thread>

// The release notes of a build, opened in the user's browser.

void DorvaneApplication::showReleaseNotes (const BuildInfo& build)
{
    // 1. The change-log client's configuration: settings, and secrets of the build.
    zq::Features::ChangeLogClient::Configuration configuration;

    if (settings != nullptr)
    {
        configuration.spaceId = settings->getSecret ("ContentSpaceId");
        configuration.deliveryToken = settings->getSecret ("ContentDeliveryToken");
        configuration.contentApiUrl = settings->getServiceAddress (zq::Settings::ServiceAddress::contentApi);
        configuration.changelogPageUrl = settings->getServiceAddress (zq::Settings::ServiceAddress::changelogPage);
    }
    else
    {
        configuration.contentApiUrl = zq::Settings::getDefaultServiceAddress (zq::Settings::ServiceAddress::contentApi);
        configuration.changelogPageUrl = zq::Settings::getDefaultServiceAddress (zq::Settings::ServiceAddress::changelogPage);
    }

    // The look-up makes a versions request: it runs on a worker, which keeps the update
    // manager alive for it, and the launch comes back as a posted call that does nothing once
    // the application is gone.
    auto* updateManager = zq::Features::UpdateManager::getInstance();

    if (updateManager == nullptr)
        return;

    const std::weak_ptr<DorvaneApplication*> token = lifetimeToken;
    auto client = std::make_shared<zq::Features::ChangeLogClient> (configuration, updateManager->shared_from_this());

    std::thread ([token, client, product = build.productClientId, version = build.version, whatsNew = build.linkWhatsNew] {
        // 2. The change-log page with "entry" and "clientId", or the empty address.
        auto address = client->getReleaseNotesUrl (product, version);

        // 3. An Orvix build without a change-log id has its what's-new page.
        if (product == ClientId::Orvix && address.getParameterNames().isEmpty())
            address = whatsNew;

        const auto text = address.toString (true);

        juce::MessageManager::callAsync ([token, text] {
            if (auto app = token.lock())
                (*app)->openReleaseNotesAddress (text);
        });
    }).detach();
}

void DorvaneApplication::openReleaseNotesAddress (const juce::String& address)
{
    // 4. Nothing to open without an address.
    if (address.isEmpty())
        return;

    (void) platform::openUrlInBrowser (address);
}
