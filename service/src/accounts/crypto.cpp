/*
 * Thin wrappers over libsodium for the accounts service. They produce random tokens, digits and
 * keys, and hash bearer tokens with BLAKE2b so only the hex hash is stored. Passwords are hashed
 * with argon2id in libsodium's self-describing string, and small secrets are sealed as hex of
 * nonce, MAC and ciphertext. Per-purpose keys come from a keyed BLAKE2b of the purpose string.
 * initialize must have succeeded before any other function is used.
 */
#include "accounts/crypto.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace veltra::accounts::crypto {

namespace {
// argon2id at OWASP's minimum (19 MiB, two passes, one lane) or above.
constexpr unsigned long long kOpsLimit = 2;
// 19 MiB, which together with two passes is the cost every stored hash records in its encoded
// string.
constexpr std::size_t kMemLimit = 19 * 1024 * 1024;
// Fails the build if the pass count drops below what libsodium accepts.
static_assert(kOpsLimit >= crypto_pwhash_OPSLIMIT_MIN);
}  // namespace

void initialize()
{
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

std::string random_token()
{
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    // ENCODED_LEN counts the terminating NUL, so out holds 43 characters plus NUL, and returning
    // out copies up to that NUL.
    char out[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(out, sizeof out, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return out;
}

std::string to_hex(const unsigned char* data, std::size_t size)
{
    // sodium_bin2hex needs room for two characters per byte plus a NUL; pop_back then drops the
    // NUL, so 32 bytes give a 64-character string.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

std::string token_hash(std::string_view token)
{
    unsigned char h[32];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
    return to_hex(h, sizeof h);
}

std::string random_digits(std::size_t n)
{
    std::string out;
    out.reserve(n);
    // randombytes_uniform draws from 0..9 without modulo bias, so each digit is equally likely.
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>('0' + randombytes_uniform(10)));
    return out;
}

std::string hash_password(std::string_view password)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), kOpsLimit, kMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool verify_password(std::string_view encoded_hash, std::string_view password)
{
    std::string h(encoded_hash);  // needs a terminated string
    return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

Key random_key()
{
    Key k;
    randombytes_buf(k.data(), k.size());
    return k;
}

std::optional<Key> key_from_hex(std::string_view hex)
{
    Key k;
    std::size_t len = 0;
    // A 32-byte key is exactly 64 hex characters; any other length, a non-hex character or a short
    // decode yields nullopt.
    if (hex.size() != 64 || sodium_hex2bin(k.data(), k.size(), hex.data(), hex.size(), nullptr, &len, nullptr) != 0 ||
        len != k.size())
        return std::nullopt;
    return k;
}

std::string seal(const Key& key, std::string_view plaintext)
{
    // Layout is nonce, then MAC and ciphertext as crypto_secretbox_easy writes them; a 5-byte
    // secret gives 24 + 16 + 5 = 45 bytes, or 90 hex characters.
    std::vector<unsigned char> buf(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plaintext.size());
    unsigned char* nonce = buf.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(buf.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plaintext.data()),
                          plaintext.size(), nonce, key.data());
    return to_hex(buf.data(), buf.size());
}

std::optional<std::string> open(const Key& key, std::string_view sealed_hex)
{
    std::vector<unsigned char> buf(sealed_hex.size() / 2);
    std::size_t len = 0;
    if (sodium_hex2bin(buf.data(), buf.size(), sealed_hex.data(), sealed_hex.size(), nullptr, &len, nullptr) != 0)
        return std::nullopt;
    // Anything shorter than nonce plus MAC cannot be a sealed value.
    if (len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
    std::string out(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // Fails, giving nullopt, when the MAC does not match: a different key or altered bytes.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()), buf.data() + crypto_secretbox_NONCEBYTES,
                                   len - crypto_secretbox_NONCEBYTES, buf.data(), key.data()) != 0)
        return std::nullopt;
    return out;
}

Key derive_key(const Key& key, std::string_view purpose)
{
    Key out;
    // The purpose string is hashed under the service key, so each purpose yields a different key
    // while the same purpose always yields the same one.
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size(), key.data(),
                       key.size());
    return out;
}

std::string keyed_hash(const Key& key, std::string_view value)
{
    unsigned char h[32];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(value.data()), value.size(), key.data(), key.size());
    return to_hex(h, sizeof h);
}

bool equal_constant_time(std::string_view a, std::string_view b)
{
    // Lengths are compared first; sodium_memcmp then takes time depending only on the length, not
    // on where the bytes differ.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace veltra::accounts::crypto
