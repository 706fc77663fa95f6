#pragma once

#include "ServiceAddress.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <string>

namespace zq::Settings
{
/**
    The program's persistent configuration: one per-user XML properties file, opened at
    start-up and saved by the framework 3000 ms after every change and once more at exit, plus
    the identity of the product that owns it.

    The file is "<application name>.settings" in the folder <user application data>/"Brindlex"/
    [sub-folder/]<application name>. Exactly one settings object exists per process (a subclass
    keeps the instance); the framework deletes it at its shutdown, after the application object,
    and the deletion records the clean exit ("NormalExit", "LastCloseTime") and saves the file.

    Threads: used on the message thread; worker threads may read values (the framework's
    property set locks each access). The save timer runs on the message thread.
*/
class AppSettings : public juce::DeletedAtShutdown
{
public:
    /** The bit value of "VersionData" that says this program's build has reached its end of life. */
    static constexpr int versionExpiredBit = 16;

    ~AppSettings() override;

    //==============================================================================
    /**
        Opens the user file, unless it is open already, and removes "NormalExit" from it. Save
        files that a killed run left beside it ("<name>_temp<hex>.settings") are deleted first.
    */
    void initialiseProperties();

    /** Records the clean exit, saves what needs saving and closes the files. */
    void saveOnExit();

    /** Saves the user file, then the machine-wide one, where they have unsaved changes. */
    void saveIfNeeded();

    /** The framework's property sets; null before initialiseProperties and after saveOnExit. */
    juce::ApplicationProperties* getProperties() const noexcept { return properties.get(); }

    /** The user file, opened on first use; null when the settings are closed. */
    juce::PropertiesFile* getUserSettings() const;

    //==============================================================================
    /** <user or machine-wide application data>/"Brindlex"/[sub-folder/]<name>, created when missing. */
    juce::File getSettingsDirectory (bool user) const;

    /** <settings folder>/"Users Cache"/<user name>, created when missing; empty when the name
        cannot name a folder. */
    std::string getUserCacheFolder (const std::string& userName) const;

    /** The "Images" folder of the signed-in user's cache folder, created when missing; empty
        when the stored user name cannot name a folder. */
    std::string getUserImagesFolder() const;

    //==============================================================================
    std::string getUserId() const;
    void setUserId (const std::string& userId);

    std::string getUserName() const;
    void setUserName (const std::string& userName);

    /** The stored refresh token, unprotected; a value kept in clear is returned as it is. */
    std::string getApiRefreshToken() const;

    /** Stores the refresh token in the current user's protected form (empty stays empty). */
    void setApiRefreshToken (const std::string& token);

    /** The sign-in method: 0 user name and password form, 1 browser (the default). */
    int getLoginFlow() const;

    /** Stores the sign-in method, limited to 0..1. */
    void setLoginFlow (int loginFlow);

    /** "UseTestEndpoints": a set of bit values that select test services (0 when missing). */
    virtual int getUseTestEndpoints() const;

    /** Bit value versionExpiredBit of "VersionData": this program's build has reached its end of life. */
    bool isVersionExpired() const;

    /** Records whether the user's profile picture is in the cache ("ProfileImageCached" + name). */
    void setProfileImageCached (const std::string& userName, bool cached);

    //==============================================================================
    /** The address of one of the services: its setting when present, else the production one. */
    juce::String getServiceAddress (ServiceAddress address) const;

    /** A secret: the setting of that name when the file holds one, else the build's value. */
    juce::String getSecret (const juce::String& name) const;

    //==============================================================================
    std::string getProductId() const { return productCode.toStdString(); }
    void setProductId (const std::string& code) { productCode = juce::String (code); }

    std::string getOAuthClientId() const { return oauthClientId.toStdString(); }
    void setOAuthClientId (const std::string& clientId) { oauthClientId = juce::String (clientId); }

    std::string getOAuthClientSecret() const { return oauthClientSecret.toStdString(); }
    void setOAuthClientSecret (const std::string& secret) { oauthClientSecret = juce::String (secret); }

    std::string getAppName() const { return applicationName.toStdString(); }
    std::string getVersion() const { return version.toStdString(); }

protected:
    AppSettings (const juce::String& productCode,
                 const juce::String& applicationName,
                 const juce::String& version,
                 const juce::String& subFolder);

private:
    juce::String getStringValue (const juce::String& key) const;
    void setValue (const juce::String& key, const juce::var& value);

    juce::String productCode;
    juce::String applicationName;
    juce::String version;
    juce::String oauthClientId;
    juce::String oauthClientSecret;
    std::unique_ptr<juce::ApplicationProperties> properties;
    juce::String subFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSettings)
};
} // namespace zq::Settings
