#pragma once

/*
    Data protection: sealing a small secret (a token, a password) so that only the same user can
    open it again, without asking the user anything.

    On Linux a random 32-byte key per user seals the data with authenticated encryption
    (XChaCha20-Poly1305). The key lives in the desktop's Secret Service (the login keyring),
    looked up with a short time-out and never with a prompt: a locked keyring, a missing session
    bus or a service that does not answer counts as unavailable. Without one, the key lives in a
    file only the user can read (mode 0600 in a 0700 folder under the user application-data
    folder), created once and never replaced. A sealed value records which of the two keys sealed
    it, and opening it uses that key only.

    Sealed layout: format byte, key-source byte, 24-byte nonce, cipher text with its 16-byte tag;
    the two leading bytes are authenticated too.
*/

#include <juce_core/juce_core.h>

#include <optional>

namespace platform
{
/** Seals the given bytes for the current user; nullopt when no key can be had. */
[[nodiscard]] std::optional<juce::MemoryBlock> protectForCurrentUser (const juce::MemoryBlock& clear);

/** Opens bytes sealed by protectForCurrentUser; nullopt for a damaged or foreign value or no key. */
[[nodiscard]] std::optional<juce::MemoryBlock> unprotectForCurrentUser (const juce::MemoryBlock& sealed);

namespace detail
{
/** Forgets the keys held in memory, so the next call looks them up again (for tests). */
void forgetCachedDataProtectionKeys();
} // namespace detail
} // namespace platform
