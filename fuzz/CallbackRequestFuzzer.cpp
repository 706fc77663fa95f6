// What reaches the sign-in's local callback listener: the request head and its parameters.
#include "FuzzInput.h"

#include <zq/features/account/SignInManager.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using zq::Features::Account::SignInManager;

    const auto head = dorvane::fuzz::validTextOf (data, size);

    if (const auto request = SignInManager::parseRequestHead (head))
    {
        (void) request->isCallback();
        (void) request->getParameter ("code");
        (void) request->getParameter ("state");
    }

    (void) SignInManager::getCodeParameter (head);
    (void) SignInManager::statesMatch ("expected-state", head);
    return 0;
}
