#include "addresses/demo_seed.hpp"

#include "academies/demo_seed.hpp"
#include "core/dates.hpp"

namespace veltra::addresses {

namespace {

struct DemoAddress {
    const char* name;
    const char* description;
    bool primary;
    const char* street_number;
    const char* street_name;
    const char* postal_code;
    double latitude, longitude;
};

constexpr DemoAddress kMainDojo{"Main dojo",
                                "Ground floor, through the courtyard. Changing rooms on the left.",
                                true,
                                "12",
                                "Rue de la Roquette",
                                "75011",
                                48.854301,
                                2.372386};
constexpr DemoAddress kAnnexRoom{"Annex room",
                                 "First floor above the bakery; ring \"Veltra\" at the gate.",
                                 false,
                                 "48",
                                 "Boulevard Voltaire",
                                 "75011",
                                 48.861215,
                                 2.370893};

std::optional<std::int64_t> demo_address_id(storage::Connection& c, const char* name)
{
    const auto academy = academies::demo_academy_id(c);
    if (!academy) return std::nullopt;
    const auto row =
        c.query_one("SELECT id FROM academy_addresses WHERE academy_id = ? AND name = ?", {*academy, std::string(name)});
    if (!row) return std::nullopt;
    return row->integer(0);
}

}  // namespace

std::optional<std::int64_t> demo_main_dojo_id(storage::Connection& c) { return demo_address_id(c, kMainDojo.name); }
std::optional<std::int64_t> demo_annex_room_id(storage::Connection& c) { return demo_address_id(c, kAnnexRoom.name); }

std::string seed_demo_addresses(storage::Database& db, const std::string& now_iso)
{
    int created = 0;
    db.transaction([&](storage::Connection& c) {
        created = 0;
        const auto academy = academies::demo_academy_id(c);
        if (!academy) return;
        // Hand-typed addresses, as the manual entry names them.
        const auto place_id = "MANUAL_" + std::to_string(core::parse_iso8601(now_iso).value_or(0) * 1000);
        for (const auto* a : {&kMainDojo, &kAnnexRoom}) {
            if (demo_address_id(c, a->name)) continue;
            // The academy may have chosen another primary address meanwhile.
            const bool primary =
                a->primary && !c.query_one("SELECT 1 FROM academy_addresses WHERE academy_id = ? AND is_primary = 1", {*academy});
            const std::string formatted =
                std::string(a->street_number) + " " + a->street_name + ", " + a->postal_code + " Paris, France";
            c.execute("INSERT INTO academy_addresses (academy_id, name, place_id, description, is_primary, formatted_address, "
                      "latitude, longitude, street_number, street_name, city, postal_code, country, country_code, created_at, "
                      "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Paris', ?, 'France', 'FR', ?, ?)",
                      {*academy, std::string(a->name), place_id, std::string(a->description), std::int64_t{primary ? 1 : 0},
                       formatted, a->latitude, a->longitude, std::string(a->street_number), std::string(a->street_name),
                       std::string(a->postal_code), now_iso, now_iso});
            ++created;
        }
    });
    return created ? std::to_string(created) + " academy addresses created" : "";
}

}  // namespace veltra::addresses
