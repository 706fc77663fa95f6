/*
 * Seals and opens values while a real keyring holds the key, and inspects or removes that key
 * directly through libsecret. The second byte of a sealed value tells which key was used, 1 for
 * the keyring's and 2 for the key file's, and the tests read it to see which way a call went. Keys
 * are cached in the process, so a test that changes the keyring or the bus address drops the cache
 * before its next call. The tests share one keyring, and the last one locks it, so it has to stay
 * last.
 */
#include <platform/DataProtection.h>
#include <platform/KnownFolders.h>

#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>

/*  Data protection against a real Secret Service: run by run-with-keyring.sh inside a private
    D-Bus session with an unlocked gnome-keyring daemon. */

namespace
{
// The keyring entry the platform layer keeps its key in.
const SecretSchema* getSchema()
{
    // Built once and kept for the life of the process. The braces zero the whole struct, and the
    // first attribute with a null name ends the list for libsecret.
    static const SecretSchema schema = [] {
        SecretSchema s {};
        s.name = "org.brindlex.Dorvane.DataProtection";
        // With no flags, a look-up matches the schema name as well as the attribute, so the name
        // has to agree with the one the entry was stored under.
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "purpose";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();

    return &schema;
}

// Gives an empty string both when there is no entry and when the look-up fails; callers can't tell
// the two apart.
juce::String lookUpStoredKey()
{
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync (getSchema(), nullptr, &error, "purpose", "data-protection-key", nullptr);

    if (error != nullptr)
        g_error_free (error);

    if (secret == nullptr)
        return {};

    const juce::String text (secret);
    // Freed after the JUCE string has copied the text. A secret from libsecret goes back through
    // its own function, which clears the memory first.
    secret_password_free (secret);
    return text;
}

// Clears the keyring entry but not the copy cached in the process, so a test that has already used
// the key must forget that too.
void removeStoredKey()
{
    secret_password_clear_sync (getSchema(), nullptr, nullptr, "purpose", "data-protection-key", nullptr);
}

juce::MemoryBlock bytesOf (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

// Reads the second byte without checking the size, so callers first make sure that sealing gave a
// value.
unsigned char keySourceOf (const juce::MemoryBlock& sealed)
{
    return static_cast<const unsigned char*> (sealed.getData())[1];
}

class DataProtectionWithKeyring : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so nothing touches a keyring
        // when the bus address is missing.
        ASSERT_NE (std::getenv ("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run through run-with-keyring.sh";
        platform::detail::forgetCachedDataProtectionKeys();
    }

    void TearDown() override
    {
        platform::detail::forgetCachedDataProtectionKeys();
    }

    juce::File getKeyFile() const
    {
        return platform::getUserApplicationDataFolder().getChildFile ("Brindlex/.keys/data-protection.key");
    }

    dorvane::test::TemporaryEnvironment environment;
};

TEST_F (DataProtectionWithKeyring, KeyComesFromTheKeyring)
{
    // Starts without an entry, so the key found further down must have been created by the sealing
    // call.
    removeStoredKey();

    const auto clear = bytesOf ("licence-token-2f9c");
    const auto sealed = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealed.has_value());

    EXPECT_EQ (keySourceOf (*sealed), 1) << "sealed with the keyring's key";
    EXPECT_FALSE (getKeyFile().exists()) << "no key file with a keyring";
    EXPECT_FALSE (platform::getUserApplicationDataFolder().getChildFile ("Brindlex").exists());

    const auto stored = lookUpStoredKey();
    // 64 hexadecimal digits stand for 32 bytes: the keyring stores text, so the key is kept there
    // in written-out form.
    EXPECT_EQ (stored.length(), 64);
    EXPECT_TRUE (stored.containsOnly ("0123456789abcdef"));

    EXPECT_EQ (platform::unprotectForCurrentUser (*sealed), clear);

    // A later run finds the same key in the keyring and keeps it.
    platform::detail::forgetCachedDataProtectionKeys();
    EXPECT_EQ (platform::unprotectForCurrentUser (*sealed), clear);

    // Sealing with a key already present must reuse it. A newly made one would replace the entry
    // and leave the first value closed for good.
    const auto sealedAgain = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealedAgain.has_value());
    EXPECT_EQ (keySourceOf (*sealedAgain), 1);
    EXPECT_EQ (lookUpStoredKey(), stored);
    EXPECT_FALSE (getKeyFile().exists());
}

TEST_F (DataProtectionWithKeyring, AValueFromAnotherKeyCannotBeOpened)
{
    const auto clear = bytesOf ("secret");
    const auto sealed = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealed.has_value());
    ASSERT_EQ (keySourceOf (*sealed), 1);

    // Another keyring key (as another user's would be).
    removeStoredKey();
    platform::detail::forgetCachedDataProtectionKeys();

    EXPECT_FALSE (platform::unprotectForCurrentUser (*sealed).has_value());
    EXPECT_TRUE (lookUpStoredKey().isEmpty()) << "opening must not create a key";

    // Sealing, unlike opening, creates a missing key. The new key differs from the removed one, so
    // the new value opens while the old one stays closed.
    const auto sealedNow = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealedNow.has_value());
    EXPECT_EQ (platform::unprotectForCurrentUser (*sealedNow), clear);
    EXPECT_FALSE (platform::unprotectForCurrentUser (*sealed).has_value());
}

TEST_F (DataProtectionWithKeyring, AKeyringValueNeedsTheKeyring)
{
    const auto clear = bytesOf ("secret");
    const auto sealed = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealed.has_value());
    ASSERT_EQ (keySourceOf (*sealed), 1);

    // Without the session bus the key file takes over, and only for its own values.
    platform::detail::forgetCachedDataProtectionKeys();
    environment.unset ("DBUS_SESSION_BUS_ADDRESS");

    EXPECT_FALSE (platform::unprotectForCurrentUser (*sealed).has_value());

    // Sealing falls back to the key file and creates it, marking the value with 2, so later
    // opening knows which key to ask for.
    const auto sealedWithFile = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealedWithFile.has_value());
    EXPECT_EQ (keySourceOf (*sealedWithFile), 2);
    EXPECT_TRUE (getKeyFile().existsAsFile());
    EXPECT_EQ (platform::unprotectForCurrentUser (*sealedWithFile), clear);
}

// Last: it leaves the collection locked (unlocking again would need a prompt).
TEST_F (DataProtectionWithKeyring, ALockedKeyringCountsAsUnavailable)
{
    const auto clear = bytesOf ("secret");
    const auto sealedBefore = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealedBefore.has_value());
    ASSERT_EQ (keySourceOf (*sealedBefore), 1);

    GError* error = nullptr;
    auto* service = secret_service_get_sync (SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_NE (service, nullptr);
    auto* collection = secret_collection_for_alias_sync (service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_NE (collection, nullptr);

    // The list borrows the collection: g_list_free releases the list's nodes alone, and the
    // collection is still needed for the check below before its own unref.
    GList* objects = g_list_append (nullptr, collection);
    secret_service_lock_sync (service, objects, nullptr, nullptr, &error);
    g_list_free (objects);
    ASSERT_EQ (error, nullptr);
    // Makes sure the lock took hold; against an open keyring the checks below would test nothing.
    ASSERT_TRUE (secret_collection_get_locked (collection));
    g_object_unref (collection);
    g_object_unref (service);

    // No prompt, no wait for one: the values sealed with the keyring's key stay closed, new
    // ones use the key file.
    platform::detail::forgetCachedDataProtectionKeys();
    EXPECT_FALSE (platform::unprotectForCurrentUser (*sealedBefore).has_value());

    const auto sealedNow = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealedNow.has_value());
    EXPECT_EQ (keySourceOf (*sealedNow), 2);
    EXPECT_EQ (platform::unprotectForCurrentUser (*sealedNow), clear);
}
} // namespace
