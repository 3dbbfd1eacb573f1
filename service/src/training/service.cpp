/*
 * Serves members' graduation records over HTTP and keeps each member's displayed belt in step with
 * them. register_routes binds each URL to a member function behind its access rule. The handlers
 * run their SQL inside the database's read or transaction callbacks and turn rows into JSON
 * through graduation_json. add_graduation and change_graduation share save_graduation, which
 * validates the body, writes the row and then refreshes the belt in the same transaction;
 * delete_graduation refreshes the belt after removing a row.
 */
#include "training/service.hpp"

#include <boost/json/array.hpp>

#include "academies/membership.hpp"
#include "accounts/users.hpp"
#include "core/body_reader.hpp"
#include "core/dates.hpp"
#include "core/errors.hpp"
#include "core/time.hpp"
#include "records/academy.hpp"
#include "sports/catalogue.hpp"
#include "training/progress.hpp"

namespace veltra::training {

namespace json = boost::json;
using core::Access;
using core::BodyReader;
using core::Method;
using records::reference_lang;
namespace roles = core::roles;

namespace {

// The column order here is the index order graduation_json reads. The trailing space lets callers
// append a WHERE clause directly.
constexpr const char* kGraduationColumns =
    "SELECT gr.id, gr.user_id, gr.sport_id, s.slug, gr.belt_color, gr.date_awarded, gr.awarded_by, gr.notes, "
    "gr.created_at, gr.updated_at FROM graduations gr JOIN sports s ON s.id = gr.sport_id ";

// awardedBy and notes become JSON null when the column is NULL.
json::object graduation_json(const storage::Row& r)
{
    using records::text_or_null;
    return json::object{
        {"id", r.integer(0)},     {"userId", r.integer(1)},   {"sportId", r.integer(2)},         {"sportSlug", r.text(3)},
        {"beltColor", r.text(4)}, {"dateAwarded", r.text(5)}, {"awardedBy", text_or_null(r, 6)}, {"notes", text_or_null(r, 7)},
        {"createdAt", r.text(8)}, {"updatedAt", r.text(9)}};
}

// The member's belt shown everywhere is his latest Brazilian jiu-jitsu grade.
void refresh_member_belt(storage::Connection& c, std::int64_t user_id, const std::string& now)
{
    // Does nothing when no sport has the slug jjb.
    const auto jjb = sports::sport_by_slug(c, "jjb");
    if (!jjb) return;
    // Graduations on the same date are ordered by id, so the one inserted later wins.
    auto latest = c.query_one("SELECT belt_color FROM graduations WHERE user_id = ? AND sport_id = ? "
                              "ORDER BY date_awarded DESC, id DESC LIMIT 1",
                              {user_id, jjb->id});
    // When no jiu-jitsu graduation is left, the user's belt keeps its previous value.
    if (latest) accounts::set_belt_color(c, user_id, latest->text(0), now);
}

}  // namespace

// Current time in Unix seconds, taken from the clock given to the constructor.
std::int64_t TrainingService::now() const { return core::unix_seconds(clock_.now()); }

void TrainingService::register_routes(core::Router& router)
{
    // Turns a member-function pointer into a handler that captures this, so the service must
    // outlive the router's use of it.
    auto h = [this](core::Response (TrainingService::*fn)(core::Request&)) {
        return [this, fn](core::Request& r) { return (this->*fn)(r); };
    };
    const auto staff = Access::in_academy("academyId", roles::staff);
    const auto members = Access::in_academy("academyId", roles::members);
    // A member's graduations: the member himself, or staff of an academy in
    // which he holds an entry (any status to read; admitted to write).
    const auto reads_member = Access::self("userId") || Access::in_record_academy("member", "userId", roles::staff);
    const auto manages_member = Access::self("userId") || Access::in_record_academy("admitted_member", "userId", roles::staff);
    const std::string paths = "/api/academies/{academyId}/graduation-paths";

    // GET and POST take a sport slug in the same path segment where PUT and DELETE take a
    // graduation id.
    router.add(Method::get, "/api/users/{userId}/graduations/{sportSlug}", reads_member, h(&TrainingService::list_graduations));
    router.add(Method::post, "/api/users/{userId}/graduations/{sportSlug}", manages_member, h(&TrainingService::add_graduation));
    router.add(Method::put, "/api/users/{userId}/graduations/{graduationId}", manages_member,
               h(&TrainingService::change_graduation));
    router.add(Method::del, "/api/users/{userId}/graduations/{graduationId}", manages_member,
               h(&TrainingService::delete_graduation));

    router.add(Method::get, paths, members, h(&TrainingService::list_paths));
    router.add(Method::post, paths, staff, h(&TrainingService::create_path));
    router.add(Method::get, paths + "/analytics", staff, h(&TrainingService::analytics));
    router.add(Method::get, paths + "/grade/{gradeId}", members, h(&TrainingService::path_of_grade));
    router.add(Method::get, paths + "/{pathId}", members, h(&TrainingService::get_path));
    router.add(Method::put, paths + "/{pathId}", staff, h(&TrainingService::update_path));
    router.add(Method::del, paths + "/{pathId}", staff, h(&TrainingService::delete_path));
    router.add(Method::get, paths + "/{pathId}/stats", staff, h(&TrainingService::path_stats));
    router.add(Method::get, paths + "/{pathId}/students", staff, h(&TrainingService::path_students));
    // Staff see every student's progress; a validated member sees his own.
    router.add(Method::get, paths + "/{pathId}/progress/{userId}", staff || (Access::self("userId") && members),
               h(&TrainingService::student_progress));
}

// ---- graduations

core::Response TrainingService::list_graduations(core::Request& r)
{
    const auto user_id = r.param_int("userId");
    json::array out;
    db_.read([&](storage::Connection& c) {
        // The user is checked before the sport, and both failures give the same 404.
        if (!accounts::user_exists(c, user_id)) throw core::ApiError(404, "error.not_found");
        auto sport = sports::sport_by_slug(c, r.param("sportSlug"));
        if (!sport) throw core::ApiError(404, "error.not_found");
        for (const auto& row : c.query(std::string(kGraduationColumns) +
                                           "WHERE gr.user_id = ? AND gr.sport_id = ? ORDER BY gr.date_awarded DESC, gr.id DESC",
                                       {user_id, sport->id}))
            out.push_back(graduation_json(row));
    });
    return core::Response::data(std::move(out));
}

core::Response TrainingService::add_graduation(core::Request& r) { return save_graduation(r, std::nullopt); }

core::Response TrainingService::change_graduation(core::Request& r) { return save_graduation(r, r.param_int("graduationId")); }

core::Response TrainingService::save_graduation(core::Request& r, std::optional<std::int64_t> graduation_id)
{
    const auto user_id = r.param_int("userId");
    BodyReader in(r);
    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        if (!accounts::user_exists(c, user_id)) throw core::ApiError(404, "error.not_found");
        // Set only on create. It holds the URL's sport, which the body's sportId must then equal.
        std::optional<std::int64_t> slug_sport;
        if (graduation_id) {
            if (!c.query_one("SELECT 1 FROM graduations WHERE id = ? AND user_id = ?", {*graduation_id, user_id}))
                throw core::ApiError(404, "error.not_found");
        } else {
            auto sport = sports::sport_by_slug(c, r.param("sportSlug"));
            if (!sport) throw core::ApiError(404, "error.not_found");
            slug_sport = sport->id;
        }
        // sportId is required on update too, and an update may move a graduation to another sport.
        auto sport_id = in.integer("sportId", true, 1, "validation.unknown_sport");
        if (sport_id) {
            auto s = sports::sport_by_id(c, *sport_id);
            if (!s) in.add_error("sportId", "validation.unknown_sport");
            else if (!s->can_graduate) in.add_error("sportId", "validation.sport_cannot_graduate");
            else if (slug_sport && *slug_sport != *sport_id) in.add_error("sportId", "validation.sport_mismatch");
        }
        auto belt = in.text("beltColor", true, 50);
        // Checked only when the sport itself passed, so a bad sportId yields one error rather than
        // two.
        if (belt && sport_id && !in.has_error("sportId") && !sports::grade_by_code(c, *sport_id, *belt))
            in.add_error("beltColor", "validation.unknown_belt");
        auto date_text = in.text("dateAwarded", true, 40);
        std::string date_iso;
        if (date_text) {
            // The parsed instant is rewritten as UTC text, and the check below reads that text
            // back. The future limit allows 86400 seconds: with now at 1000000, 1086400 passes and
            // 1086401 is refused.
            auto t = core::parse_iso8601(*date_text);
            if (t) date_iso = core::iso8601_utc(*t);
            // Stored as UTC text: an instant before year 0 would be written as text no date reads back from.
            if (!t || core::parse_iso8601(date_iso) != t) in.add_error("dateAwarded", "validation.date");
            else if (*t > now() + 86400) in.add_error("dateAwarded", "validation.date_future");  // a day for time zones
        }
        auto awarded_by = in.text("awardedBy", false, 100);
        auto notes = in.text("notes", false, 1000, "validation.text_too_long");
        // The dereferences of sport_id and belt below need finish() to have stopped any request
        // that has a field error.
        in.finish();
        // Missing or empty optional text is stored as NULL.
        auto opt = [](const std::optional<std::string>& s) {
            return s && !s->empty() ? storage::Value(*s) : storage::Value(nullptr);
        };
        const auto now_iso = core::iso8601_utc(now());
        std::int64_t id = 0;
        if (graduation_id) {
            id = *graduation_id;
            c.execute("UPDATE graduations SET sport_id = ?, belt_color = ?, date_awarded = ?, awarded_by = ?, notes = ?, "
                      "updated_at = ? WHERE id = ?",
                      {*sport_id, *belt, date_iso, opt(awarded_by), opt(notes), now_iso, id});
        } else {
            // created_by is the signed-in user, who may be staff rather than the member.
            id = c.query_one(
                      "INSERT INTO graduations (user_id, sport_id, belt_color, date_awarded, awarded_by, notes, "
                      "created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
                      {user_id, *sport_id, *belt, date_iso, opt(awarded_by), opt(notes), r.signed_in().id, now_iso, now_iso})
                     ->integer(0);
        }
        // Runs inside the same transaction, so the belt and the graduation commit or roll back
        // together.
        refresh_member_belt(c, user_id, now_iso);
        // Re-read through the join, so the answer includes the sport slug and the stored
        // timestamps.
        answer = graduation_json(*c.query_one(std::string(kGraduationColumns) + "WHERE gr.id = ?", {id}));
    });
    // 200 for an update and 201 for a new graduation.
    return core::Response::data(std::move(answer), graduation_id ? 200 : 201);
}

core::Response TrainingService::delete_graduation(core::Request& r)
{
    const auto user_id = r.param_int("userId");
    const auto id = r.param_int("graduationId");
    db_.transaction([&](storage::Connection& c) {
        // Matching on user_id as well means another member's graduation id gives 404 instead of a
        // deletion.
        if (c.execute("DELETE FROM graduations WHERE id = ? AND user_id = ?", {id, user_id}).changes == 0)
            throw core::ApiError(404, "error.not_found");
        refresh_member_belt(c, user_id, core::iso8601_utc(now()));
    });
    return core::Response::empty();
}

}  // namespace veltra::training
