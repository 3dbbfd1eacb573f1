#pragma once
// Who holds which role where: the checks behind the academy and training
// access rules that the router's own rules cannot express.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/request.hpp"
#include "core/router.hpp"
#include "storage/database.hpp"

namespace veltra::academies {

struct Membership {
    std::string role;    // owner, professor, student
    std::string status;  // validated, blocked, pending_for_approval, owner_managed
    std::string created_at;
    std::string updated_at;
};

std::optional<Membership> membership(storage::Connection& c, std::int64_t user_id, std::int64_t academy_id);
bool academy_exists(storage::Connection& c, std::int64_t academy_id);
bool user_exists(storage::Connection& c, std::int64_t user_id);

// A validated owner or professor of the academy.
bool is_staff(storage::Connection& c, std::int64_t user_id, std::int64_t academy_id);

// The viewer is a validated owner or professor of an academy in which the
// member holds an entry with one of the statuses (any status when empty).
bool is_staff_over(storage::Connection& c, std::int64_t viewer_id, std::int64_t member_id,
                   const std::vector<std::string>& member_statuses = {});

// A route rule checked before the handler: throws ApiError(403) to refuse.
using Rule = std::function<void(storage::Connection&, const core::Request&)>;
core::Handler guarded(storage::Database& db, Rule rule, core::Handler handler);

namespace rules {
// Holds a role entry in the academy named by the parameter, with any status.
Rule member_of(std::string academy_param);
// The member named by the parameter himself, or staff over him (any status).
Rule reads_member(std::string user_param);
// The member himself, or staff over him while he is validated or owner-managed.
Rule manages_member(std::string user_param);
}  // namespace rules

}  // namespace veltra::academies
