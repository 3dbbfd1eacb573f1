/*
 * Reads memberships from user_roles: one user's entry in one academy, whether an academy exists,
 * and the academies a user is in, filtered by status. Each function runs on the caller's
 * connection, so it joins whatever read or transaction the caller has open.
 */
#include "academies/membership.hpp"

#include <algorithm>

#include "accounts/users.hpp"

namespace veltra::academies {

std::optional<Membership> membership(storage::Connection& c, std::int64_t user_id, std::int64_t academy_id)
{
    auto row = c.query_one("SELECT role, status, created_at, updated_at FROM user_roles WHERE user_id = ? AND academy_id = ?",
                           {user_id, academy_id});
    if (!row) return std::nullopt;
    return Membership{row->text(0), row->text(1), row->text(2), row->text(3)};
}

bool academy_exists(storage::Connection& c, std::int64_t academy_id)
{
    return c.query_one("SELECT 1 FROM academies WHERE id = ?", {academy_id}).has_value();
}

std::optional<std::vector<std::int64_t>> member_academies(storage::Connection& c, std::int64_t user_id,
                                                          const std::vector<std::string>& statuses)
{
    // The user check comes first so that an unknown user gives nullopt, while a known user with no
    // entries gives an empty list.
    if (!accounts::user_exists(c, user_id)) return std::nullopt;
    std::vector<std::int64_t> out;
    for (const auto& row : c.query("SELECT academy_id, status FROM user_roles WHERE user_id = ? ORDER BY academy_id", {user_id}))
        if (statuses.empty() || std::find(statuses.begin(), statuses.end(), row.text(1)) != statuses.end())
            out.push_back(row.integer(0));
    return out;
}

}  // namespace veltra::academies
