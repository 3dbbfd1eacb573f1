#include "attendance/check_in_code.hpp"

#include <sodium.h>

namespace veltra::attendance {

namespace {

constexpr unsigned char kVersion = 1;
constexpr std::size_t kSigned = 17;  // version, token id, expiry, random
constexpr std::size_t kMacBytes = 16;
constexpr std::size_t kCodeBytes = kSigned + kMacBytes;
static_assert(sodium_base64_ENCODED_LEN(kCodeBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING) == kCodeChars + 1);

void put_u32(unsigned char* out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(v & 0xff);
        v >>= 8;
    }
}

std::uint32_t get_u32(const unsigned char* in)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | in[i];
    return v;
}

void mac_of(const accounts::crypto::Key& key, const unsigned char* signed_part, unsigned char* mac)
{
    crypto_generichash(mac, kMacBytes, signed_part, kSigned, key.data(), key.size());
}

bool url_safe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

accounts::crypto::Key code_key(const accounts::crypto::Key& service_key)
{
    return accounts::crypto::derive_key(service_key, "veltra attendance check-in code v1");
}

std::array<unsigned char, 8> random_part()
{
    std::array<unsigned char, 8> out{};
    randombytes_buf(out.data(), out.size());
    return out;
}

std::string random_part_hex(const std::array<unsigned char, 8>& random)
{
    return accounts::crypto::to_hex(random.data(), random.size());
}

std::string encode_code(const accounts::crypto::Key& key, const CodeParts& parts)
{
    unsigned char raw[kCodeBytes];
    raw[0] = kVersion;
    put_u32(raw + 1, parts.token_id);
    put_u32(raw + 5, parts.expires_at);
    std::copy(parts.random.begin(), parts.random.end(), raw + 9);
    mac_of(key, raw, raw + kSigned);
    char out[kCodeChars + 1];
    sodium_bin2base64(out, sizeof out, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return std::string(out, kCodeChars);
}

std::optional<CodeParts> read_code(const accounts::crypto::Key& key, std::string_view text)
{
    if (text.size() != kCodeChars) return std::nullopt;
    for (char c : text)
        if (!url_safe(c)) return std::nullopt;
    unsigned char raw[kCodeBytes];
    std::size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(raw, sizeof raw, text.data(), text.size(), nullptr, &len, &end,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
        len != kCodeBytes || end != text.data() + text.size())
        return std::nullopt;
    unsigned char expected[kMacBytes];
    mac_of(key, raw, expected);
    // The whole code is checked before its version: a forged code and an
    // unknown version look alike to the caller.
    if (sodium_memcmp(expected, raw + kSigned, kMacBytes) != 0 || raw[0] != kVersion) return std::nullopt;
    CodeParts parts;
    parts.token_id = get_u32(raw + 1);
    parts.expires_at = get_u32(raw + 5);
    std::copy(raw + 9, raw + kSigned, parts.random.begin());
    return parts;
}

}  // namespace veltra::attendance
