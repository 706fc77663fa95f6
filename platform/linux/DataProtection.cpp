/*
 * Seals and opens byte blocks with a key held in the keyring or, failing that, in a key file.
 * Sealing may create a key in either place; opening follows the source byte of the sealed value
 * and creates nothing. Both take their key through one process-wide cache and hold its lock during
 * the look-up, so a slow keyring also delays other callers. Keyring calls run on a worker thread
 * that shares one reference-counted request with its caller, which lets the caller give up at the
 * time-out.
 */
#include <platform/DataProtection.h>

#include <platform/KnownFolders.h>

#include <libsecret/secret.h>
#include <sodium.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
// Opening refuses any other first byte, so changing this makes values already stored unreadable.
constexpr unsigned char sealedFormat = 0xB1;
// Both source numbers are written into sealed values and must keep their meaning.
constexpr unsigned char keyringKeySource = 1;
constexpr unsigned char fileKeySource = 2;

constexpr size_t headerSize = 2;
constexpr size_t keySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr size_t nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;

// Covers the whole conversation, from connecting to reading back a new key, not each call in it.
constexpr auto keyringTimeout = std::chrono::seconds (2);
// The search matches on schema name and purpose; after a change to either, an existing key is no
// longer found.
constexpr const char* schemaName = "org.brindlex.Dorvane.DataProtection";
constexpr const char* purposeAttribute = "purpose";
constexpr const char* purposeValue = "data-protection-key";
constexpr const char* keyringLabel = "Dorvane data protection key";

//==============================================================================
// A key, wiped wherever a copy of it goes.
struct KeyBytes
{
    KeyBytes() = default;
    KeyBytes (const KeyBytes&) = default;
    KeyBytes& operator= (const KeyBytes&) = default;
    // Unlike a plain memset at the end of a lifetime, sodium_memzero is not optimised away.
    ~KeyBytes() { sodium_memzero (bytes.data(), bytes.size()); }

    std::array<unsigned char, keySize> bytes {};
};

bool isSodiumReady()
{
    // Runs once even when threads race here. sodium_init gives 1 when the library was already set
    // up, which counts as ready too.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

//==============================================================================
// The Secret Service: reached only where a session bus can be, with a time-out, never with a
// prompt (locked items and collections count as unavailable).

enum class KeyringStatus
{
    found,
    // The search worked and found nothing: the one answer that lets a key be created.
    absent,
    unavailable
};

struct KeyringAnswer
{
    // Starting as unavailable makes each early "return {}" below report a failure.
    KeyringStatus status = KeyringStatus::unavailable;
    KeyBytes key;
};

bool mayHaveSessionBus()
{
    if (const char* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != 0)
        return true;

    // Without the variable, the bus library looks for the per-user bus socket; we do not
    // let it fall back to starting a bus of its own.
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
    {
        struct stat info
        {};
        const auto socketPath = std::string (runtime) + "/bus";
        // A socket here only suggests a bus; whether anything answers is left to the time-out.
        return ::stat (socketPath.c_str(), &info) == 0 && S_ISSOCK (info.st_mode);
    }

    return false;
}

const SecretSchema* getSchema()
{
    // Static because the library is handed a pointer to it. The zeroed remainder matters: the null
    // name after the first attribute ends the list.
    static const SecretSchema schema = [] {
        SecretSchema s {};
        s.name = schemaName;
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = purposeAttribute;
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();

    return &schema;
}

// Owners of the library's reference-counted objects.
struct GObjectDeleter
{
    void operator() (gpointer object) const noexcept { g_object_unref (object); }
};
struct HashTableDeleter
{
    void operator() (GHashTable* table) const noexcept { g_hash_table_unref (table); }
};
struct ValueDeleter
{
    void operator() (SecretValue* value) const noexcept { secret_value_unref (value); }
};
struct ItemListDeleter
{
    void operator() (GList* list) const noexcept { g_list_free_full (list, g_object_unref); }
};

template <typename Type>
using GObjectPtr = std::unique_ptr<Type, GObjectDeleter>;

// Creates and unlocks nothing. An error, a locked item, a missing secret or a text that is no key
// all give unavailable.
KeyringAnswer findKeyringKey (SecretService* service, GHashTable* attributes, GCancellable* cancellable)
{
    GError* error = nullptr;
    // Without SECRET_SEARCH_ALL at most one item comes back, so the head of the list is the whole
    // result. Without SECRET_SEARCH_UNLOCK a locked item stays locked and no prompt appears.
    std::unique_ptr<GList, ItemListDeleter> items (
        secret_service_search_sync (service, getSchema(), attributes, SECRET_SEARCH_LOAD_SECRETS, cancellable, &error));

    // A failed search must not pass for an empty one: absent would lead to a new key replacing one
    // that may exist.
    if (error != nullptr)
    {
        g_error_free (error);
        return {};
    }

    if (items == nullptr)
        return { KeyringStatus::absent, {} };

    auto* item = static_cast<SecretItem*> (items->data);

    if (secret_item_get_locked (item))
        return {};

    std::unique_ptr<SecretValue, ValueDeleter> value (secret_item_get_secret (item));

    if (value == nullptr)
        return {};

    const auto* text = secret_value_get_text (value.get());

    KeyringAnswer answer;
    size_t length = 0;

    // The key is stored as 64 hex digits. A text of 60 digits decodes to 30 bytes and fails the
    // length test; 66 digits do not fit the array, so sodium_hex2bin itself fails.
    if (text == nullptr
        || sodium_hex2bin (answer.key.bytes.data(), answer.key.bytes.size(), text, std::strlen (text), nullptr, &length, nullptr) != 0
        || length != keySize)
    {
        // Not a key of ours: leave it alone and do without the keyring.
        return {};
    }

    answer.status = KeyringStatus::found;
    return answer;
}

KeyringAnswer storeKeyringKey (SecretService* service, GHashTable* attributes, GCancellable* cancellable)
{
    GError* error = nullptr;
    GObjectPtr<SecretCollection> collection (
        secret_collection_for_alias_sync (service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &error));

    // The pointer is cleared as well as freed, because the create call below takes the same
    // variable and GLib expects it to be null.
    if (error != nullptr)
        g_error_free (std::exchange (error, nullptr));

    if (collection == nullptr || secret_collection_get_locked (collection.get()))
        return {};

    KeyBytes key;
    randombytes_buf (key.bytes.data(), key.bytes.size());

    // Two digits for each of the 32 bytes and a closing NUL: 65 characters, of which 64 are
    // stored.
    std::array<char, keySize * 2 + 1> hex {};
    sodium_bin2hex (hex.data(), hex.size(), key.bytes.data(), key.bytes.size());

    std::unique_ptr<SecretValue, ValueDeleter> value (secret_value_new (hex.data(), (gssize) (keySize * 2), "text/plain"));
    // The secret value holds its own copy, so the local text can be wiped at once.
    sodium_memzero (hex.data(), hex.size());

    // With REPLACE, an item of the same attributes takes the new value instead of gaining a twin.
    GObjectPtr<SecretItem> item (secret_item_create_sync (collection.get(), getSchema(), attributes, keyringLabel,
                                                          value.get(), SECRET_ITEM_CREATE_REPLACE, cancellable, &error));

    if (error != nullptr)
        g_error_free (error);

    if (item == nullptr)
        return {};

    // Read back what is stored, so that two programs creating a key at once agree on one.
    return findKeyringKey (service, attributes, cancellable);
}

// Uses blocking calls, so it belongs on the worker thread; cancelling the cancellable is what
// makes them return early.
KeyringAnswer talkToKeyring (bool createIfMissing, GCancellable* cancellable)
{
    GError* error = nullptr;
    GObjectPtr<SecretService> service (secret_service_get_sync (SECRET_SERVICE_NONE, cancellable, &error));

    if (error != nullptr)
        g_error_free (error);

    if (service == nullptr)
        return {};

    // The closing nullptr ends the variadic list of names and values.
    std::unique_ptr<GHashTable, HashTableDeleter> attributes (
        secret_attributes_build (getSchema(), purposeAttribute, purposeValue, nullptr));

    if (attributes == nullptr)
        return {};

    auto answer = findKeyringKey (service.get(), attributes.get(), cancellable);

    if (answer.status == KeyringStatus::absent && createIfMissing)
        answer = storeKeyringKey (service.get(), attributes.get(), cancellable);

    return answer;
}

// One conversation with the keyring on a worker thread. When it takes too long it is
// cancelled and left to finish on its own; it only touches this shared request.
struct KeyringRequest
{
    KeyringRequest() :
        cancellable (g_cancellable_new())
    {}
    ~KeyringRequest() { g_object_unref (cancellable); }

    GCancellable* cancellable;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    // Written under the lock before done is set, and read by the waiting side only after it has
    // seen done.
    KeyringAnswer answer;

    JUCE_DECLARE_NON_COPYABLE (KeyringRequest)
};

// The lambda holds its own shared pointer to the request, so a worker that outlives this call
// still writes to valid memory.
KeyringAnswer askKeyring (bool createIfMissing)
{
    auto request = std::make_shared<KeyringRequest>();
    std::thread worker;

    try
    {
        worker = std::thread ([request, createIfMissing] {
            auto answer = talkToKeyring (createIfMissing, request->cancellable);
            const std::scoped_lock guard (request->lock);
            request->answer = answer;
            request->done = true;
            request->finished.notify_all();
        });
    }
    catch (const std::system_error&)
    {
        // No thread could be started. The worker object is then empty and needs no join.
        return {};
    }

    std::unique_lock guard (request->lock);

    // The predicate covers both a wake-up without cause and an answer that arrived before the wait
    // began.
    if (! request->finished.wait_for (guard, keyringTimeout, [&] { return request->done; }))
    {
        // Unlocking lets the worker store its late answer. It is detached because a join would
        // wait for the very call that is too slow, and destroying a joinable thread would end the
        // program.
        guard.unlock();
        g_cancellable_cancel (request->cancellable);
        worker.detach();
        return {};
    }

    auto answer = request->answer;
    guard.unlock();
    // This join is short: having set done, the worker only has to unlock and let go of the
    // request.
    worker.join();
    return answer;
}

//==============================================================================
// The fallback: a key file only the user can read, created once, never replaced.

juce::File getKeyFolder()
{
    return getUserApplicationDataFolder().getChildFile ("Brindlex").getChildFile (".keys");
}

juce::File getKeyFile()
{
    return getKeyFolder().getChildFile ("data-protection.key");
}

bool isPrivateAndOurs (const struct stat& info)
{
    // Modes 0600 and 0700 pass; 0640 fails, as its group read bit survives the mask.
    return info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// write() may take less than it is offered: after 20 of 32 bytes the loop goes on with the
// remaining 12. A result of zero counts as failure, so the loop cannot spin.
bool writeAll (int fd, const unsigned char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        size -= (size_t) written;
    }

    return true;
}

enum class KeyFileStatus
{
    read,
    // The one status that allows a key file to be created.
    missing,
    // Something is there but fails the checks, or opening or reading failed; it is left alone and
    // no key is made.
    refused
};

// Checks the open descriptor rather than the path, so the file examined is the file read. Unless
// the result is read, the key may be partly filled and must not be used.
KeyFileStatus readKeyFile (const juce::File& file, KeyBytes& key)
{
    // With O_NOFOLLOW a symbolic link in the file's place fails with ELOOP, which gives refused,
    // not missing.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return errno == ENOENT ? KeyFileStatus::missing : KeyFileStatus::refused;

    struct stat info
    {};
    auto ok = ::fstat (fd, &info) == 0
              && S_ISREG (info.st_mode)
              && isPrivateAndOurs (info)
              && info.st_size == (off_t) keySize;

    size_t total = 0;

    while (ok && total < keySize)
    {
        const auto got = ::read (fd, key.bytes.data() + total, keySize - total);

        if (got < 0 && errno == EINTR)
            continue;

        // Also reached when the file ends early, having shrunk since its size was checked.
        if (got <= 0)
            ok = false;
        else
            total += (size_t) got;
    }

    ::close (fd);
    return ok ? KeyFileStatus::read : KeyFileStatus::refused;
}

bool makePrivateFolder (const juce::File& folder)
{
    if (! folder.getParentDirectory().createDirectory())
        return false;

    const auto path = folder.getFullPathName();

    // The mode is given at creation, so the folder is never open to others, even briefly. One that
    // already exists must pass the check below.
    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return false;

    struct stat info
    {};
    // lstat does not follow links, so a link to a private folder is refused too.
    return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && isPrivateAndOurs (info);
}

std::optional<KeyBytes> createKeyFile (const juce::File& file)
{
    const auto folder = file.getParentDirectory();

    if (! makePrivateFolder (folder))
        return std::nullopt;

    KeyBytes key;
    randombytes_buf (key.bytes.data(), key.bytes.size());

    // Written in full under a fresh name, then linked into place: a reader sees no key file or a
    // whole one, and link() never replaces a key file that another process made meanwhile.
    std::array<unsigned char, 8> suffix {};
    randombytes_buf (suffix.data(), suffix.size());
    // Eight random bytes become 16 hex digits; group size 0 leaves out the spaces.
    const auto temporary = folder.getChildFile (".new-" + juce::String::toHexString (suffix.data(), (int) suffix.size(), 0));
    const auto temporaryPath = temporary.getFullPathName();

    // O_EXCL fails on a name already in use, and 0600 is what readKeyFile later insists on.
    const auto fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (fd < 0)
        return std::nullopt;

    // Synced before linking, so that the final name does not come to stand for data a crash could
    // still lose.
    const auto written = writeAll (fd, key.bytes.data(), key.bytes.size()) && ::fsync (fd) == 0;
    const auto closed = ::close (fd) == 0;

    const auto linked = written && closed && ::link (temporaryPath.toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
    // Saved before unlink can change errno. It describes link() only if that was called, which is
    // why written and closed are tested again below.
    const auto linkError = errno;
    ::unlink (temporaryPath.toRawUTF8());

    // Unlinking took away only the temporary name; the key file is the same file under its second
    // name.
    if (linked)
        return key;

    if (written && closed && linkError == EEXIST)
    {
        // Another process was first: use its key.
        KeyBytes theirs;

        if (readKeyFile (file, theirs) == KeyFileStatus::read)
            return theirs;
    }

    return std::nullopt;
}

//==============================================================================
struct KeyCache
{
    // Stays locked while a key is fetched or created, so two threads cannot do so at once.
    std::mutex lock;
    std::optional<KeyBytes> keyringKey;
    // Remembers a failure until the keys are forgotten, so the time-out is paid once rather than
    // at each call. A keyring that appears later goes unnoticed until then.
    bool keyringUnavailable = false;
    std::optional<KeyBytes> fileKey;
};

KeyCache& getKeyCache()
{
    static KeyCache cache;
    return cache;
}

// Both look-ups expect the cache's lock to be held.
std::optional<KeyBytes> getKeyringKey (KeyCache& cache, bool createIfMissing)
{
    // When the keyring is marked unavailable, keyringKey is empty and this returns nullopt.
    if (cache.keyringKey.has_value() || cache.keyringUnavailable)
        return cache.keyringKey;

    if (! mayHaveSessionBus())
    {
        cache.keyringUnavailable = true;
        return std::nullopt;
    }

    const auto answer = askKeyring (createIfMissing);

    // Absent matches neither branch, so nothing is remembered and a later call that may create a
    // key still can.
    if (answer.status == KeyringStatus::found)
        cache.keyringKey = answer.key;
    else if (answer.status == KeyringStatus::unavailable)
        cache.keyringUnavailable = true;

    return cache.keyringKey;
}

std::optional<KeyBytes> getFileKey (KeyCache& cache, bool createIfMissing)
{
    if (cache.fileKey.has_value())
        return cache.fileKey;

    const auto file = getKeyFile();
    KeyBytes key;
    const auto status = readKeyFile (file, key);

    // A refused file gives no key and is not overwritten. Failures are not cached, so the next
    // call tries the file again.
    if (status == KeyFileStatus::read)
        cache.fileKey = key;
    else if (status == KeyFileStatus::missing && createIfMissing)
        cache.fileKey = createKeyFile (file);

    return cache.fileKey;
}
} // namespace

//==============================================================================
std::optional<juce::MemoryBlock> protectForCurrentUser (const juce::MemoryBlock& clear)
{
    if (! isSodiumReady())
        return std::nullopt;

    std::optional<KeyBytes> key;
    auto source = keyringKeySource;

    {
        auto& cache = getKeyCache();
        const std::scoped_lock guard (cache.lock);

        key = getKeyringKey (cache, true);

        if (! key.has_value())
        {
            key = getFileKey (cache, true);
            // Has to change together with the key, since opening chooses its key by this byte
            // alone.
            source = fileKeySource;
        }
    }

    if (! key.has_value())
        return std::nullopt;

    // Ten clear bytes make 2 + 24 + 10 + 16 = 52 sealed bytes.
    juce::MemoryBlock sealed (headerSize + nonceSize + clear.getSize() + tagSize, true);
    auto* out = static_cast<unsigned char*> (sealed.getData());

    out[0] = sealedFormat;
    out[1] = source;
    // Each value needs a fresh nonce under the same key; 24 random bytes make a repeat practically
    // impossible without keeping a counter.
    randombytes_buf (out + headerSize, nonceSize);

    // An empty block may have no storage; the cipher wants a valid pointer all the same.
    unsigned char nothing = 0;
    const auto* message = clear.getSize() > 0 ? static_cast<const unsigned char*> (clear.getData()) : &nothing;

    unsigned long long sealedLength = 0;

    // Cipher text and tag are written straight behind the nonce. The null argument is a secret
    // nonce, which this construction does not use.
    if (crypto_aead_xchacha20poly1305_ietf_encrypt (out + headerSize + nonceSize, &sealedLength,
                                                    message, clear.getSize(),
                                                    out, headerSize,
                                                    nullptr, out + headerSize, key->bytes.data())
            != 0
        || sealedLength != clear.getSize() + tagSize)
    {
        return std::nullopt;
    }

    return sealed;
}

std::optional<juce::MemoryBlock> unprotectForCurrentUser (const juce::MemoryBlock& sealed)
{
    // An empty block seals to 42 bytes, the least accepted. The test also keeps the unsigned
    // subtractions below from wrapping.
    if (! isSodiumReady() || sealed.getSize() < headerSize + nonceSize + tagSize)
        return std::nullopt;

    const auto* in = static_cast<const unsigned char*> (sealed.getData());

    if (in[0] != sealedFormat || (in[1] != keyringKeySource && in[1] != fileKeySource))
        return std::nullopt;

    std::optional<KeyBytes> key;

    {
        auto& cache = getKeyCache();
        const std::scoped_lock guard (cache.lock);
        // Creation is off because a new key could not open a value sealed earlier.
        key = in[1] == keyringKeySource ? getKeyringKey (cache, false) : getFileKey (cache, false);
    }

    if (! key.has_value())
        return std::nullopt;

    // Of 52 sealed bytes, 26 are cipher text with tag, which leaves 10 clear bytes.
    const auto cipherLength = sealed.getSize() - headerSize - nonceSize;
    juce::MemoryBlock clear (cipherLength - tagSize, true);

    unsigned char nothing = 0;
    auto* destination = clear.getSize() > 0 ? static_cast<unsigned char*> (clear.getData()) : &nothing;
    unsigned long long clearLength = 0;

    // Fails when the key is wrong or when header, nonce, text or tag was altered; no partial text
    // is returned.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt (destination, &clearLength,
                                                    nullptr,
                                                    in + headerSize + nonceSize, cipherLength,
                                                    in, headerSize,
                                                    in + headerSize, key->bytes.data())
        != 0)
    {
        return std::nullopt;
    }

    return clear;
}

namespace detail
{
// Resetting the optionals destroys the keys and thereby wipes them; the stored ones stay. Clearing
// the unavailable mark gives the keyring another try.
void forgetCachedDataProtectionKeys()
{
    auto& cache = getKeyCache();
    const std::scoped_lock guard (cache.lock);
    cache.keyringKey.reset();
    cache.keyringUnavailable = false;
    cache.fileKey.reset();
}
} // namespace detail
} // namespace platform
