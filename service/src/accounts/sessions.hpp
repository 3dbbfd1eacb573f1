#pragma once
// Sign-ins ("sessions") and their bearer tokens. Only hashes of tokens are
// stored. Refreshing rotates the refresh token; presenting a refresh token
// that was already rotated away ends the whole sign-in, because only a copy
// held by someone else can explain it. One exception: the same refresh
// repeated within a short grace, while its successor is still unused, is a
// client retrying after a lost answer; it gets that same successor (kept
// sealed for the grace only) with a fresh access token.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "accounts/crypto.hpp"
#include "core/clock.hpp"
#include "core/request.hpp"
#include "storage/database.hpp"

namespace veltra::accounts {

struct TokenPair {
    std::string access_token;
    std::string refresh_token;
    std::int64_t access_expires_at = 0;   // unix seconds
    std::int64_t refresh_expires_at = 0;  // unix seconds
};

enum class RefreshResult { rotated, unknown, reused, ended };

struct SessionPolicy {
    std::chrono::seconds access_ttl{15 * 60};
    std::chrono::seconds refresh_ttl{30 * 24 * 3600};
    std::chrono::seconds refresh_grace{10};
};

class Sessions {
public:
    // seal_key seals successor refresh tokens during the grace.
    Sessions(const core::Clock& clock, SessionPolicy policy, const crypto::Key& seal_key)
        : clock_(clock), policy_(policy), seal_key_(crypto::derive_key(seal_key, "refresh-successor"))
    {
    }

    TokenPair start(storage::Connection& c, std::int64_t user_id) const;
    std::optional<core::AuthUser> authenticate(storage::Connection& c, std::string_view access_token) const;
    // On rotated, out holds the new pair.
    RefreshResult refresh(storage::Connection& c, std::string_view refresh_token, TokenPair& out) const;
    void end(storage::Connection& c, std::int64_t session_id) const;
    // Ends every sign-in of the user but `keep_session_id`.
    void end_others(storage::Connection& c, std::int64_t user_id, std::int64_t keep_session_id) const;

private:
    TokenPair issue(storage::Connection& c, std::int64_t session_id, std::int64_t refresh_expires_at) const;
    void issue_access(storage::Connection& c, std::int64_t session_id, TokenPair& pair) const;
    // The successor of a rotated token (its row from refresh()), when the
    // rotation is within the grace and the successor is still unused.
    std::optional<std::string> unused_successor(storage::Connection& c, const storage::Row& token) const;
    void forget_successors(storage::Connection& c, std::int64_t session_id) const;

    const core::Clock& clock_;
    SessionPolicy policy_;
    crypto::Key seal_key_;
};

}  // namespace veltra::accounts
