/*
 * Wraps liboath for time-based codes. initialize sets up liboath, which the other calls use.
 * generate_secret draws 20 raw bytes from libsodium, and base32 and provisioning_uri turn a secret
 * into what an authenticator app reads. verify checks a code with code_at against the steps around
 * now, skipping steps at or before the last one accepted.
 */
#include "accounts/totp.hpp"

#include <liboath/oath.h>
#include <sodium.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "accounts/crypto.hpp"

namespace veltra::accounts::totp {

void initialize()
{
    if (oath_init() != OATH_OK) throw std::runtime_error("liboath failed to initialise");
}

std::string generate_secret()
{
    std::string raw(20, '\0');
    randombytes_buf(raw.data(), raw.size());
    return raw;
}

std::string base32(std::string_view raw_secret)
{
    char* out = nullptr;
    size_t len = 0;
    if (oath_base32_encode(raw_secret.data(), raw_secret.size(), &out, &len) != OATH_OK)
        throw std::runtime_error("base32 encoding failed");
    std::string s(out, len);
    // oath_base32_encode allocates its output, so it is freed here before the '=' padding is
    // stripped. Example: 20 bytes encode to exactly 32 characters, with no padding to strip.
    std::free(out);
    while (!s.empty() && s.back() == '=') s.pop_back();
    return s;
}

std::string code_at(std::string_view raw_secret, std::int64_t unix_seconds)
{
    // kDigits + 1 leaves room for the terminating zero that liboath writes.
    char out[kDigits + 1] = {};
    // The 0 is the start time from which steps are counted.
    if (oath_totp_generate(raw_secret.data(), raw_secret.size(), static_cast<time_t>(unix_seconds), kStepSeconds, 0, kDigits,
                           out) != OATH_OK)
        throw std::runtime_error("TOTP generation failed");
    return out;
}

std::optional<std::int64_t> verify(std::string_view raw_secret, std::string_view code, std::int64_t unix_seconds,
                                   std::optional<std::int64_t> last_used_step)
{
    if (code.size() != kDigits) return std::nullopt;
    const std::int64_t now_step = unix_seconds / kStepSeconds;
    // Example at unix time 95: now_step is 3, so steps 2 to 4 are tried. With last_used_step 2,
    // only 3 and 4 remain, so a code once accepted cannot pass again.
    for (std::int64_t step = now_step - 1; step <= now_step + 1; ++step) {
        if (last_used_step && step <= *last_used_step) continue;
        // The comparison takes the same time whichever digit differs.
        if (crypto::equal_constant_time(code_at(raw_secret, step * kStepSeconds), code)) return step;
    }
    return std::nullopt;
}

namespace {
std::string percent_encode(std::string_view s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        // Unreserved characters and '@' pass through unchanged. Every other byte becomes %XX in
        // upper-case hex; for example, a space gives %20 and ':' gives %3A.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@') out.push_back(static_cast<char>(c));
        else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}
}  // namespace

std::string provisioning_uri(std::string_view base32_secret, std::string_view account, std::string_view issuer)
{
    // The issuer appears twice, as the label's prefix and as a parameter. The secret is inserted
    // as given, so it must already be base32.
    return "otpauth://totp/" + percent_encode(issuer) + ":" + percent_encode(account) + "?secret=" + std::string(base32_secret) +
           "&issuer=" + percent_encode(issuer) + "&algorithm=SHA1&digits=6&period=30";
}

}  // namespace veltra::accounts::totp
