/*
 * Keeps the per-user settings in one JUCE properties file and builds the folder paths that go with
 * them. Construction opens nothing: initialiseProperties has to run first, because getters and
 * setters of stored values go through getUserSettings, which gives null while the file is closed.
 * Getters then fall back to defaults and setters drop the value. Changes stay in memory until the
 * save timer, saveIfNeeded or saveOnExit writes them. The refresh token takes a longer path,
 * through protectToken when stored and unprotectToken when read.
 */
#include "AppSettings.h"

#include "BuildSecrets.h"
#include "SettingsKeys.h"

#include <zq/vqapi/ApiClient.h>

#include <platform/DataProtection.h>
#include <platform/KnownFolders.h>

namespace zq::Settings
{
namespace
{
constexpr auto brandFolderName = "Brindlex";
constexpr auto settingsSuffix = ".settings";
constexpr int millisecondsBeforeSaving = 3000;

/** A user name as one folder name, or empty when it cannot be one (it would leave the cache). */
juce::String folderNameForUser (const std::string& userName)
{
    // Stripping illegal characters also removes path separators, so the result is a single folder
    // name: "a/b" becomes "ab", while "../" shrinks to ".." and is refused below.
    const auto legal = juce::File::createLegalFileName (juce::String::fromUTF8 (userName.c_str()));

    if (legal == "." || legal == "..")
        return {};

    return legal;
}

juce::String protectToken (const std::string& token)
{
    juce::MemoryBlock clear (token.data(), token.size());
    const auto sealed = platform::protectForCurrentUser (clear);
    // Wipes this working copy as soon as it is sealed; the caller's string still holds the token.
    clear.fillWith (0);

    // Without protection the token is not stored at all: it lives on in memory for this run,
    // and the next run asks the user to sign in again.
    if (! sealed.has_value())
        return {};

    return juce::Base64::toBase64 (sealed->getData(), sealed->getSize());
}

// Reports failure as nullopt rather than as an empty string, which lets getApiRefreshToken tell an
// unreadable value from a token. Text that is not Base64 fails at once; text that merely looks
// like Base64 is left for unprotectForCurrentUser to judge.
std::optional<std::string> unprotectToken (const juce::String& stored)
{
    juce::MemoryOutputStream decoded;

    if (! juce::Base64::convertFromBase64 (decoded, stored))
        return std::nullopt;

    const auto clear = platform::unprotectForCurrentUser (decoded.getMemoryBlock());

    if (! clear.has_value())
        return std::nullopt;

    return std::string (static_cast<const char*> (clear->getData()), clear->getSize());
}

/**
    Removes the framework's save files ("<name>_temp<hex digits><suffix>") left beside the
    settings file by a run that was killed while it saved. Only one instance runs, so at start
    no save of ours can be in progress.
*/
void removeStaleSaveFiles (const juce::File& folder, const juce::String& name)
{
    const auto prefix = name + "_temp";

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, prefix + "*" + settingsSuffix))
    {
        const auto fileName = file.getFileName();

        if (! fileName.startsWith (prefix) || ! fileName.endsWith (settingsSuffix))
            continue;

        const auto digits = fileName.substring (prefix.length(), fileName.length() - juce::String (settingsSuffix).length());

        // The hex test spares files that only share the prefix. With name "App",
        // "App_temp1f3a.settings" leaves "1f3a" and is deleted, but "App_template.settings" leaves
        // "late" and "App_temp.settings" leaves nothing, so both stay.
        if (digits.isNotEmpty() && digits.containsOnly ("0123456789abcdef"))
            file.deleteFile();
    }
}
} // namespace

//==============================================================================
AppSettings::AppSettings (const juce::String& productCodeToUse,
                          const juce::String& applicationNameToUse,
                          const juce::String& versionToUse,
                          const juce::String& subFolderToUse) :
    productCode (productCodeToUse),
    applicationName (applicationNameToUse),
    version (versionToUse),
    subFolder (subFolderToUse)
{
}

AppSettings::~AppSettings()
{
    saveOnExit();
}

void AppSettings::initialiseProperties()
{
    if (properties != nullptr)
        return;

    removeStaleSaveFiles (getSettingsDirectory (true), applicationName);

    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = settingsSuffix;
    // An absolute path here replaces the base folder JUCE would otherwise choose, which keeps the
    // file inside the folder that getSettingsDirectory returns.
    options.folderName = getSettingsDirectory (true).getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;

    properties = std::make_unique<juce::ApplicationProperties>();
    properties->setStorageParameters (options);

    // The flag stays absent until saveOnExit sets it, so a killed run shows no clean exit once
    // this removal has been saved. The previous run's flag cannot be read after this point.
    if (auto* user = properties->getUserSettings())
        user->removeValue (Keys::normalExit);
}

void AppSettings::saveOnExit()
{
    if (properties == nullptr)
        return;

    // Both values must be set before the save below, and the reset comes last: once properties is
    // null, setters are ignored and a second call returns early, leaving the recorded close time
    // alone.
    if (auto* user = properties->getUserSettings())
    {
        user->setValue (Keys::normalExit, true);
        user->setValue (Keys::lastCloseTime, juce::Time::getCurrentTime().toISO8601 (false));
    }

    saveIfNeeded();
    properties.reset();
}

void AppSettings::saveIfNeeded()
{
    if (properties != nullptr)
        properties->saveIfNeeded();
}

juce::PropertiesFile* AppSettings::getUserSettings() const
{
    return properties != nullptr ? properties->getUserSettings() : nullptr;
}

//==============================================================================
juce::File AppSettings::getSettingsDirectory (bool user) const
{
    // Needs no open settings file, which lets initialiseProperties use it to decide where that
    // file goes. With sub-folder "S" and name "App" the path ends in Brindlex/S/App.
    auto folder = (user ? platform::getUserApplicationDataFolder()
                        : platform::getCommonApplicationDataFolder())
                      .getChildFile (brandFolderName);

    if (subFolder.isNotEmpty())
        folder = folder.getChildFile (subFolder);

    folder = folder.getChildFile (applicationName);

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

std::string AppSettings::getUserCacheFolder (const std::string& userName) const
{
    const auto folderName = folderNameForUser (userName);

    // Refuses only a non-empty name that cannot become a folder. An empty user name passes and
    // gives the "Users Cache" folder itself.
    if (folderName.isEmpty() && ! userName.empty())
        return {};

    const auto folder = getSettingsDirectory (true).getChildFile ("Users Cache").getChildFile (folderName);

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder.getFullPathName().toStdString();
}

std::string AppSettings::getUserImagesFolder() const
{
    const auto cacheFolder = getUserCacheFolder (getUserName());

    if (cacheFolder.empty())
        return {};

    const auto folder = juce::File (cacheFolder).getChildFile ("Images");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder.getFullPathName().toStdString();
}

//==============================================================================
juce::String AppSettings::getStringValue (const juce::String& key) const
{
    if (auto* user = getUserSettings())
        return user->getValue (key);

    return {};
}

void AppSettings::setValue (const juce::String& key, const juce::var& value)
{
    if (auto* user = getUserSettings())
        user->setValue (key, value);
}

std::string AppSettings::getUserId() const
{
    return getStringValue (Keys::userId).toStdString();
}

void AppSettings::setUserId (const std::string& userId)
{
    setValue (Keys::userId, juce::String::fromUTF8 (userId.c_str()));
}

std::string AppSettings::getUserName() const
{
    return getStringValue (Keys::userName).toStdString();
}

void AppSettings::setUserName (const std::string& userName)
{
    setValue (Keys::userName, juce::String::fromUTF8 (userName.c_str()));
}

std::string AppSettings::getApiRefreshToken() const
{
    const auto stored = getStringValue (Keys::apiRefreshToken);

    if (stored.isEmpty())
        return {};

    if (auto token = unprotectToken (stored))
        return *token;

    // Not in protected form: a token kept in clear (or one this user cannot unprotect).
    return stored.toStdString();
}

void AppSettings::setApiRefreshToken (const std::string& token)
{
    if (getUserSettings() == nullptr)
        return;

    // If protection fails, protectToken returns an empty text, which replaces any token stored
    // earlier instead of leaving the old one in place.
    setValue (Keys::apiRefreshToken, token.empty() ? juce::String() : protectToken (token));
}

int AppSettings::getLoginFlow() const
{
    using Client = VQAPI::ApiClient;

    if (auto* user = getUserSettings())
        return user->getIntValue (Keys::loginFlow, Client::BrowserLoginFlow);

    return Client::BrowserLoginFlow;
}

void AppSettings::setLoginFlow (int loginFlow)
{
    const auto limited = juce::jlimit<int> (VQAPI::ApiClient::PasswordLoginFlow, VQAPI::ApiClient::BrowserLoginFlow, loginFlow);
    // While the settings are closed this store is dropped, yet the client below still takes the
    // new value for the current run.
    setValue (Keys::loginFlow, limited);

    // The web-API client signs in and refreshes with the same limited value.
    VQAPI::ApiClient::GetInstance()->loginFlow = limited;
}

int AppSettings::getUseTestEndpoints() const
{
    if (auto* user = getUserSettings())
        return user->getIntValue (Keys::useTestEndpoints, 0);

    return 0;
}

bool AppSettings::isVersionExpired() const
{
    // Masks one bit because others may be set too: 18 & 16 gives 16, so expired, whereas 15 & 16
    // gives 0. A missing key reads as 0.
    if (auto* user = getUserSettings())
        return (user->getIntValue (Keys::versionData, 0) & versionExpiredBit) != 0;

    return false;
}

void AppSettings::setProfileImageCached (const std::string& userName, bool cached)
{
    setValue (Keys::profileImageCachedPrefix + juce::String::fromUTF8 (userName.c_str()), cached);
}

//==============================================================================
juce::String AppSettings::getServiceAddress (ServiceAddress address) const
{
    const auto key = getServiceAddressKey (address);

    // Tests for the key, not for a non-empty value, so a setting stored as empty text still
    // overrides the production address.
    if (auto* user = getUserSettings(); user != nullptr && user->containsKey (key))
        return user->getValue (key);

    return getDefaultServiceAddress (address);
}

juce::String AppSettings::getSecret (const juce::String& name) const
{
    // Same rule as for addresses: a present but empty setting hides the built-in value.
    if (auto* user = getUserSettings(); user != nullptr && user->containsKey (name))
        return user->getValue (name);

    return BuildSecrets::get (name);
}
} // namespace zq::Settings
