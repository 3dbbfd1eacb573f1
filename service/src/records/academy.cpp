/*
 * Serialises academies and sports to JSON from fixed column lists. academy_from_row reads a
 * kAcademyColumns row by position and fetches the academy's sports through kSportColumns on the
 * same connection. academy_json looks one academy up by id. reference_lang turns the request's
 * lang parameter into the language bound into the name lookups.
 */
#include "records/academy.hpp"

#include <boost/json/array.hpp>

#include <cctype>
#include <iterator>

namespace veltra::records {

namespace json = boost::json;

// The name falls back from the bound language to French, then to the slug, so a sport with no
// names still gets one.
const char* const kSportColumns =
    "SELECT s.id, s.slug, s.can_graduate, COALESCE((SELECT name FROM sport_names WHERE sport_id = s.id AND lang = ?), "
    "(SELECT name FROM sport_names WHERE sport_id = s.id AND lang = 'fr'), s.slug) FROM sports s ";

json::object sport_json(const storage::Row& row)
{
    return json::object{
        {"id", row.integer(0)}, {"slug", row.text(1)}, {"canGraduate", row.integer(2) != 0}, {"name", row.text(3)}};
}

// The column order is the contract with academy_from_row, which reads by index: inserting a column
// shifts every later index.
const char* const kAcademyColumns =
    "SELECT id, name, description, address, phone, email, website, instagram_url, facebook_url, size, "
    "profile_picture_id, profile_picture_url, join_code, is_draft, owner_id, slug, has_landing_page, show_description, "
    "show_info, show_schedule, show_team, show_pricing, enable_competition_filtering, cover_picture_id, "
    "cover_picture_url, created_at, updated_at, time_zone FROM academies ";

json::object academy_from_row(storage::Connection& c, const storage::Row& a, const std::string& lang)
{
    json::object o;
    o["id"] = a.integer(0);
    o["name"] = a.text(1);
    const char* text_fields[] = {"description", "address", "phone", "email", "website", "instagram_url", "facebook_url", "size"};
    // Columns 2 to 9 in list order; size, the eighth name, reads column 9.
    for (std::size_t i = 0; i < std::size(text_fields); ++i) o[text_fields[i]] = text_or_null(a, 2 + i);
    o["profile_picture_id"] = int_or_null(a, 10);
    o["profilePictureUrl"] = text_or_null(a, 11);
    // Several columns are sent under both a camelCase and a snake_case key, so both spellings
    // carry the same value.
    o["profile_picture_url"] = text_or_null(a, 11);
    o["join_code"] = a.text(12);
    o["is_draft"] = a.integer(13) != 0;
    o["draft"] = a.integer(13) != 0;
    o["owner_id"] = int_or_null(a, 14);
    o["slug"] = text_or_null(a, 15);
    o["has_landing_page"] = a.integer(16) != 0;
    o["show_description"] = a.integer(17) != 0;
    o["show_info"] = a.integer(18) != 0;
    o["show_schedule"] = a.integer(19) != 0;
    o["show_team"] = a.integer(20) != 0;
    o["show_pricing"] = a.integer(21) != 0;
    o["enable_competition_filtering"] = a.integer(22) != 0;
    o["enableCompetitionFiltering"] = a.integer(22) != 0;
    o["coverPictureId"] = int_or_null(a, 23);
    o["coverPictureUrl"] = text_or_null(a, 24);
    o["createdAt"] = a.text(25);
    o["updatedAt"] = a.text(26);
    // The zone the academy's timetable is kept in: clients expand its rules there.
    o["time_zone"] = a.text(27);
    o["addresses"] = json::array();
    json::array sports;
    // Bind order follows the text: lang fills the placeholder inside kSportColumns, and the
    // academy id fills the WHERE.
    for (const auto& s : c.query(std::string(kSportColumns) +
                                     "JOIN academy_sports x ON x.sport_id = s.id WHERE x.academy_id = ? ORDER BY s.sort_order",
                                 {lang, a.integer(0)}))
        sports.push_back(sport_json(s));
    o["sports"] = std::move(sports);
    return o;
}

std::optional<json::object> academy_json(storage::Connection& c, std::int64_t academy_id, const std::string& lang)
{
    auto row = c.query_one(std::string(kAcademyColumns) + "WHERE id = ?", {academy_id});
    if (!row) return std::nullopt;
    return academy_from_row(c, *row, lang);
}

std::string reference_lang(const core::Request& request)
{
    auto raw = request.query_value("lang").value_or("fr");
    std::string l;
    // Underscores become hyphens and letters are lowered, so PT_br becomes pt-br and maps to
    // pt-BR.
    for (char ch : raw) l += ch == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (l == "pt-br") return "pt-BR";
    if (l == "pt-pt" || l == "pt") return "pt-PT";
    // Only the part before the first hyphen is matched, so en-GB gives en and pt-AO gives pt-PT at
    // the check below; anything else, such as zz, gives fr.
    const auto base = l.substr(0, l.find('-'));
    for (const char* known : {"fr", "en", "es", "de", "it", "ja", "nl"})
        if (base == known) return base;
    if (base == "pt") return "pt-PT";
    return "fr";
}

json::value text_or_null(const storage::Row& row, std::size_t i)
{
    // A NULL becomes JSON null, where Row::text would give an empty string.
    if (row.is_null(i)) return nullptr;
    return json::string(row.text(i));
}

json::value int_or_null(const storage::Row& row, std::size_t i)
{
    if (row.is_null(i)) return nullptr;
    return row.integer(i);
}

}  // namespace veltra::records
