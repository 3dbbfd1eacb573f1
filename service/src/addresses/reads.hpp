#pragma once
// Academy addresses as other subsystems read them: the classes module checks
// an address_id against the class's academy and embeds the address it names.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <vector>

#include "storage/database.hpp"

namespace veltra::addresses {

// The AcademyAddress record of one of the academy's addresses; nullopt when
// the academy has no address of that id.
std::optional<boost::json::object> academy_address(storage::Connection& c, std::int64_t academy_id, std::int64_t address_id);

// The academy's addresses, the primary one first, then by name.
std::vector<boost::json::object> academy_addresses(storage::Connection& c, std::int64_t academy_id);

// The record of address_id, or null when there is no id or no such address.
boost::json::value address_or_null(storage::Connection& c, std::optional<std::int64_t> address_id);

}  // namespace veltra::addresses
