#pragma once
// The role sets access rules name, defined once. A membership entry has a role
// (owner, professor, student) and a status (validated, pending_for_approval,
// blocked, owner_managed); only validated entries count unless a set says so.
#include <string>
#include <vector>

namespace veltra::core {

struct RoleSet {
    std::vector<std::string> roles;
    bool any_status = false;  // true: pending, blocked and owner-managed entries count too
};

namespace roles {
// Holds an entry in the academy, whatever its role and status.
inline const RoleSet entry{{"owner", "professor", "student"}, true};
// A validated member, any role.
inline const RoleSet members{{"owner", "professor", "student"}};
// A validated owner or professor.
inline const RoleSet staff{{"owner", "professor"}};
// A validated owner (the main owner or a co-owner).
inline const RoleSet owner{{"owner"}};
}  // namespace roles

}  // namespace veltra::core
