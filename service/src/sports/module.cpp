/*
 * Registers the sports module: its validation messages, its schema steps, and two signed-in read
 * routes. One lists every sport and the other lists a sport's grades, both naming entries in the
 * language reference_lang picks from the request.
 */
#include "sports/module.hpp"

#include <boost/json/array.hpp>

#include "core/router.hpp"
#include "records/academy.hpp"
#include "sports/catalogue.hpp"

namespace veltra::sports {

namespace {

namespace json = boost::json;
using core::Access;
using core::Method;

class SportsModule final : public core::Module {
public:
    std::string_view name() const override { return "sports"; }
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }

    std::vector<core::ModuleMessage> messages() const override
    {
        // Each entry gives a key, then its French and English text.
        return {
            {"validation.unknown_sport", "Sport inconnu.", "Unknown sport."},
            {"validation.sport_cannot_graduate", "Ce sport n'a pas de grades.", "This sport has no grades."},
            {"validation.unknown_belt", "Ceinture inconnue pour ce sport.", "Unknown belt for this sport."},
            {"validation.unknown_grade", "Grade inconnu pour ce sport.", "Unknown grade for this sport."},
        };
    }

    void start(core::ModuleContext& ctx) override
    {
        auto& db = ctx.db;
        // The handler keeps a reference to ctx.db, so the database must outlive the router's use
        // of this handler.
        ctx.router.add(Method::get, "/api/sports", Access::signed_in(), [&db](core::Request& r) {
            json::array out;
            db.read([&](storage::Connection& c) {
                // The language is the only bound value and fills the name lookup inside
                // kSportColumns.
                for (const auto& row :
                     c.query(std::string(records::kSportColumns) + "ORDER BY s.sort_order", {records::reference_lang(r)}))
                    out.push_back(records::sport_json(row));
            });
            return core::Response::data(std::move(out));
        });
        ctx.router.add(Method::get, "/api/sports/{sportSlug}/grades", Access::signed_in(), [&db](core::Request& r) {
            json::array out;
            db.read([&](storage::Connection& c) {
                auto sport = sport_by_slug(c, r.param("sportSlug"));
                // An unknown slug throws out of read and the route, answering 404 rather than an
                // empty list.
                if (!sport) throw core::ApiError(404, "error.not_found");
                // Bind order follows the text: the language for the name lookup, then the sport id
                // for the WHERE.
                for (const auto& row : c.query(std::string(kGradeColumns) + "WHERE g.sport_id = ? ORDER BY g.sort_order",
                                               {records::reference_lang(r), sport->id}))
                    out.push_back(grade_json(row));
            });
            return core::Response::data(std::move(out));
        });
    }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<SportsModule>(); }

}  // namespace veltra::sports
