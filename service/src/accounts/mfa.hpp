#pragma once
// Second factor: authenticator (TOTP) secrets sealed at rest, single-use
// backup codes stored as keyed hashes, and short-lived single-use login
// challenges.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounts/crypto.hpp"
#include "accounts/users.hpp"
#include "core/clock.hpp"
#include "storage/database.hpp"

namespace veltra::accounts {

struct Enrolment {
    std::string secret;       // base32, for typing into an app
    std::string qr_code_url;  // otpauth:// URI
    std::vector<std::string> backup_codes;
};

class Mfa {
public:
    static constexpr int kBackupCodes = 10;
    static constexpr std::size_t kBackupCodeDigits = 8;
    static constexpr const char* kIssuer = "Veltra Academy";

    Mfa(const core::Clock& clock, crypto::Key key, std::chrono::seconds challenge_ttl)
        : clock_(clock), key_(key), challenge_ttl_(challenge_ttl)
    {
    }

    // Replaces any unfinished setup; the factor is active only after confirm_setup.
    Enrolment begin_setup(storage::Connection& c, const UserRecord& user) const;
    // True when code matches the pending secret; the factor is then active.
    bool confirm_setup(storage::Connection& c, const UserRecord& user, const std::string& code) const;
    // An authenticator code (6 digits) or an unused backup code (8 digits);
    // a code that passes is spent.
    bool check_code(storage::Connection& c, const UserRecord& user, const std::string& code) const;
    void disable(storage::Connection& c, std::int64_t user_id) const;

    std::string create_challenge(storage::Connection& c, std::int64_t user_id) const;
    // The user of a challenge that is unexpired and unused.
    std::optional<std::int64_t> challenge_user(storage::Connection& c, const std::string& token) const;
    // False when the challenge was spent meanwhile (through another instance).
    bool consume_challenge(storage::Connection& c, const std::string& token) const;

private:
    const core::Clock& clock_;
    crypto::Key key_;
    std::chrono::seconds challenge_ttl_;
};

}  // namespace veltra::accounts
