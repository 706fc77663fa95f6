#pragma once

/*
    The keys of the settings file, each written once here. A key is part of the stored format:
    a file written by an earlier build must still be read, so none may change its spelling.
    The service addresses have their keys beside their production values (ServiceAddress), and
    a secret's setting is named as the secret (BuildSecrets).
*/
namespace zq::Settings::Keys
{
/** The signed-in user's id. */
inline constexpr const char* userId = "UserId";

/** The signed-in user's name. */
inline constexpr const char* userName = "UserName";

/** The refresh token, in the current user's protected form. */
inline constexpr const char* apiRefreshToken = "ApiRefreshToken";

/** The sign-in method: 0 user name and password form, 1 browser. */
inline constexpr const char* loginFlow = "LoginFlow";

/** Bit values that select test services. */
inline constexpr const char* useTestEndpoints = "UseTestEndpoints";

/** Bit values of this build's state; 16 says that it has reached its end of life. */
inline constexpr const char* versionData = "VersionData";

/** Followed by a user name: whether that user's profile picture is in the cache. */
inline constexpr const char* profileImageCachedPrefix = "ProfileImageCached";

/** Present (true) only after a clean exit. */
inline constexpr const char* normalExit = "NormalExit";

/** When the program last closed cleanly (ISO 8601). */
inline constexpr const char* lastCloseTime = "LastCloseTime";

/** The product shown, by its catalog id. */
inline constexpr const char* clientId = "ClientId";

/** The build list's filters: add-ons, early-access builds and beta builds shown. */
inline constexpr const char* showAddOns = "ShowAddOns";
inline constexpr const char* showEarlyAccess = "ShowEA";
inline constexpr const char* showBeta = "ShowBeta";

/** The main window's position, size and state. */
inline constexpr const char* windowState = "WindowState";

/** The path of the last self-update installer downloaded. */
inline constexpr const char* installerPath = "InstallerPath";
} // namespace zq::Settings::Keys
