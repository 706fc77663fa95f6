#include "DorvaneApplication.h"

// The sign-in state handling: placeholders until it is built; a change of the sign-in state
// changes nothing here yet.

void DorvaneApplication::OnSignInRequired (int) {}
void DorvaneApplication::OnSignedIn (const std::string&, const std::string&) {}
void DorvaneApplication::OnRefreshTokenReceived (const std::string&) {}
void DorvaneApplication::OnAccessTokenRefreshed (const std::string&) {}
void DorvaneApplication::OnSignedOut() {}
void DorvaneApplication::OnAuthCompletionStatus (int, int) {}
void DorvaneApplication::requestSignIn() {}
void DorvaneApplication::signOut() {}
