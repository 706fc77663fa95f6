#include "DorvaneApplication.h"

#include "KPXSettings.h"
#include "views/MainComponent.h"
#include "views/MainWindow.h"

#include <zq/features/account/SignInManager.h>

// The sign-in state: what the application does on each notification of the web-API client
// (all delivered on the message thread), and the views' two sign-in operations.

void DorvaneApplication::OnSignInRequired (int requestId)
{
    if (! doInternetCheck())
        return;

    // One manager for the whole run; every later request starts it again.
    if (signInManager == nullptr)
        signInManager = std::make_unique<zq::Features::Account::SignInManager> (requestId);

    signInManager->productKey = zq::VQAPI::kClientKeyDorvane;
    signInManager->requestId = requestId;

    tellObserver ("startSignIn " + juce::String (requestId));
    signInManager->startSignIn (mainWindow != nullptr ? mainWindow->getWindowHandle() : nullptr);
}

void DorvaneApplication::OnSignedIn (const std::string& userName, const std::string& userId)
{
    // The identity is stored whatever the connection: the refresh token that came with this
    // sign-in is stored too, and the two must name the same user.
    if (settings != nullptr)
    {
        settings->setUserName (userName);
        settings->setUserId (userId);
    }

    // Only the network follow-ups wait for the connection; they run once it returns.
    if (! doInternetCheck())
    {
        signInFollowUpPending = true;
        signInFollowUpUser = userName;
        return;
    }

    signInFollowUpPending = false;
    signInFollowUpUser.clear();

    tellObserver ("tryCacheProfileImageForUser " + juce::String::fromUTF8 (userName.c_str()));
    tryCacheProfileImageForUser (userName);
    requestUpdateChecks (false);
}

void DorvaneApplication::OnRefreshTokenReceived (const std::string& refreshToken)
{
    if (settings != nullptr)
        settings->setApiRefreshToken (refreshToken);

    const auto signedInNow = zq::VQAPI::ApiClient::GetInstance()->HasCredentials();
    callViews (juce::String ("setLoginStatus ") + (signedInNow ? "1" : "0") + " 0 0",
               [signedInNow] (MainComponent& views) { views.setLoginStatus (signedInNow, false, false); });

    tellObserver ("updateUserProfileImage");
    updateUserProfileImage();
}

void DorvaneApplication::OnAccessTokenRefreshed (const std::string&)
{
}

void DorvaneApplication::OnSignedOut()
{
    // The user's name and id stay for the next sign-in.
    if (settings != nullptr)
        settings->setApiRefreshToken ({});

    callViews ("setLoginStatus 0 0 0", [] (MainComponent& views) { views.setLoginStatus (false, false, false); });
}

void DorvaneApplication::OnAuthCompletionStatus (int, int)
{
}

void DorvaneApplication::requestSignIn()
{
    OnSignInRequired (-1);
}

void DorvaneApplication::signOut()
{
    zq::VQAPI::ApiClient::GetInstance()->SignOut();
    buildModel.clear();

    // Its own check finds the user signed out, ends the sequence and offers the sign-in.
    requestUpdateChecks (true);
    updateModel (currentProduct);
}
