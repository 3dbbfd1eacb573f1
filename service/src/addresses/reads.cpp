#include "addresses/reads.hpp"

#include "records/academy.hpp"

namespace veltra::addresses {

namespace {

constexpr const char* kColumns =
    "SELECT id, academy_id, name, place_id, description, is_primary, formatted_address, latitude, longitude, "
    "street_number, street_name, city, postal_code, country, country_code, created_at, updated_at "
    "FROM academy_addresses ";

boost::json::object address_json(const storage::Row& row)
{
    using records::text_or_null;
    return boost::json::object{
        {"id", row.integer(0)},
        {"academy_id", row.integer(1)},
        {"name", row.text(2)},
        {"place_id", row.text(3)},
        {"description", text_or_null(row, 4)},
        {"is_primary", row.integer(5) != 0},
        {"formatted_address", text_or_null(row, 6)},
        {"latitude", row.real(7)},
        {"longitude", row.real(8)},
        {"street_number", text_or_null(row, 9)},
        {"street_name", text_or_null(row, 10)},
        {"city", text_or_null(row, 11)},
        {"postal_code", text_or_null(row, 12)},
        {"country", text_or_null(row, 13)},
        {"country_code", text_or_null(row, 14)},
        {"created_at", row.text(15)},
        {"updated_at", row.text(16)},
    };
}

}  // namespace

std::optional<boost::json::object> academy_address(storage::Connection& c, std::int64_t academy_id, std::int64_t address_id)
{
    const auto row = c.query_one(std::string(kColumns) + "WHERE id = ? AND academy_id = ?", {address_id, academy_id});
    if (!row) return std::nullopt;
    return address_json(*row);
}

std::vector<boost::json::object> academy_addresses(storage::Connection& c, std::int64_t academy_id)
{
    std::vector<boost::json::object> out;
    for (const auto& row :
         c.query(std::string(kColumns) + "WHERE academy_id = ? ORDER BY is_primary DESC, name, id", {academy_id}))
        out.push_back(address_json(row));
    return out;
}

boost::json::value address_or_null(storage::Connection& c, std::optional<std::int64_t> address_id)
{
    if (!address_id) return nullptr;
    const auto row = c.query_one(std::string(kColumns) + "WHERE id = ?", {*address_id});
    if (!row) return nullptr;
    return address_json(*row);
}

}  // namespace veltra::addresses
