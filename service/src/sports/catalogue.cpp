/*
 * Lookup helpers that other modules use to resolve sports and grades by slug, id or code, plus the
 * Grade record's columns and JSON form. Each function runs on the caller's connection.
 */
#include "sports/catalogue.hpp"

#include "records/academy.hpp"

namespace veltra::sports {

namespace json = boost::json;

std::optional<Sport> sport_by_slug(storage::Connection& c, const std::string& slug)
{
    // Slug is unique in the schema, so at most one row matches.
    auto row = c.query_one("SELECT id, can_graduate FROM sports WHERE slug = ?", {slug});
    if (!row) return std::nullopt;
    return Sport{row->integer(0), row->integer(1) != 0};
}

std::optional<Sport> sport_by_id(storage::Connection& c, std::int64_t id)
{
    auto row = c.query_one("SELECT id, can_graduate FROM sports WHERE id = ?", {id});
    if (!row) return std::nullopt;
    return Sport{row->integer(0), row->integer(1) != 0};
}

std::optional<std::int64_t> grade_by_code(storage::Connection& c, std::int64_t sport_id, const std::string& code)
{
    // The schema makes (sport_id, code) unique, so a code names at most one grade within a sport.
    auto row = c.query_one("SELECT id FROM grades WHERE sport_id = ? AND code = ?", {sport_id, code});
    if (!row) return std::nullopt;
    return row->integer(0);
}

bool grade_of_sport(storage::Connection& c, std::int64_t grade_id, std::int64_t sport_id)
{
    // True only when the grade exists and belongs to that sport; an unknown grade id gives false.
    return c.query_one("SELECT 1 FROM grades WHERE id = ? AND sport_id = ?", {grade_id, sport_id}).has_value();
}

// Grade names fall back from the bound language to French, then to the grade's code.
const char* const kGradeColumns =
    "SELECT g.id, g.sport_id, g.code, COALESCE((SELECT name FROM grade_names WHERE grade_id = g.id AND lang = ?), "
    "(SELECT name FROM grade_names WHERE grade_id = g.id AND lang = 'fr'), g.code), g.primary_color, g.secondary_color, "
    "g.sort_order, g.is_child_grade FROM grades g ";

json::object grade_json(const storage::Row& r)
{
    using records::text_or_null;
    return json::object{{"id", r.integer(0)},        {"sportId", r.integer(1)},          {"code", r.text(2)},
                        {"name", r.text(3)},         {"primaryColor", r.text(4)},        {"secondaryColor", text_or_null(r, 5)},
                        {"sortOrder", r.integer(6)}, {"isChildGrade", r.integer(7) != 0}};
}

}  // namespace veltra::sports
