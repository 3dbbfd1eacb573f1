/*
 * Keeps purpose policies in a name-ordered map. add checks each policy and throws std::logic_error
 * on the first rule it breaks. find and names only read the map.
 */
#include "objects/purposes.hpp"

#include <stdexcept>

#include "objects/content_types.hpp"

namespace veltra::objects {

void PurposeRegistry::add(PurposePolicy policy)
{
    const auto& n = policy.name;
    // Every refusal names the purpose, so an upper-case name such as "Photo" gives "object purpose
    // Photo: the name must be 1 to 64 of [a-z0-9_]".
    const auto bad = [&](const std::string& why) { throw std::logic_error("object purpose " + n + ": " + why); };
    if (n.empty() || n.size() > 64 || n.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        bad("the name must be 1 to 64 of [a-z0-9_]");
    if (policies_.contains(n)) bad("registered twice");
    if (policy.types.empty()) bad("no allowed type");
    for (const auto& t : policy.types)
        if (!is_sniffable_type(t)) bad("type " + t + " cannot be checked by its bytes");
    if (policy.max_bytes == 0) bad("no size cap");
    if (policy.upload_ttl.count() <= 0 || policy.read_ttl.count() <= 0) bad("lifetimes must be positive");
    // The policy is moved in only after every check has passed, so a refused policy leaves the map
    // unchanged.
    policies_.emplace(n, std::move(policy));
}

const PurposePolicy* PurposeRegistry::find(std::string_view name) const
{
    auto it = policies_.find(name);
    // The pointer refers to a std::map node, which later add calls do not move.
    return it == policies_.end() ? nullptr : &it->second;
}

std::vector<std::string> PurposeRegistry::names() const
{
    std::vector<std::string> out;
    // Names come out in ascending order because the map is ordered.
    for (const auto& [name, policy] : policies_) out.push_back(name);
    return out;
}

}  // namespace veltra::objects
