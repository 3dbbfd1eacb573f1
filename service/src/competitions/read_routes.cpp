// The competitions an academy shows its members and those a user takes part
// in, read as they are stored. Writing them (forms, participation, follows)
// comes with the competition screens.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "competitions/module.hpp"
#include "core/access.hpp"
#include "core/errors.hpp"
#include "core/request.hpp"
#include "core/response.hpp"
#include "core/router.hpp"
#include "records/academy.hpp"
#include "storage/database.hpp"

namespace veltra::competitions {

namespace json = boost::json;

namespace {

// The column order fixes the offsets competition_json reads (id at 0 through the count at 17); the
// last column is a subquery counting only 'registered' participations.
constexpr const char* kColumns =
    "co.id, co.name, co.date, co.end_date, co.registration_deadline, co.city, co.country, co.official_site, "
    "co.registration_url, co.is_private, co.is_gi, co.is_no_gi, co.picture_url, co.academy_id, co.provider_type, "
    "co.created_at, co.updated_at, "
    "(SELECT COUNT(*) FROM competition_participations cp WHERE cp.competition_id = co.id AND cp.status = 'registered')";
// Columns a query appends after kColumns start at this index, as academyParticipantsCount does.
constexpr std::size_t kColumnCount = 18;

// A competition in camelCase; optional fields that are not set are left out.
json::object competition_json(const storage::Row& row, std::size_t at = 0)
{
    // `at` shifts every index, so the same decoding works when the competition columns follow
    // other columns; user_competitions passes 12.
    json::object out{{"id", row.integer(at)},
                     {"name", row.text(at + 1)},
                     {"date", row.text(at + 2)},
                     {"isPrivate", row.integer(at + 9) != 0},
                     {"isGi", row.integer(at + 10) != 0},
                     {"isNoGi", row.integer(at + 11) != 0},
                     {"providerType", row.text(at + 14)},
                     {"participantsCount", row.integer(at + 17)},
                     {"createdAt", row.text(at + 15)},
                     {"updatedAt", row.text(at + 16)}};
    // Nullable text columns become keys only when they are non-null, so absent fields are missing
    // from the JSON rather than null.
    const std::pair<const char*, std::size_t> texts[] = {{"endDate", 3},    {"registrationDeadline", 4}, {"city", 5},
                                                         {"country", 6},    {"officialSite", 7},         {"registrationUrl", 8},
                                                         {"pictureUrl", 12}};
    for (const auto& [name, i] : texts)
        if (!row.is_null(at + i)) out[name] = row.text(at + i);
    // academy_id is NULL for a competition that has no academy, and the key is then left out.
    if (!row.is_null(at + 13)) out["academyId"] = row.integer(at + 13);
    return out;
}

// The academy's own competitions and the public ones, by date. An academy
// that filters shows its members only the public competitions it chose, unless
// all=true asks for every one; none can be chosen yet, so it shows its own.
core::Response academy_competitions(storage::Database& db, core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    // Only the exact text "true" turns this on; any other value, or none, counts as false.
    const bool all = r.query_value("all").value_or("") == "true";
    json::array out;
    db.read([&](storage::Connection& c) {
        const auto academy = c.query_one("SELECT enable_competition_filtering FROM academies WHERE id = ?", {academy_id});
        if (!academy) throw core::ApiError(404, "error.not_found");
        // An academy that does not filter (flag 0) shows public competitions too; with filtering
        // and without all=true, only its own. Example: flag 1 and no `all` binds 0, so the OR
        // branch never matches.
        const bool public_ones = all || academy->integer(0) == 0;
        // The three values bind in order: the subquery's ur.academy_id, then co.academy_id, then
        // the public flag.
        for (const auto& row :
             c.query(std::string("SELECT ") + kColumns +
                         ", (SELECT COUNT(*) FROM competition_participations cp JOIN user_roles ur ON ur.user_id = cp.user_id "
                         "AND ur.academy_id = ? AND ur.status IN ('validated', 'owner_managed') "
                         "WHERE cp.competition_id = co.id AND cp.status = 'registered') "
                         "FROM competitions co WHERE co.academy_id = ? OR (co.is_private = 0 AND ? = 1) ORDER BY co.date, co.id",
                     {academy_id, academy_id, std::int64_t{public_ones}})) {
            auto item = competition_json(row);
            // The appended subquery counts registered participants holding a validated or
            // owner_managed role in this academy.
            item["academyParticipantsCount"] = row.integer(kColumnCount);
            out.push_back(std::move(item));
        }
    });
    return core::Response::data(std::move(out));
}

// The user's participations, each with its competition; with include=followed
// the answer is {participations, followed}, and nobody follows competitions yet.
core::Response user_competitions(storage::Database& db, core::Request& r)
{
    const auto user_id = r.param_int("userId");
    json::array participations;
    db.read([&](storage::Connection& c) {
        // The twelve participation and user columns come first, so the competition columns start
        // at 12 and co.id, at index 12, is also competitionId.
        for (const auto& row :
             c.query(std::string("SELECT cp.id, cp.status, cp.belt_category, cp.age_category, cp.weight_category, "
                                 "cp.tatami_number, cp.fight_time, u.id, u.first_name, u.last_name, "
                                 "u.profile_picture_url, u.belt_color, ") +
                         kColumns +
                         " FROM competition_participations cp JOIN users u ON u.id = cp.user_id "
                         "JOIN competitions co ON co.id = cp.competition_id WHERE cp.user_id = ? ORDER BY co.date, co.id",
                     {user_id})) {
            json::object p{{"id", row.integer(0)},
                           {"competitionId", row.integer(12)},
                           {"userId", row.integer(7)},
                           {"status", row.text(1)},
                           {"user", json::object{{"id", row.integer(7)},
                                                 {"firstName", row.text(8)},
                                                 {"lastName", row.text(9)},
                                                 {"profilePictureUrl", records::text_or_null(row, 10)},
                                                 {"beltColor", records::text_or_null(row, 11)}}},
                           {"competition", competition_json(row, 12)}};
            const std::pair<const char*, std::size_t> texts[] = {
                {"beltCategory", 2}, {"ageCategory", 3}, {"weightCategory", 4}, {"fightTime", 6}};
            // Optional participation fields are added only when non-null, in the same way as
            // competition_json does.
            for (const auto& [name, i] : texts)
                if (!row.is_null(i)) p[name] = row.text(i);
            // tatami_number is the one integer among the optional participation fields.
            if (!row.is_null(5)) p["tatamiNumber"] = row.integer(5);
            participations.push_back(std::move(p));
        }
    });
    // With include=followed the list is wrapped, and followed is always an empty array here.
    if (r.query_value("include").value_or("") == "followed")
        return core::Response::data(json::object{{"participations", std::move(participations)}, {"followed", json::array{}}});
    return core::Response::data(std::move(participations));
}

}  // namespace

// The handlers capture db by reference, so the database must outlive the router.
void register_read_routes(core::Router& router, storage::Database& db)
{
    using core::Access;
    using core::Method;
    // Any member role in the path's academy may list; the rule set comes from
    // core::roles::members.
    router.add(Method::get, "/api/academies/{academyId}/competitions", Access::in_academy("academyId", core::roles::members),
               [&db](core::Request& r) { return academy_competitions(db, r); });
    // A member's own list; administrators read anyone's.
    router.add(Method::get, "/api/users/{userId}/competitions", Access::self("userId"),
               [&db](core::Request& r) { return user_competitions(db, r); });
}

}  // namespace veltra::competitions
