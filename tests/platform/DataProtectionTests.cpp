/*
 * Seals and opens values with the key kept in a per-user file, and checks damaged values, key
 * files and folders that must be refused, and a session bus that never replies. The fixture takes
 * the bus address out of a temporary environment and clears the process's key cache around each
 * test; a test that swaps the key or the environment midway clears the cache again itself. What
 * happened is read from the sealed value's size and second byte and from the mode, size and inode
 * of what lies on disk.
 */
#include <platform/DataProtection.h>
#include <platform/KnownFolders.h>

#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
juce::MemoryBlock bytesOf (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

// std::search returns the end when it finds nothing. An empty needle is found at the start, so it
// counts as contained in a haystack that isn't empty.
bool contains (const juce::MemoryBlock& haystack, const juce::MemoryBlock& needle)
{
    const auto* begin = static_cast<const char*> (haystack.getData());
    const auto* end = begin + haystack.getSize();
    const auto* first = static_cast<const char*> (needle.getData());
    return std::search (begin, end, first, first + needle.getSize()) != end;
}

// Uses lstat, so a symbolic link is described itself and not its target. The mask drops the file
// type and keeps the permission bits with setuid, setgid and sticky. For a missing file the zeroed
// struct gives 0.
mode_t modeOf (const juce::File& file)
{
    struct stat info
    {};
    ::lstat (file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 07777;
}

juce::File keyFileOf (const dorvane::test::TemporaryEnvironment& environment)
{
    return environment.getConfigHome().getChildFile ("Brindlex/.keys/data-protection.key");
}

// Without a session bus: the key lives in the per-user key file.
class DataProtectionWithoutKeyring : public testing::Test
{
protected:
    void SetUp() override
    {
        // Without a bus address the keyring can't be reached, and with the cache cleared no key
        // from an earlier test can stand in for the file.
        environment->unset ("DBUS_SESSION_BUS_ADDRESS");
        platform::detail::forgetCachedDataProtectionKeys();
    }

    void TearDown() override
    {
        platform::detail::forgetCachedDataProtectionKeys();
    }

    // Held by pointer so that a test can destroy the environment and build another one halfway
    // through, to act as a different user.
    std::unique_ptr<dorvane::test::TemporaryEnvironment> environment = std::make_unique<dorvane::test::TemporaryEnvironment>();
};

TEST_F (DataProtectionWithoutKeyring, RoundTripsWithAPrivateKeyFile)
{
    const auto clear = bytesOf ("refresh-token: 8f14e45fceea167a5a36dedd4bea2543");

    const auto sealed = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealed.has_value());
    EXPECT_FALSE (contains (*sealed, clear));
    // Looks for a fragment as well, since the search for the whole text would miss a value that
    // shows just a part of it.
    EXPECT_FALSE (contains (*sealed, bytesOf ("8f14e45f")));
    // Sealing adds a fixed 42 bytes: the 47 bytes of text here become 89.
    EXPECT_EQ (sealed->getSize(), clear.getSize() + 2 + 24 + 16);

    const auto keyFile = keyFileOf (*environment);
    ASSERT_TRUE (keyFile.existsAsFile());
    EXPECT_EQ (keyFile.getSize(), 32);
    EXPECT_EQ (modeOf (keyFile), 0600);
    EXPECT_EQ (modeOf (keyFile.getParentDirectory()), 0700);

    // A fresh nonce each time.
    const auto again = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (again.has_value());
    EXPECT_NE (*again, *sealed);

    EXPECT_EQ (platform::unprotectForCurrentUser (*sealed), clear);

    // A later run of the program reads the same key from the file.
    platform::detail::forgetCachedDataProtectionKeys();
    EXPECT_EQ (platform::unprotectForCurrentUser (*again), clear);

    const auto empty = platform::protectForCurrentUser ({});
    ASSERT_TRUE (empty.has_value());
    // An empty value opens to an empty block, which is not the same as no value at all, so
    // has_value is checked before the size.
    const auto openedEmpty = platform::unprotectForCurrentUser (*empty);
    ASSERT_TRUE (openedEmpty.has_value());
    EXPECT_EQ (openedEmpty->getSize(), 0u);
}

TEST_F (DataProtectionWithoutKeyring, AnotherUsersValueCannotBeOpened)
{
    const auto clear = bytesOf ("password");
    const auto sealedByOther = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealedByOther.has_value());

    // Another user: another home, another configuration folder, another key.
    environment.reset();
    // The old environment is already gone at this point. Assignment alone would build the new one
    // first and run the old one's destructor after it.
    environment = std::make_unique<dorvane::test::TemporaryEnvironment>();
    environment->unset ("DBUS_SESSION_BUS_ADDRESS");
    platform::detail::forgetCachedDataProtectionKeys();

    EXPECT_FALSE (platform::unprotectForCurrentUser (*sealedByOther).has_value());
    EXPECT_FALSE (keyFileOf (*environment).exists()) << "opening must not create a key";

    // Sealing creates this user's own key. The earlier value must stay closed even now that a key
    // file exists.
    const auto sealedHere = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealedHere.has_value());
    EXPECT_EQ (platform::unprotectForCurrentUser (*sealedHere), clear);
    EXPECT_FALSE (platform::unprotectForCurrentUser (*sealedByOther).has_value());
}

TEST_F (DataProtectionWithoutKeyring, DamagedValuesGiveNothing)
{
    const auto clear = bytesOf ("a small secret");
    const auto sealed = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealed.has_value());

    // Every single flipped bit, at every position.
    for (size_t i = 0; i < sealed->getSize(); ++i)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            // Damages a fresh copy each time, so exactly one bit differs from the original. The 14
            // characters of text seal to 14 + 42 = 56 bytes, which makes 448 flips, the two
            // leading bytes included.
            auto damaged = *sealed;
            static_cast<unsigned char*> (damaged.getData())[i] ^= (unsigned char) (1 << bit);
            EXPECT_FALSE (platform::unprotectForCurrentUser (damaged).has_value()) << "byte " << i << " bit " << bit;
        }
    }

    // Every truncation, and a value that is longer than it was.
    for (size_t length = 0; length < sealed->getSize(); ++length)
        EXPECT_FALSE (platform::unprotectForCurrentUser (juce::MemoryBlock (sealed->getData(), length)).has_value()) << length;

    auto longer = *sealed;
    longer.append ("x", 1);
    EXPECT_FALSE (platform::unprotectForCurrentUser (longer).has_value());

    // 64 zero bytes are more than the 42 that sealing adds, so this block can't be turned down for
    // its length alone. The clear text on the next line, at 14 bytes, is shorter than that.
    EXPECT_FALSE (platform::unprotectForCurrentUser (juce::MemoryBlock (64, true)).has_value());
    EXPECT_FALSE (platform::unprotectForCurrentUser (clear).has_value());

    // The undamaged value still opens, so the refusals above come from the damage and not from a
    // lost key.
    EXPECT_EQ (platform::unprotectForCurrentUser (*sealed), clear);
}

TEST_F (DataProtectionWithoutKeyring, RefusesKeyFilesThatAreNotPrivateAndNeverReplacesThem)
{
    const auto keyFile = keyFileOf (*environment);
    const auto keyFolder = keyFile.getParentDirectory();

    // Has the length of a real key, so a case that plants all 32 bytes must be refused for its
    // mode, owner or file type, not its size.
    const juce::MemoryBlock planted (juce::String::repeatedString ("k", 32).toRawUTF8(), 32);

    // The lambdas capture by reference and run later, inside the loop, once the key folder has
    // been emptied and made again. Each puts one kind of unacceptable entry at the key file's
    // path.
    const struct
    {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        { "readable by the group", [&] { keyFile.replaceWithData (planted.getData(), planted.getSize()); ::chmod (keyFile.getFullPathName().toRawUTF8(), 0640); } },
        { "readable by others", [&] { keyFile.replaceWithData (planted.getData(), planted.getSize()); ::chmod (keyFile.getFullPathName().toRawUTF8(), 0604); } },
        { "too short", [&] { keyFile.replaceWithData (planted.getData(), 16); ::chmod (keyFile.getFullPathName().toRawUTF8(), 0600); } },
        { "not readable", [&] { keyFile.replaceWithData (planted.getData(), planted.getSize()); ::chmod (keyFile.getFullPathName().toRawUTF8(), 0000); } },
        { "a symbolic link", [&] {
              const auto target = environment->getRoot().getChildFile ("elsewhere.key");
              // The target has the right size and mode 0600, which leaves the link itself as the
              // reason to refuse.
              target.replaceWithData (planted.getData(), planted.getSize());
              ::chmod (target.getFullPathName().toRawUTF8(), 0600);
              ::symlink (target.getFullPathName().toRawUTF8(), keyFile.getFullPathName().toRawUTF8()); } },
        { "a folder", [&] { keyFile.createDirectory(); } },
    };

    for (const auto& c : cases)
    {
        // root reads a mode-0000 file all the same.
        if (juce::String (c.name) == "not readable" && ::geteuid() == 0)
            continue;

        // Each case starts with no cached key and an empty 0700 folder, so neither an earlier key
        // nor the folder's mode can decide the result.
        platform::detail::forgetCachedDataProtectionKeys();
        keyFolder.deleteRecursively();
        ASSERT_TRUE (keyFolder.createDirectory());
        ::chmod (keyFolder.getFullPathName().toRawUTF8(), 0700);

        c.prepare();
        // The state before the call, taken with lstat so that the link case looks at the link. A
        // file swapped in by a rename could have the same size and mode, which is why the inode is
        // compared too.
        struct stat before
        {};
        ::lstat (keyFile.getFullPathName().toRawUTF8(), &before);

        EXPECT_FALSE (platform::protectForCurrentUser (bytesOf ("secret")).has_value()) << c.name;

        struct stat after
        {};
        ::lstat (keyFile.getFullPathName().toRawUTF8(), &after);
        EXPECT_EQ (after.st_ino, before.st_ino) << c.name << ": replaced";
        EXPECT_EQ (after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ (after.st_size, before.st_size) << c.name;
    }

    // Giving a file to another owner takes root, so this case runs only then.
    if (::geteuid() == 0)
    {
        // Not ours: owned by someone else, however private.
        platform::detail::forgetCachedDataProtectionKeys();
        keyFolder.deleteRecursively();
        ASSERT_TRUE (keyFolder.createDirectory());
        ::chmod (keyFolder.getFullPathName().toRawUTF8(), 0700);
        ASSERT_TRUE (keyFile.replaceWithData (planted.getData(), planted.getSize()));
        ::chmod (keyFile.getFullPathName().toRawUTF8(), 0600);
        // Size and mode are those of a good key file, so the owner alone is left as the reason to
        // refuse. The size check below shows that the file was not emptied.
        ASSERT_EQ (::chown (keyFile.getFullPathName().toRawUTF8(), 65534, 65534), 0);

        EXPECT_FALSE (platform::protectForCurrentUser (bytesOf ("secret")).has_value());
        EXPECT_EQ (keyFile.getSize(), 32);
    }
}

TEST_F (DataProtectionWithoutKeyring, RefusesAKeyFolderOthersCanEnter)
{
    const auto keyFolder = keyFileOf (*environment).getParentDirectory();
    // Made beforehand, because the mode of a folder that already exists is what is being tested.
    // With 0755 the sealing fails and no key is written into it.
    ASSERT_TRUE (keyFolder.createDirectory());
    ::chmod (keyFolder.getFullPathName().toRawUTF8(), 0755);

    EXPECT_FALSE (platform::protectForCurrentUser (bytesOf ("secret")).has_value());
    EXPECT_FALSE (keyFileOf (*environment).exists());
}
TEST_F (DataProtectionWithoutKeyring, ABusThatNeverAnswersCountsAsUnavailable)
{
    // A socket that takes connections and never says a word: the keyring look-up must give up
    // on its own and leave the key file to do the work.
    const auto socketPath = environment->getRoot().getChildFile ("silent-bus").getFullPathName();
    const auto listener = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE (listener, 0);

    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The byte count leaves out the terminating null, so it must be strictly smaller than the
    // array for the copy below to fit.
    ASSERT_LT (socketPath.getNumBytesAsUTF8(), sizeof (address.sun_path));
    std::strcpy (address.sun_path, socketPath.toRawUTF8());
    ASSERT_EQ (::bind (listener, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    // Nothing ever calls accept: the kernel queues up to the backlog, so a client's connect
    // succeeds and the client then waits for a reply that doesn't come.
    ASSERT_EQ (::listen (listener, 8), 0);

    // Puts back the address the fixture removed. No key has been cached since SetUp, so the next
    // call has to try this bus.
    environment->set ("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socketPath).toStdString());

    const auto clear = bytesOf ("secret");
    // Coming back at all is part of the check, since a look-up without a time limit would hang
    // here.
    const auto sealed = platform::protectForCurrentUser (clear);
    ASSERT_TRUE (sealed.has_value());
    EXPECT_EQ (static_cast<const unsigned char*> (sealed->getData())[1], 2) << "sealed with the key file's key";
    EXPECT_TRUE (keyFileOf (*environment).existsAsFile());
    EXPECT_EQ (platform::unprotectForCurrentUser (*sealed), clear);

    ::close (listener);
}
} // namespace
