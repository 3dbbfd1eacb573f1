#include "academies/membership.hpp"

#include "core/errors.hpp"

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

bool user_exists(storage::Connection& c, std::int64_t user_id)
{
    return c.query_one("SELECT 1 FROM users WHERE id = ?", {user_id}).has_value();
}

bool is_staff(storage::Connection& c, std::int64_t user_id, std::int64_t academy_id)
{
    return c.query_one("SELECT 1 FROM user_roles WHERE user_id = ? AND academy_id = ? AND status = 'validated' "
                       "AND role IN ('owner', 'professor')",
                       {user_id, academy_id})
        .has_value();
}

bool is_staff_over(storage::Connection& c, std::int64_t viewer_id, std::int64_t member_id,
                   const std::vector<std::string>& member_statuses)
{
    for (const auto& row : c.query("SELECT m.status FROM user_roles v JOIN user_roles m ON m.academy_id = v.academy_id "
                                   "WHERE v.user_id = ? AND v.status = 'validated' AND v.role IN ('owner', 'professor') "
                                   "AND m.user_id = ?",
                                   {viewer_id, member_id})) {
        if (member_statuses.empty()) return true;
        for (const auto& s : member_statuses)
            if (row.text(0) == s) return true;
    }
    return false;
}

core::Handler guarded(storage::Database& db, Rule rule, core::Handler handler)
{
    return [&db, rule = std::move(rule), handler = std::move(handler)](core::Request& r) {
        if (!r.signed_in().is_admin) db.read([&](storage::Connection& c) { rule(c, r); });
        return handler(r);
    };
}

namespace rules {

Rule member_of(std::string academy_param)
{
    return [academy_param = std::move(academy_param)](storage::Connection& c, const core::Request& r) {
        if (!membership(c, r.signed_in().id, r.param_int(academy_param))) throw core::ApiError(403, "error.forbidden");
    };
}

Rule reads_member(std::string user_param)
{
    return [user_param = std::move(user_param)](storage::Connection& c, const core::Request& r) {
        const auto member = r.param_int(user_param);
        if (member == r.signed_in().id) return;
        if (!user_exists(c, member)) throw core::ApiError(404, "error.not_found");
        if (!is_staff_over(c, r.signed_in().id, member)) throw core::ApiError(403, "error.forbidden");
    };
}

Rule manages_member(std::string user_param)
{
    return [user_param = std::move(user_param)](storage::Connection& c, const core::Request& r) {
        const auto member = r.param_int(user_param);
        if (member == r.signed_in().id) return;
        if (!user_exists(c, member)) throw core::ApiError(404, "error.not_found");
        if (!is_staff_over(c, r.signed_in().id, member, {"validated", "owner_managed"}))
            throw core::ApiError(403, "error.forbidden");
    };
}

}  // namespace rules
}  // namespace veltra::academies
