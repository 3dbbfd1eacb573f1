#pragma once
// Time-based one-time passwords (RFC 6238): 6 digits, 30-second steps, one
// step of drift either way. Computation by liboath.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltra::accounts::totp {

constexpr int kDigits = 6;
constexpr int kStepSeconds = 30;

void initialize();

// 20 random bytes (the RFC's SHA-1 key size).
std::string generate_secret();
std::string base32(std::string_view raw_secret);

std::string code_at(std::string_view raw_secret, std::int64_t unix_seconds);

// The time step the code belongs to when it matches within one step of now
// and is later than last_used_step (a code is accepted once); else nothing.
std::optional<std::int64_t> verify(std::string_view raw_secret, std::string_view code, std::int64_t unix_seconds,
                                   std::optional<std::int64_t> last_used_step);

// otpauth://totp/<issuer>:<account>?secret=...&issuer=...&algorithm=SHA1&digits=6&period=30
std::string provisioning_uri(std::string_view base32_secret, std::string_view account, std::string_view issuer);

}  // namespace veltra::accounts::totp
