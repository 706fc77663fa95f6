#include "SignInManager.h"

namespace zq::Features::Account
{
SignInManager::SignInManager (int newRequestId) :
    requestId (newRequestId)
{
}

SignInManager::~SignInManager() = default;

void SignInManager::startSignIn (void* parentWindow)
{
    // Opens nothing: the sign-in flows are not part of this stand-in.
    (void) parentWindow;
}
} // namespace zq::Features::Account
