/*
 * Collects the path parameters and lookup names an Access rule reads: its own non-empty fields
 * first, then each nested any_of or all_of rule's in order. Duplicates are kept.
 */
#include "core/access.hpp"

namespace veltra::core {

std::vector<std::string> Access::parameters() const
{
    std::vector<std::string> out;
    if (!academy_param.empty()) out.push_back(academy_param);
    if (!user_param.empty()) out.push_back(user_param);
    for (const auto& r : rules)
        for (auto& p : r.parameters()) out.push_back(std::move(p));
    return out;
}

std::vector<std::string> Access::lookups() const
{
    std::vector<std::string> out;
    if (!lookup.empty()) out.push_back(lookup);
    for (const auto& r : rules)
        for (auto& l : r.lookups()) out.push_back(std::move(l));
    return out;
}

}  // namespace veltra::core
