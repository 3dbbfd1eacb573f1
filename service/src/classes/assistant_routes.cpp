// A class's assistant professors (validated members of its academy), and the
// class's rating reads, which stay empty until students can rate classes.
#include <boost/json/array.hpp>

#include "academies/membership.hpp"
#include "classes/service.hpp"
#include "core/body_reader.hpp"
#include "core/errors.hpp"
#include "records/academy.hpp"

namespace veltra::classes {

namespace json = boost::json;

namespace {

// Resolves the class's academy and doubles as the existence check for every route in this file: a
// missing class throws 404. That is why the list, remove and rating routes call it and drop the
// result.
std::int64_t class_academy(storage::Connection& c, std::int64_t class_id)
{
    const auto row = c.query_one("SELECT academy_id FROM classes WHERE id = ?", {class_id});
    if (!row) throw core::ApiError(404, "error.not_found");
    return row->integer(0);
}

// The answer shared by the list and add routes. Assistants are sorted by last name, then first
// name, then id, so namesakes keep a stable order. A missing picture or belt goes out as JSON
// null, and total is just the length of the built list.
json::object assistants_json(storage::Connection& c, std::int64_t class_id)
{
    json::array list;
    for (const auto& row : c.query("SELECT u.id, u.first_name, u.last_name, u.profile_picture_url, u.belt_color "
                                   "FROM class_assistants ca JOIN users u ON u.id = ca.user_id "
                                   "WHERE ca.class_id = ? ORDER BY u.last_name, u.first_name, u.id",
                                   {class_id}))
        list.push_back(json::object{{"userId", row.integer(0)},
                                    {"firstName", row.text(1)},
                                    {"lastName", row.text(2)},
                                    {"profilePictureUrl", records::text_or_null(row, 3)},
                                    {"beltColor", records::text_or_null(row, 4)}});
    const auto total = static_cast<std::int64_t>(list.size());
    return json::object{{"assistants", std::move(list)}, {"total", total}};
}

// Adds the users, all or none: one who is not a validated member refuses the call.
void add_assistants(storage::Connection& c, std::int64_t class_id, const std::vector<std::int64_t>& ids, const char* field)
{
    const auto academy_id = class_academy(c, class_id);
    for (const auto id : ids) {
        const auto m = academies::membership(c, id, academy_id);
        // Membership is checked against the class's own academy. The error is keyed on the
        // caller's field name, so the single route reports under userId and the bulk route under
        // userIds.
        if (!m || m->status != "validated") throw core::validation_error({{field, "validation.not_member"}});
    }
    // The insert loop starts only after every id has passed the check above, so a refused call
    // writes nothing. ON CONFLICT DO NOTHING turns an existing assistant, or an id repeated in the
    // list, into a no-op.
    for (const auto id : ids)
        c.execute("INSERT INTO class_assistants (class_id, user_id) VALUES (?, ?) ON CONFLICT DO NOTHING", {class_id, id});
}

}  // namespace

core::Response ClassesService::list_assistants(core::Request& r)
{
    json::object answer;
    db_.read([&](storage::Connection& c) {
        // Reading the parameter inside the read means a missing class gets 404 from class_academy
        // before the list query runs.
        const auto id = r.param_int("classId");
        class_academy(c, id);
        answer = assistants_json(c, id);
    });
    return core::Response::data(std::move(answer));
}

core::Response ClassesService::add_assistant(core::Request& r)
{
    const auto id = r.param_int("classId");
    core::BodyReader in(r);
    const auto user = in.integer("userId", true, 1);
    // Body errors are settled here, before the transaction, so a malformed body never reaches the
    // class lookup.
    in.finish();
    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        add_assistants(c, id, {*user}, "userId");
        answer = assistants_json(c, id);
    });
    return core::Response::data(std::move(answer), 201);
}

core::Response ClassesService::add_assistants_bulk(core::Request& r)
{
    const auto id = r.param_int("classId");
    core::BodyReader in(r);
    const auto users = in.integer_list("userIds");
    // A missing list is flagged as required only when integer_list has not already recorded its
    // own error for the field, so each field carries one message.
    if (!users && !in.has_error("userIds")) in.add_error("userIds", "validation.required");
    in.finish();
    json::object answer;
    db_.transaction([&](storage::Connection& c) {
        // The whole batch runs in one transaction with the membership checks, so the answer lists
        // the assistants as they stand after the insert.
        add_assistants(c, id, *users, "userIds");
        answer = assistants_json(c, id);
    });
    return core::Response::data(std::move(answer), 201);
}

core::Response ClassesService::remove_assistant(core::Request& r)
{
    const auto id = r.param_int("classId");
    const auto user = r.param_int("userId");
    db_.transaction([&](storage::Connection& c) {
        // The class must exist (404 otherwise). Removing a user who is not an assistant deletes no
        // row and still answers empty.
        class_academy(c, id);
        c.execute("DELETE FROM class_assistants WHERE class_id = ? AND user_id = ?", {id, user});
    });
    return core::Response::empty();
}

// No rating exists until students can rate classes: the reads answer that.
core::Response ClassesService::rating_average(core::Request& r)
{
    // The class lookup still runs, so an unknown class answers 404 rather than a zero average.
    db_.read([&](storage::Connection& c) { class_academy(c, r.param_int("classId")); });
    return core::Response::data(json::object{{"average", 0}, {"count", 0}});
}

core::Response ClassesService::rating_summary(core::Request& r)
{
    // An empty list, after the same 404 check as the average.
    db_.read([&](storage::Connection& c) { class_academy(c, r.param_int("classId")); });
    return core::Response::data(json::array{});
}

}  // namespace veltra::classes
