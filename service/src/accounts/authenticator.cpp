/*
 * Answers the router's authentication questions from the database. Each method opens one read on
 * db_, forwards the connection and the caller's user id to sessions_ or the users functions, and
 * returns what the callback captured.
 */
#include "accounts/service.hpp"
#include "accounts/users.hpp"

namespace veltra::accounts {

std::optional<core::AuthUser> DatabaseAuthenticator::authenticate(std::string_view access_token)
{
    std::optional<core::AuthUser> user;
    // The read callback returns nothing, so the result is captured by reference; user stays empty
    // when sessions_.authenticate finds no one for the token.
    db_.read([&](storage::Connection& c) { user = sessions_.authenticate(c, access_token); });
    return user;
}

bool DatabaseAuthenticator::has_academy_role(const core::AuthUser& user, std::int64_t academy_id,
                                             const std::vector<std::string>& roles)
{
    bool ok = false;
    db_.read([&](storage::Connection& c) { ok = accounts::has_academy_role(c, user.id, academy_id, roles); });
    return ok;
}

bool DatabaseAuthenticator::has_academy_entry(const core::AuthUser& user, std::int64_t academy_id,
                                              const std::vector<std::string>& roles)
{
    bool ok = false;
    db_.read([&](storage::Connection& c) { ok = accounts::has_academy_entry(c, user.id, academy_id, roles); });
    return ok;
}

}  // namespace veltra::accounts
