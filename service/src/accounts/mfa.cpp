/*
 * Second-factor storage for users. Setup seals a fresh TOTP secret into mfa_pending_secret with
 * pending backup codes, and confirmation promotes both to active. Sign-in codes are checked either
 * as TOTP codes, whose accepted time step is recorded so it cannot be reused, or as backup codes
 * marked used. Login challenges are random tokens stored only as their hash with an expiry and a
 * used mark; challenge_user reads one and consume_challenge spends it.
 */
#include "accounts/mfa.hpp"

#include <stdexcept>

#include "accounts/totp.hpp"

namespace veltra::accounts {

Enrolment Mfa::begin_setup(storage::Connection& c, const UserRecord& user) const
{
    const auto raw = totp::generate_secret();
    Enrolment e;
    e.secret = totp::base32(raw);
    e.qr_code_url = totp::provisioning_uri(e.secret, user.email, kIssuer);
    // Only the sealed raw secret is stored; the base32 form and URI go back to the caller once.
    c.execute("UPDATE users SET mfa_pending_secret = ? WHERE id = ?", {crypto::seal(key_, raw), user.id});
    // Unconfirmed codes from an earlier setup are dropped; active codes remain until confirmation.
    c.execute("DELETE FROM mfa_backup_codes WHERE user_id = ? AND pending = 1", {user.id});
    for (int i = 0; i < kBackupCodes; ++i) {
        auto code = crypto::random_digits(kBackupCodeDigits);
        // Only the keyed hash is kept, so the plain codes exist only in the returned Enrolment.
        c.execute("INSERT INTO mfa_backup_codes (user_id, code_hash, pending) VALUES (?, ?, 1)",
                  {user.id, crypto::keyed_hash(key_, code)});
        e.backup_codes.push_back(std::move(code));
    }
    return e;
}

bool Mfa::confirm_setup(storage::Connection& c, const UserRecord& user, const std::string& code) const
{
    if (!user.mfa_pending_secret) return false;
    auto raw = crypto::open(key_, *user.mfa_pending_secret);
    // Throws rather than returning false, since a wrong key is not the user's typing error.
    if (!raw) throw std::runtime_error("pending second-factor secret cannot be opened with the current key");
    auto step = totp::verify(*raw, code, core::unix_seconds(clock_.now()), std::nullopt);
    if (!step) return false;
    c.execute("UPDATE users SET mfa_enabled = 1, mfa_secret = mfa_pending_secret, mfa_pending_secret = NULL, "
              "mfa_last_step = ? WHERE id = ?",
              {*step, user.id});
    // Order matters: the old active codes go first, then the pending ones become active; swapped,
    // the new codes would be deleted too.
    c.execute("DELETE FROM mfa_backup_codes WHERE user_id = ? AND pending = 0", {user.id});
    c.execute("UPDATE mfa_backup_codes SET pending = 0 WHERE user_id = ?", {user.id});
    return true;
}

bool Mfa::check_code(storage::Connection& c, const UserRecord& user, const std::string& code) const
{
    if (!user.mfa_enabled || !user.mfa_secret) return false;
    const auto now = core::unix_seconds(clock_.now());
    // Code length selects the kind: authenticator codes have kDigits, backup codes
    // kBackupCodeDigits.
    if (code.size() == static_cast<std::size_t>(totp::kDigits)) {
        auto raw = crypto::open(key_, *user.mfa_secret);
        if (!raw) throw std::runtime_error("second-factor secret cannot be opened with the current key");
        auto last = c.query_one("SELECT mfa_last_step FROM users WHERE id = ?", {user.id});
        // The last accepted step is read fresh from the row, not from the possibly stale
        // UserRecord.
        auto step = totp::verify(*raw, code, now, last ? last->optional_integer(0) : std::nullopt);
        if (!step) return false;
        // Conditional: a step used meanwhile (through another instance) is refused.
        return c.execute("UPDATE users SET mfa_last_step = ? WHERE id = ? AND (mfa_last_step IS NULL OR mfa_last_step < ?)",
                         {*step, user.id, *step})
                   .changes > 0;
    }
    if (code.size() == kBackupCodeDigits) {
        // A single conditional update both checks and spends the code, so a code matches only
        // once.
        auto r = c.execute("UPDATE mfa_backup_codes SET used_at = ? WHERE user_id = ? AND code_hash = ? AND pending = 0 "
                           "AND used_at IS NULL",
                           {now, user.id, crypto::keyed_hash(key_, code)});
        return r.changes > 0;
    }
    return false;
}

void Mfa::disable(storage::Connection& c, std::int64_t user_id) const
{
    c.execute("UPDATE users SET mfa_enabled = 0, mfa_secret = NULL, mfa_pending_secret = NULL, mfa_last_step = NULL "
              "WHERE id = ?",
              {user_id});
    c.execute("DELETE FROM mfa_backup_codes WHERE user_id = ?", {user_id});
    c.execute("DELETE FROM mfa_challenges WHERE user_id = ?", {user_id});
}

std::string Mfa::create_challenge(storage::Connection& c, std::int64_t user_id) const
{
    const auto now = core::unix_seconds(clock_.now());
    auto token = crypto::random_token();
    // Expired challenges are pruned whenever a new one is made.
    c.execute("DELETE FROM mfa_challenges WHERE expires_at <= ?", {now});
    c.execute("INSERT INTO mfa_challenges (token_hash, user_id, expires_at) VALUES (?, ?, ?)",
              {crypto::token_hash(token), user_id, now + challenge_ttl_.count()});
    return token;
}

std::optional<std::int64_t> Mfa::challenge_user(storage::Connection& c, const std::string& token) const
{
    // Only reads; the challenge stays usable until consume_challenge marks it used.
    auto row = c.query_one("SELECT user_id FROM mfa_challenges WHERE token_hash = ? AND expires_at > ? AND used_at IS NULL",
                           {crypto::token_hash(token), core::unix_seconds(clock_.now())});
    if (!row) return std::nullopt;
    return row->integer(0);
}

bool Mfa::consume_challenge(storage::Connection& c, const std::string& token) const
{
    return c.execute("UPDATE mfa_challenges SET used_at = ? WHERE token_hash = ? AND used_at IS NULL",
                     {core::unix_seconds(clock_.now()), crypto::token_hash(token)})
               .changes > 0;
}

}  // namespace veltra::accounts
