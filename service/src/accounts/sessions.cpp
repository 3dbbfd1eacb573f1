/*
 * Stores sign-ins and their tokens by hash. start opens a session, and issue writes an access
 * token and a refresh token for it. authenticate maps a live access token to its user. refresh
 * rotates the refresh token and records on the old row the successor's hash, plus the successor
 * itself sealed with seal_key_. A repeat of a rotated token is answered from that sealed copy
 * while unused_successor accepts it; any other repeat ends the session. end and end_others revoke
 * sessions, drop their access tokens and clear sealed successors.
 */
#include "accounts/sessions.hpp"

#include "accounts/crypto.hpp"

namespace veltra::accounts {

void Sessions::issue_access(storage::Connection& c, std::int64_t session_id, TokenPair& pair) const
{
    pair.access_token = crypto::random_token();
    // Example with the default 15-minute access_ttl: a token issued at 1000 expires at 1900.
    pair.access_expires_at = core::unix_seconds(clock_.now()) + policy_.access_ttl.count();
    c.execute("INSERT INTO access_tokens (token_hash, session_id, expires_at) VALUES (?, ?, ?)",
              {crypto::token_hash(pair.access_token), session_id, pair.access_expires_at});
}

TokenPair Sessions::issue(storage::Connection& c, std::int64_t session_id, std::int64_t refresh_expires_at) const
{
    TokenPair pair;
    issue_access(c, session_id, pair);
    pair.refresh_token = crypto::random_token();
    // The refresh expiry comes from the caller, so a rotation keeps the session's original end
    // rather than extending it.
    pair.refresh_expires_at = refresh_expires_at;
    c.execute("INSERT INTO refresh_tokens (token_hash, session_id, created_at) VALUES (?, ?, ?)",
              {crypto::token_hash(pair.refresh_token), session_id, core::unix_seconds(clock_.now())});
    return pair;
}

TokenPair Sessions::start(storage::Connection& c, std::int64_t user_id) const
{
    const auto now = core::unix_seconds(clock_.now());
    const auto expires = now + policy_.refresh_ttl.count();
    // Sign-ins that are over keep nothing worth storing; their tokens go with them.
    c.execute("DELETE FROM sessions WHERE user_id = ? AND (expires_at <= ? OR revoked_at IS NOT NULL)", {user_id, now});
    auto row = c.query_one("INSERT INTO sessions (user_id, created_at, expires_at) VALUES (?, ?, ?) RETURNING id",
                           {user_id, now, expires});
    return issue(c, row->integer(0), expires);
}

std::optional<core::AuthUser> Sessions::authenticate(storage::Connection& c, std::string_view access_token) const
{
    const auto now = core::unix_seconds(clock_.now());
    // Every condition must hold: the access token unexpired, the session not revoked and not past
    // its own expiry. The comparisons are strict, so an expires_at equal to now is already
    // refused.
    auto row = c.query_one("SELECT s.id, u.id, u.is_admin FROM access_tokens a JOIN sessions s ON s.id = a.session_id "
                           "JOIN users u ON u.id = s.user_id "
                           "WHERE a.token_hash = ? AND a.expires_at > ? AND s.revoked_at IS NULL AND s.expires_at > ?",
                           {crypto::token_hash(access_token), now, now});
    if (!row) return std::nullopt;
    // Built from the user id, the session id and the admin flag, in that order.
    return core::AuthUser{row->integer(1), row->integer(0), row->integer(2) != 0};
}

RefreshResult Sessions::refresh(storage::Connection& c, std::string_view refresh_token, TokenPair& out) const
{
    const auto now = core::unix_seconds(clock_.now());
    const auto hash = crypto::token_hash(refresh_token);
    auto row = c.query_one("SELECT r.session_id, r.used_at, s.revoked_at, s.expires_at, r.successor_hash, r.successor_sealed "
                           "FROM refresh_tokens r JOIN sessions s ON s.id = r.session_id WHERE r.token_hash = ?",
                           {hash});
    if (!row) return RefreshResult::unknown;
    const auto session_id = row->integer(0);
    const auto expires_at = row->integer(3);
    // A revoked or expired session answers ended before anything is written, even when the token
    // was already used.
    if (!row->is_null(2) || expires_at <= now) return RefreshResult::ended;
    // Successors kept past their grace are of no use any more: drop them.
    c.execute("UPDATE refresh_tokens SET successor_sealed = NULL WHERE successor_sealed IS NOT NULL AND used_at < ?",
              {now - policy_.refresh_grace.count()});
    // used_at set means the token was rotated before. A retry within the grace gets the same
    // successor with a new access token; any other repeat ends the whole session.
    if (!row->is_null(1)) {
        if (auto successor = unused_successor(c, *row)) {
            issue_access(c, session_id, out);
            out.refresh_token = std::move(*successor);
            // The returned successor keeps the session's expiry, as the first rotation did.
            out.refresh_expires_at = expires_at;
            return RefreshResult::rotated;
        }
        end(c, session_id);
        return RefreshResult::reused;
    }
    // Conditional, so two instances presenting the same token at once cannot
    // both rotate it (on PostgreSQL the loser's transaction is run again and
    // takes the branch above).
    if (c.execute("UPDATE refresh_tokens SET used_at = ? WHERE token_hash = ? AND used_at IS NULL", {now, hash}).changes == 0) {
        end(c, session_id);
        return RefreshResult::reused;
    }
    // Expired access tokens of this sign-in are of no use any more.
    c.execute("DELETE FROM access_tokens WHERE session_id = ? AND expires_at <= ?", {session_id, now});
    // The token now spent was itself a successor: a retry of its predecessor
    // is no retry any more.
    c.execute("UPDATE refresh_tokens SET successor_sealed = NULL WHERE successor_hash = ?", {hash});
    // issue writes the new pair. The old row then records the successor's hash and sealed copy,
    // and its used_at set above dates the grace.
    out = issue(c, session_id, expires_at);
    c.execute("UPDATE refresh_tokens SET successor_hash = ?, successor_sealed = ? WHERE token_hash = ?",
              {crypto::token_hash(out.refresh_token), crypto::seal(seal_key_, out.refresh_token), hash});
    return RefreshResult::rotated;
}

std::optional<std::string> Sessions::unused_successor(storage::Connection& c, const storage::Row& token) const
{
    const auto now = core::unix_seconds(clock_.now());
    // Columns 4 and 5 are successor_hash and successor_sealed from the refresh query, and column 1
    // is used_at. Example with the default 10-second grace: a token used at 1000 yields its
    // successor through now 1010, and nothing from 1011 on.
    if (token.is_null(4) || token.is_null(5) || token.integer(1) + policy_.refresh_grace.count() < now) return std::nullopt;
    auto successor = c.query_one("SELECT used_at FROM refresh_tokens WHERE token_hash = ?", {token.text(4)});
    // A successor row that is gone or already used leaves nothing to hand back, so the caller ends
    // the session.
    if (!successor || !successor->is_null(0)) return std::nullopt;
    auto opened = crypto::open(seal_key_, token.text(5));
    // A successor that does not open with this key (another key, altered
    // row) is no retry the service can vouch for.
    if (!opened || crypto::token_hash(*opened) != token.text(4)) return std::nullopt;
    return opened;
}

// Only the sealed copies are cleared; successor_hash stays on each row.
void Sessions::forget_successors(storage::Connection& c, std::int64_t session_id) const
{
    c.execute("UPDATE refresh_tokens SET successor_sealed = NULL WHERE session_id = ? AND successor_sealed IS NOT NULL",
              {session_id});
}

void Sessions::end(storage::Connection& c, std::int64_t session_id) const
{
    const auto now = core::unix_seconds(clock_.now());
    // The revoked_at guard keeps the first revocation time when a session is ended twice.
    c.execute("UPDATE sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL", {now, session_id});
    // Refresh tokens are kept; the session's revoked_at alone makes refresh answer ended for them.
    c.execute("DELETE FROM access_tokens WHERE session_id = ?", {session_id});
    forget_successors(c, session_id);
}

void Sessions::end_others(storage::Connection& c, std::int64_t user_id, std::int64_t keep_session_id) const
{
    const auto now = core::unix_seconds(clock_.now());
    // Access tokens and sealed successors are cleared before the sessions are revoked. Both
    // subqueries select only sessions whose revoked_at is still null, so revoking first would
    // leave these rows in place.
    c.execute("DELETE FROM access_tokens WHERE session_id IN"
              " (SELECT id FROM sessions WHERE user_id = ? AND id <> ? AND revoked_at IS NULL)",
              {user_id, keep_session_id});
    c.execute("UPDATE refresh_tokens SET successor_sealed = NULL WHERE successor_sealed IS NOT NULL AND session_id IN"
              " (SELECT id FROM sessions WHERE user_id = ? AND id <> ? AND revoked_at IS NULL)",
              {user_id, keep_session_id});
    c.execute("UPDATE sessions SET revoked_at = ? WHERE user_id = ? AND id <> ? AND revoked_at IS NULL",
              {now, user_id, keep_session_id});
}

}  // namespace veltra::accounts
