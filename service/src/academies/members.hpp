#pragma once
// An academy's member list, GET /api/academies/{academyId}/users: one page of
// the academy's entries in user_roles with their accounts, filtered by a text
// (`q`) and by membership status, for validated members of the academy.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/request.hpp"
#include "core/router.hpp"
#include "storage/database.hpp"

namespace veltra::academies {

// The list's query as a request sends it; every part is optional.
struct MemberQuery {
    std::int64_t page = 1;
    std::int64_t limit = 100;
    std::optional<std::string> text;    // q, trimmed; matches first, last and full name and e-mail
    std::vector<std::string> statuses;  // empty: every status
};

inline constexpr std::int64_t kMaxMemberPage = 1000;  // pickers ask for 999 at once

// Reads page, limit (capped at kMaxMemberPage), q and status; throws the 422
// naming each malformed parameter.
MemberQuery read_member_query(const core::Request& r);

void register_member_routes(core::Router& router, storage::Database& db);

}  // namespace veltra::academies
