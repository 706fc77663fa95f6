#pragma once

#include <string>

namespace zq::Features::Account
{
/**
    One interactive sign-in of the process-wide web-API client, owned by the application,
    which writes productKey and requestId before every startSignIn.

    This stand-in carries only that interface: it opens nothing (no browser, no form, no
    listener) and reports nothing, so a sign-in that it starts never completes.
*/
class SignInManager
{
public:
    explicit SignInManager (int requestId);
    ~SignInManager();

    /** Starts the configured sign-in flow over the given native parent window (may be null). */
    void startSignIn (void* parentWindow);

    /** Sent back with every completion status. */
    int requestId = 0;

    /** Selects the product named on the reply page; empty stands for the client's own. */
    std::string productKey;

    SignInManager (const SignInManager&) = delete;
    SignInManager& operator= (const SignInManager&) = delete;
};
} // namespace zq::Features::Account
