/*
 * Verifies minisign signatures with libsodium. The signature arrives as base64 of a whole .minisig
 * file, and the public key as base64 of either the raw key blob or a .pub file. decodePublicKey
 * and decodeSignatureFile unpack and size-check them. verifyEnvelope then checks the algorithm,
 * the key id and the global signature over the trusted comment. verifySignature goes on to check
 * the data signature over the bytes, while verifiedTrustedComment stops after the envelope and
 * returns the authenticated comment without needing the data. Every public entry point initialises
 * libsodium first through a one-time static.
 */
#include "minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace veltra::updater {
namespace {

constexpr const char* kVerificationFailed = "The signature verification failed";
constexpr const char* kDifferentKey = "The signature was created with a different key than the one provided";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool ensureSodium()
{
    // sodium_init returns 0 on first success, 1 when already initialised and -1 on failure, hence
    // the >= 0 test; the static runs it once.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    return s;
}

// Splits on '\n' and drops a trailing '\r' from each line, so CRLF files work. A final newline
// adds no empty line, because the loop stops once the rest is empty: "a\r\nb\n" gives {"a", "b"}.
std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

std::string undecodable(std::string_view signature)
{
    return "The signature " + std::string(signature) + " could not be decoded, please check if it is a valid base64 string.";
}

}  // namespace

Result<std::string> base64Decode(std::string_view text)
{
    if (!ensureSodium()) return fail("libsodium could not be initialised");
    text = trim(text);
    // Upper bound for the output: every 4 base64 characters give at most 3 bytes, plus slack for
    // an unpadded tail; length receives the real size.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Empty input is refused explicitly. end must reach the end of the text, so any trailing
    // character the decoder stops at makes the whole decode fail.
    if (text.empty() ||
        sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return fail("invalid base64");
    }
    out.resize(length);
    return out;
}

Result<PublicKey> decodePublicKey(std::string_view base64)
{
    auto decoded = base64Decode(base64);
    if (!decoded) return fail("The public key could not be decoded, please check if it is a valid base64 string.");
    std::string raw = *decoded;
    // rfind with position 0 is a starts-with test, telling an encoded .pub file from a bare key
    // blob.
    if (raw.rfind("untrusted comment:", 0) == 0) {
        // The whole .pub file was encoded: its second line holds the key.
        auto fileLines = lines(raw);
        if (fileLines.size() < 2) return fail("The public key file has no key line");
        auto keyLine = base64Decode(fileLines[1]);
        if (!keyLine) return fail("The public key could not be decoded, please check if it is a valid base64 string.");
        raw = *keyLine;
    }
    // A minisign public key blob is 42 bytes: the "Ed" tag, an 8-byte key id at offset 2 and the
    // 32-byte Ed25519 key at offset 10.
    if (raw.size() != 42 || raw.compare(0, 2, "Ed") != 0) return fail("The public key is not a minisign Ed25519 key");
    PublicKey key;
    std::memcpy(key.keyId.data(), raw.data() + 2, 8);
    std::memcpy(key.key.data(), raw.data() + 10, 32);
    return key;
}

namespace {

// The parts of a .minisig file, decoded and checked for shape (not yet for validity).
struct SignatureFile {
    std::string sig;  // algorithm (2 bytes), key id (8), Ed25519 signature (64)
    std::string comment;
    std::string global;
};

Result<SignatureFile> decodeSignatureFile(std::string_view signature)
{
    auto file = base64Decode(signature);
    if (!file) return fail(undecodable(signature));
    auto fileLines = lines(*file);
    if (fileLines.size() < 4 || fileLines[0].rfind("untrusted comment:", 0) != 0 ||
        fileLines[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix) {
        return fail(undecodable(signature));
    }
    auto sigLine = base64Decode(fileLines[1]);
    auto globalLine = base64Decode(fileLines[3]);
    // 74 = 2-byte algorithm + 8-byte key id + 64-byte signature. This size check is what lets
    // verifyEnvelope and verifySignature index the blob at fixed offsets.
    if (!sigLine || !globalLine || sigLine->size() != 74 || globalLine->size() != crypto_sign_BYTES) {
        return fail(undecodable(signature));
    }
    return SignatureFile{*sigLine, std::string(fileLines[2].substr(kTrustedPrefix.size())), *globalLine};
}

// Checks the algorithm, the key id and the global signature, which binds the trusted comment to
// the data signature: what can be known without the signed data.
Result<void> verifyEnvelope(const SignatureFile& file, const PublicKey& key)
{
    const std::string& sig = file.sig;
    // "ED" marks a signature over a BLAKE2b hash of the data and "Ed" one over the data itself;
    // anything else is rejected.
    if (sig.compare(0, 2, "ED") != 0 && sig.compare(0, 2, "Ed") != 0) return fail(kVerificationFailed);
    if (!std::equal(key.keyId.begin(), key.keyId.end(), reinterpret_cast<const std::uint8_t*>(sig.data() + 2))) {
        return fail(kDifferentKey);
    }
    // The global signature covers the 64 signature bytes followed by the trusted comment text, so
    // changing either the comment or the data signature invalidates it.
    std::vector<unsigned char> global(sig.begin() + 10, sig.end());
    global.insert(global.end(), file.comment.begin(), file.comment.end());
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(file.global.data()), global.data(), global.size(),
                                    key.key.data()) != 0) {
        return fail(kVerificationFailed);
    }
    return {};
}

}  // namespace

Result<void> verifySignature(std::span<const std::uint8_t> data, std::string_view signature, std::string_view pubkey)
{
    if (!ensureSodium()) return fail("libsodium could not be initialised");
    auto key = decodePublicKey(pubkey);
    if (!key) return key.error();
    auto file = decodeSignatureFile(signature);
    if (!file) return file.error();
    // The envelope is checked before the data, so a wrong key or an altered comment is reported
    // without hashing the payload.
    if (auto envelope = verifyEnvelope(*file, *key); !envelope) return envelope;

    const bool prehashed = file->sig.compare(0, 2, "ED") == 0;
    const auto* sigBytes = reinterpret_cast<const unsigned char*>(file->sig.data() + 10);
    int status;
    if (prehashed) {
        // Prehashed mode uses the unkeyed 64-byte BLAKE2b digest of the whole data as the signed
        // message.
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
        status = crypto_sign_verify_detached(sigBytes, hash.data(), hash.size(), key->key.data());
    } else {
        status = crypto_sign_verify_detached(sigBytes, data.data(), data.size(), key->key.data());
    }
    if (status != 0) return fail(kVerificationFailed);
    return {};
}

// Lets the caller read the signed comment before fetching the signed data. The comment is
// authentic here, but nothing yet ties any bytes to it.
Result<std::string> verifiedTrustedComment(std::string_view signature, std::string_view pubkey)
{
    if (!ensureSodium()) return fail("libsodium could not be initialised");
    auto key = decodePublicKey(pubkey);
    if (!key) return key.error();
    auto file = decodeSignatureFile(signature);
    if (!file) return file.error();
    if (auto envelope = verifyEnvelope(*file, *key); !envelope) return envelope.error();
    return file->comment;
}

}  // namespace veltra::updater
