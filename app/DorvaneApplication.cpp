#include "DorvaneApplication.h"

#include "KPXSettings.h"
#include "views/MainComponent.h"
#include "views/MainWindow.h"

#include <zq/features/DialogContentView.h>
#include <zq/features/ViewWithButtonBar.h>
#include <zq/features/account/ClientConfiguration.h>
#include <zq/features/account/SignInManager.h>
#include <zq/settings/SettingsKeys.h>
#include <zq/utils/networking/Networking.h>
#include <zq/view/Dialog.h>
#include <zq/vqapi/VQAPIConstants.h>

#include <platform/DisplayConnection.h>
#include <platform/Locale.h>
#include <platform/QuitSignals.h>
#include <platform/SystemInfo.h>

#include <iostream>

namespace
{
constexpr auto applicationName = "Dorvane";
constexpr auto applicationVersion = "1.2.0.024";
constexpr auto productCodeOfThisProgram = zq::VQAPI::kProductCodeDorvane;

/** The command-line option that chooses the start product by its catalog id. */
constexpr auto startProductOption = "clientId";

using ClientId = DorvaneApplication::ClientId;

struct ProductRow
{
    ClientId id;
    const char* code;
    const char* longName;
    const char* shortName;
};

constexpr ProductRow productRows[] {
    { ClientId::Qlb, zq::VQAPI::kProductCodeQlb, "Brindlex by Vantrel", "Brindlex by Vantrel" },
    { ClientId::Orvix, zq::VQAPI::kProductCodeOrvix, "Brindlex Orvix", "Orvix" },
    { ClientId::Lumo, zq::VQAPI::kProductCodeLumo, "Brindlex Lumo", "Lumo" },
    { ClientId::Dorvane, zq::VQAPI::kProductCodeDorvane, "Brindlex Dorvane", "Brindlex Dorvane" },
    { ClientId::Instruments, "", "Brindlex Sonvalia", "Sonvalia" },
    { ClientId::Thwackel, "", "Brindlex Thwackel", "Thwackel" },
    { ClientId::Kettrune, "", "Brindlex Kettrune", "Kettrune" },
    { ClientId::Palettor, "", "Palettor", "Palettor" },
    { ClientId::HelpDocs, "", "Helpdex", "Helpdex" },
    { ClientId::HelpDocsLumo, "", "Brindlex Lumo Helpdex", "Lumo Helpdex" },
    { ClientId::HelpDocsOrvix, "", "Brindlex Orvix Helpdex", "Orvix Helpdex" },
    { ClientId::HelpDocsQlb, "", "Qlb Helpdex", "Qlb Helpdex" },
    { ClientId::Rzk, "", "Grevolt RZ-K", "Grevolt RZ-K" },
    { ClientId::Tonavik, "", "Sarvell Tonavik Trial", "Sarvell Tonavik Trial" },
    { ClientId::Basalplug, "", "Brindlex Basalplug", "Basalplug" },
    { ClientId::Quorvex, "", "Exactra", "Exactra" },
    { ClientId::Stripvane, "", "Stripvane Modules", "Stripvane Modules" },
    { ClientId::ZelToScriptolo, "", "ZEL to Scriptolo Converter", "ZEL2Scriptolo" },
};

const ProductRow* findProduct (ClientId id)
{
    for (const auto& row : productRows)
        if (row.id == id)
            return &row;

    return nullptr;
}

bool keysMatch (const std::string& a, const std::string& b)
{
    return juce::String::fromUTF8 (a.c_str()).equalsIgnoreCase (juce::String::fromUTF8 (b.c_str()));
}
} // namespace

//==============================================================================
DorvaneApplication::DorvaneApplication() = default;

DorvaneApplication::~DorvaneApplication()
{
    // Detached workers still waiting for the network no longer reach this object.
    endWorkerLifetime();

    // 1-2. A download still in progress is cancelled, and nothing queued is left.
    dropCurrentDownload();
    downloadQueue.clear();

    // 3. The views no longer follow the build list.
    appListeners.clear();

    // 4. The update manager: left, then deleted (its check thread joined). A start that never
    // initialised (a second instance) made none.
    if (settings != nullptr)
        if (auto* updateManager = zq::Features::UpdateManager::getInstance())
            updateManager->removeListener (this);

    zq::Features::UpdateManager::deleteInstance();

    // 5. Analytics (its session was ended by shutdown); running start posts get a short time.
    analytics.reset();

    mainWindow.reset();

    // From here on a termination signal ends the process as it would without us.
    quitSignals.reset();

    // The look-and-feel goes last of all, once nothing can draw with it any more.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();
}

const juce::String DorvaneApplication::getApplicationName()
{
    return applicationName;
}

const juce::String DorvaneApplication::getApplicationVersion()
{
    return applicationVersion;
}

bool DorvaneApplication::moreThanOneInstanceAllowed()
{
    return false;
}

//==============================================================================
void DorvaneApplication::initialise (const juce::String& commandLineText)
{
    // Without a display no window can be made: say so and leave with a failure.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "Dorvane: no display is available (is DISPLAY set to a running X server?)" << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    // A logout, kill or service manager asks the program to quit as closing the window does.
    quitSignals = std::make_unique<platform::QuitSignals> ([this] { systemRequestedQuit(); });

    // 1. The settings file.
    settings = KPXSettings::create (productCodeOfThisProgram, getApplicationName(), getApplicationVersion(), {});

    // 2. The look-and-feel, the desktop's default before any window exists.
    auto newLookAndFeel = std::make_unique<KPX::Presentation::KPXLookAndFeel>();
    newLookAndFeel->applyBaseColourScheme();
    juce::LookAndFeel::setDefaultLookAndFeel (newLookAndFeel.get());
    lookAndFeel = std::move (newLookAndFeel);

    // 3. The client configuration (the framework deletes it at shutdown); it configures the
    // web-API client 5000 ms from now, and again at every change of product.
    if (zq::Features::Account::ClientConfiguration::instance == nullptr)
        new zq::Features::Account::ClientConfiguration (*settings);

    // 4. The command line.
    parseCommandLine (commandLineText);

    // 5. The products that may get a tab, in tab order.
    productTabCandidates = { ClientId::Lumo, ClientId::Orvix };

    // 6. The web-API client: its service addresses and the reachability probe's from the
    // settings, a clean state, this application as a login-state listener, and the stored
    // sign-in (refresh token, user name, user id).
    auto* apiClient = zq::VQAPI::ApiClient::GetInstance();
    apiClient->configureAddresses (*settings);
    zq::Utils::Networking::configure (*settings);
    apiClient->ResetState();
    apiClient->addLoginStateListener (this);
    apiClient->SetRefreshToken (settings->getApiRefreshToken());
    apiClient->SetUserName (settings->getUserName());
    apiClient->SetUserId (settings->getUserId());

    // 7. The current product.
    setClientId (readStartProduct());

    // 8. The build filters.
    if (auto* user = settings->getUserSettings())
    {
        showAddOns = user->getBoolValue (zq::Settings::Keys::showAddOns, true);
        showEarlyAccess = user->getBoolValue (zq::Settings::Keys::showEarlyAccess, false);
        showBeta = user->getBoolValue (zq::Settings::Keys::showBeta, false);
    }

    showRollbacks = false;

    // 9. The main window.
    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    // The window goes to the display server now, so it is mapped while the rest starts.
    platform::sendBufferedDisplayRequests();

    // 10. The download manager; its workers start at once.
    downloadManager = std::make_unique<zq::Features::Download::DownloadManager>();

    // 11. The update manager, with this application as its listener.
    if (auto* updateManager = zq::Features::UpdateManager::getInstance())
    {
        updateManager->configure (*settings);
        updateManager->setDownloadManager (downloadManager.get());
        updateManager->addListener (this);
    }

    // 12. A build found expired in an earlier run asks for its update before anything else.
    if (readBuildExpiredFlag())
        handleBuildExpired();

    // 13. The first update-check sequence, unless the "Update Required" dialog is up.
    if (! expiryDialogShown)
        requestUpdateChecks (false);

    // 14. Analytics.
    initialiseAnalytics();

    if (analytics != nullptr)
        analytics->startSession();

    // 15. The periodic refresh of the views.
    startTimer (RefreshTimer, timerIntervalMs);
}

DorvaneApplication::ClientId DorvaneApplication::readStartProduct() const
{
    auto stored = static_cast<int> (ClientId::Orvix);

    if (auto* user = settings->getUserSettings())
        stored = user->getIntValue (zq::Settings::Keys::clientId, stored);

    // A membership stored by an older build opens its product.
    stored = static_cast<int> (zq::Features::Update::productOfMembership (static_cast<ClientId> (stored)));

    if (hasCommandLineOption (startProductOption))
    {
        const auto fromCommandLine = juce::String::fromUTF8 (getCommandLineOption (startProductOption).c_str()).getIntValue();

        if (fromCommandLine >= 0 && fromCommandLine <= 99)
            stored = fromCommandLine;
    }

    return static_cast<ClientId> (stored);
}

void DorvaneApplication::shutdown()
{
    // 1. The analytics session ends: pending events sent, or queued for the next run.
    if (analytics != nullptr)
        analytics->endSession();

    // 2. The filters, the product and the window state.
    if (settings != nullptr)
    {
        if (auto* user = settings->getUserSettings())
        {
            user->setValue (zq::Settings::Keys::clientId, static_cast<int> (currentProduct));
            user->setValue (zq::Settings::Keys::showAddOns, showAddOns);
            user->setValue (zq::Settings::Keys::showEarlyAccess, showEarlyAccess);
            user->setValue (zq::Settings::Keys::showBeta, showBeta);
            user->saveIfNeeded();

            if (mainWindow != nullptr)
                user->setValue (zq::Settings::Keys::windowState, mainWindow->getWindowStateAsString());
        }
    }

    // 3. The sign-in manager: a sign-in still waiting for the browser ends here.
    signInManager.reset();

    // 4. The web-API client's listeners.
    zq::VQAPI::ApiClient::GetInstance()->removeLoginStateListener (this);

    // 5. The running download.
    dropCurrentDownload();

    // 6. The update manager lets go of the download manager.
    if (downloadManager != nullptr)
        if (auto* updateManager = zq::Features::UpdateManager::getInstance())
            updateManager->setDownloadManager (nullptr);

    // 7. The download manager: every worker joined.
    if (downloadManager != nullptr)
        downloadManager->Shutdown();

    downloadManager.reset();

    // 8. The main window.
    mainWindow.reset();
}

void DorvaneApplication::dropCurrentDownload()
{
    if (currentDownload != nullptr)
        currentDownload->cancel();

    currentDownload.reset();
}

void DorvaneApplication::anotherInstanceStarted (const juce::String&)
{
}

void DorvaneApplication::systemRequestedQuit()
{
    if (currentDownload != nullptr && ! currentDownload->isFinished())
    {
        const auto quitAnyway = juce::NativeMessageBox::showYesNoBox (juce::MessageBoxIconType::WarningIcon,
                                                                      "Download In Progress",
                                                                      "An item is currently being downloaded. Do you really want to quit Brindlex Dorvane?",
                                                                      mainWindow.get(),
                                                                      nullptr);

        if (quitAnyway == 0)
            return;

        // Nothing queued may start while the program goes: the queue empties first, then the
        // running download is cancelled.
        downloadQueue.clear();
        cancelDownload();
    }

    if (quitOverride)
        quitOverride();
    else
        quit();
}

void DorvaneApplication::timerCallback (int timerId)
{
    if (timerId == InternetPollTimer)
        pollInternetConnection();

    if (timerId == RefreshTimer)
    {
        appListeners.call ([] (AppListener& listener) { listener.onPeriodicRefresh(); });
        return;
    }

    // InstallPollTimerBase + product id: one installed-version poll of that product.
    if (timerId >= InstallPollTimerBase && timerId <= InstallPollTimerBase + 99)
        checkInstalledStatus (static_cast<ClientId> (timerId - InstallPollTimerBase));
}

//==============================================================================
DorvaneApplication* DorvaneApplication::getInstance()
{
    return dynamic_cast<DorvaneApplication*> (juce::JUCEApplicationBase::getInstance());
}

juce::JUCEApplicationBase* DorvaneApplication::createApplication()
{
    return new DorvaneApplication();
}

MainComponent* DorvaneApplication::getMainComponent() const
{
    if (mainWindow == nullptr)
        return nullptr;

    return dynamic_cast<MainComponent*> (mainWindow->getContentComponent());
}

void DorvaneApplication::addAppListener (AppListener* listener)
{
    appListeners.add (listener);
}

void DorvaneApplication::removeAppListener (AppListener* listener)
{
    appListeners.remove (listener);
}

juce::String DorvaneApplication::getSavedWindowState()
{
    if (auto* instance = KPXSettings::getInstance())
        if (auto* user = instance->getUserSettings())
            return user->getValue (zq::Settings::Keys::windowState);

    return {};
}

void DorvaneApplication::saveWindowState()
{
    if (mainWindow == nullptr || settings == nullptr)
        return;

    if (auto* user = settings->getUserSettings())
        user->setValue (zq::Settings::Keys::windowState, mainWindow->getWindowStateAsString());
}

//==============================================================================
void DorvaneApplication::parseCommandLine (const juce::String& text)
{
    commandLine = text;
    commandLineOptions.clear();

    const auto start = text.indexOfAnyOf ("-/");

    if (start < 0)
        return;

    juce::StringArray tokens;
    tokens.addTokens (text.substring (start), "-/", "\"");

    for (auto token : tokens)
    {
        if (token.isEmpty())
            continue;

        if (token.isQuotedString())
            token = token.unquoted();

        juce::String key, value;
        const auto split = token.indexOfAnyOf ("= ");

        if (split < 0)
        {
            key = token;
        }
        else
        {
            key = token.substring (0, split);
            value = token.substring (split + 1).trim().unquoted();
        }

        if (key.isEmpty())
            continue;

        commandLineOptions[key.toStdString()] = value.toStdString();
    }
}

bool DorvaneApplication::hasCommandLineOption (const std::string& key) const
{
    for (const auto& option : commandLineOptions)
        if (keysMatch (option.first, key))
            return true;

    return false;
}

std::string DorvaneApplication::getCommandLineOption (const std::string& key) const
{
    for (const auto& option : commandLineOptions)
        if (keysMatch (option.first, key))
            return option.second;

    return {};
}

juce::String DorvaneApplication::getProductName (ClientId id, bool shortForm)
{
    if (const auto* row = findProduct (id))
        return shortForm ? row->shortName : row->longName;

    return {};
}

juce::String DorvaneApplication::getProductCode (ClientId id)
{
    if (const auto* row = findProduct (id))
        return row->code;

    return {};
}

DorvaneApplication::ClientId DorvaneApplication::getClientIdForProductCode (const juce::String& code)
{
    for (const auto& row : productRows)
        if (code.isNotEmpty() && code == row.code)
            return row.id;

    return ClientId::None;
}

void DorvaneApplication::setClientId (ClientId id)
{
    currentProduct = id;
    const auto productCode = getProductCode (id);

    // This program's OAuth client for every product, the product code as its version, and
    // the secret of the API that the client talks to.
    auto* apiClient = zq::VQAPI::ApiClient::GetInstance();
    const auto [clientKey, secretName] = zq::Features::Account::ClientConfiguration::getBuiltInClient (productCodeOfThisProgram, apiClient->useTestApi);
    const auto secret = settings != nullptr ? settings->getSecret (secretName).toStdString() : std::string();
    apiClient->SetClientCredentials (clientKey, productCode.toStdString(), secret);

    auto productChanged = false;

    if (settings != nullptr)
    {
        productChanged = juce::String (settings->getProductId()) != productCode;
        settings->setProductId (productCode.toStdString());
        settings->setOAuthClientId (clientKey);
        settings->setOAuthClientSecret (secret);
    }

    // Another product: the client configuration reloads the web-API client's settings (its
    // sign-in method among them, which a sign-in started before its first timed run needs),
    // and the busy overlay names the product until the list is rebuilt.
    if (productChanged)
    {
        if (auto* configuration = zq::Features::Account::ClientConfiguration::instance)
            configuration->configureFromSettings();

        postToMessageThread ([] (DorvaneApplication& app) {
            const auto text = "Getting " + getProductName (app.currentProduct, false) + " Updates...";
            app.callViews ("showActivitySpinner 1 " + text, [text] (MainComponent& views) { views.showActivitySpinner (true, text); });
        });
    }

    updateModel (currentProduct);
}

void DorvaneApplication::showChoiceDialog (juce::Component* near, std::function<void (int)> onResult, const juce::String& title, const juce::String& message, const juce::String& first, const juce::String& second, const juce::String& third)
{
    using zq::Features::ButtonBar;

    ButtonBar::Config config;
    config.buttons = ButtonBar::okKind;

    if (second.isNotEmpty())
        config.buttons |= ButtonBar::custom1Kind;

    if (third.isNotEmpty())
        config.buttons |= ButtonBar::custom1Kind | ButtonBar::custom2Kind;

    config.noCancelButton = true;

    auto view = std::make_shared<zq::Features::ViewWithButtonBar> (config, std::make_unique<zq::Features::ZDNDialog::DialogContentView> (message),
                                                                   nullptr, juce::String());
    view->setButtonText (ButtonBar::okKind, first);

    // The first button ends the dialog with its kind by itself; the others are given theirs.
    for (const auto& [kind, caption] : { std::pair { ButtonBar::custom1Kind, second }, std::pair { ButtonBar::custom2Kind, third } })
    {
        if (caption.isNotEmpty())
        {
            view->setButtonText (kind, caption);
            view->setModalResult (kind, kind);
        }
    }

    auto* lookAndFeel = near != nullptr ? &near->getLookAndFeel() : &juce::LookAndFeel::getDefaultLookAndFeel();
    zq::View::Dialog::showModal (near, title, std::move (view), false, lookAndFeel, std::move (onResult));
}

//==============================================================================
AnalyticsConfig DorvaneApplication::createAnalyticsConfig (const juce::String& userId)
{
    AnalyticsConfig config;
    config.trackerKind = AmplitudeAndGa4;

    return config.withProperty (PropertyProductId, productCodeOfThisProgram)
        .withProperty (PropertyUserId, userId)
        .withProperty (PropertyPlatform, "Desktop")
        .withProperty (PropertyAppVersion, applicationVersion)
        .withProperty (PropertyOsName, juce::SystemStats::getOperatingSystemName())
        .withProperty (PropertyDeviceId, platform::encodeMachineIdentifier (platform::getUniqueDeviceId()))
        .withProperty (PropertyLanguage, platform::getUserLanguageCode())
        .withProperty (PropertyPreferredLanguage, juce::SystemStats::getDisplayLanguage())
        .withProperty (PropertyRegion, platform::getUserCountryCode())
        .withProperty (PropertyDeviceManufacturer, juce::String())
        .withProperty (PropertyDeviceModel, platform::getProcessorBrand());
}

void DorvaneApplication::initialiseAnalytics()
{
    const auto userId = settings != nullptr ? juce::String::fromUTF8 (settings->getUserId().c_str()) : juce::String();
    analyticsConfig = createAnalyticsConfig (userId);

    // The queue file lies in the folder of the settings file: "Brindlex" / "Dorvane".
    analytics.reset();

    if (settings != nullptr)
        analytics = std::make_unique<KPXAnalyticsController> (analyticsConfig, "Dorvane", "Brindlex", AnalyticsEnvironment::fromSettings (*settings));
}
