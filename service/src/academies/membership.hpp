#pragma once
// Who holds which role where (table user_roles), as other subsystems read it.
// The route access rules read memberships through the router's
// authenticator and the lookups the academies module adds:
//   "member"          a user -> the academies where he holds an entry (any status)
//   "admitted_member" a user -> the academies where his entry is validated or owner-managed
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The academies where the user holds an entry with one of the statuses (any
// status when empty); nullopt when there is no such user.
std::optional<std::vector<std::int64_t>> member_academies(storage::Connection& c, std::int64_t user_id,
                                                          const std::vector<std::string>& statuses = {});

}  // namespace veltra::academies
