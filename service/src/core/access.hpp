#pragma once
// Who may call a route, declared with the route:
//
//   Access::signed_in()
//   Access::in_academy("academyId", roles::staff)               // of the academy in the path
//   Access::in_record_academy("member", "userId", roles::staff) // of the academies a lookup finds
//   Access::self("userId") || Access::in_academy("academyId", roles::staff)
//   Access::admin()
//   Access::in_record_academy("class", "classId", roles::members) && Access::when(predicate)
//
// Administrators pass every rule but open and signed-in (which they pass as
// anybody signed in) and a predicate, whose check decides. A parameter that
// is not a number, or a record a lookup does not find, answers 404; a rule
// that refuses answers 403.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/roles.hpp"

namespace veltra::core {

struct Request;

struct Access {
    enum class Kind { open, signed_in, academy_role, admin, self, any_of, all_of, predicate };
    Kind kind = Kind::signed_in;
    std::string academy_param;       // path parameter: the academy id, or the record id a lookup reads
    std::vector<std::string> roles;  // any of these roles in the academy
    bool any_status = false;         // entries of any status count (else validated only)
    std::string lookup;              // empty: academy_param names the academy; else the lookup's name
    std::string user_param;          // self: path parameter holding the user id
    std::vector<Access> rules;       // any_of, all_of
    // predicate: a check no role set expresses (a class's own professor and
    // assistants); runs with the signed-in caller set, after the path is
    // bound. It may throw an ApiError (404 for a missing record).
    std::function<bool(const Request&)> check;

    static Access open() { return with(Kind::open); }
    static Access signed_in() { return with(Kind::signed_in); }
    static Access admin() { return with(Kind::admin); }
    // Validated entry with one of the roles in the academy of the parameter.
    static Access academy_role(std::string academy_param, std::vector<std::string> roles)
    {
        Access a = with(Kind::academy_role);
        a.academy_param = std::move(academy_param);
        a.roles = std::move(roles);
        return a;
    }
    static Access in_academy(std::string academy_param, const RoleSet& set)
    {
        Access a = academy_role(std::move(academy_param), set.roles);
        a.any_status = set.any_status;
        return a;
    }
    // The role set in one of the academies the named lookup finds for the
    // record of the parameter (registered by the module owning the record).
    static Access in_record_academy(std::string lookup, std::string record_param, const RoleSet& set)
    {
        Access a = in_academy(std::move(record_param), set);
        a.lookup = std::move(lookup);
        return a;
    }
    // The caller is the user of the parameter.
    static Access self(std::string user_param)
    {
        Access a = with(Kind::self);
        a.user_param = std::move(user_param);
        return a;
    }

    // The caller passes `check`. Administrators are not let through: the check decides.
    static Access when(std::function<bool(const Request&)> check)
    {
        Access a = with(Kind::predicate);
        a.check = std::move(check);
        return a;
    }

    friend Access operator||(Access a, Access b) { return combine(Kind::any_of, std::move(a), std::move(b)); }
    friend Access operator&&(Access a, Access b) { return combine(Kind::all_of, std::move(a), std::move(b)); }

    // The path parameters the rule reads.
    std::vector<std::string> parameters() const;
    // The lookups the rule names.
    std::vector<std::string> lookups() const;

private:
    static Access with(Kind k)
    {
        Access a;
        a.kind = k;
        return a;
    }
    static Access combine(Kind k, Access a, Access b)
    {
        Access out = with(k);
        for (Access* part : {&a, &b}) {
            if (part->kind == k)
                for (auto& r : part->rules) out.rules.push_back(std::move(r));
            else out.rules.push_back(std::move(*part));
        }
        return out;
    }
};

// The academies a record belongs to (a member's academies, a class's academy);
// nullopt when there is no such record.
using AcademyLookup = std::function<std::optional<std::vector<std::int64_t>>(std::int64_t record_id)>;

}  // namespace veltra::core
