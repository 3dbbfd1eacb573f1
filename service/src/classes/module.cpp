/*
 * Plugs the timetable into the service: its schema steps, its messages (each key with a French and
 * an English text), its routes and its demo seed. start builds one ClassesService for every
 * handler, registers a "class" lookup that gives a class's academy so class routes can check
 * academy roles, and offers the service to other modules. register_routes wraps each member
 * function in a handler bound to the service and pairs it with an access rule: academy members or
 * staff from the path's academyId, or from the class's academy for /api/classes/{classId}.
 */
#include "classes/module.hpp"

#include "classes/demo_data.hpp"
#include "classes/service.hpp"
#include "core/access.hpp"
#include "core/router.hpp"
#include "storage/database.hpp"

namespace veltra::classes {

namespace {

class ClassesModule final : public core::Module {
public:
    std::string_view name() const override { return "classes"; }
    // The steps come from schema_steps, declared in module.hpp.
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }

    std::vector<core::ModuleMessage> messages() const override
    {
        // Keys here are the ones the handlers throw, such as class.full and class.ended in
        // enrolment; a key missing from this list has no text of its own.
        return {
            {"validation.unknown_frequency", "Fréquence inconnue.", "Unknown frequency."},
            {"validation.unknown_day", "Jour inconnu (MO, TU, WE, TH, FR, SA, SU).", "Unknown day (MO, TU, WE, TH, FR, SA, SU)."},
            {"validation.until_with_count", "Choisissez une date de fin ou un nombre de cours, pas les deux.",
             "Choose an end date or a number of classes, not both."},
            {"validation.until_before_start", "La date de fin précède le début.", "The end date comes before the start."},
            {"validation.unknown_difficulty", "Niveau inconnu.", "Unknown level."},
            {"validation.non_negative", "La valeur ne peut pas être négative.", "The value cannot be negative."},
            {"validation.sport_not_in_academy", "Ce sport n'est pas proposé par l'académie.",
             "This sport is not offered by the academy."},
            {"validation.not_member", "Cette personne n'est pas membre de l'académie.",
             "This person is not a member of the academy."},
            {"validation.unknown_address", "Adresse inconnue.", "Unknown address."},
            {"validation.class_status", "Statut inconnu (normal ou déplacé).", "Unknown status (normal or moved)."},
            {"class.canceled", "Ce cours est annulé : réactivez-le avant de le déplacer.",
             "This class is canceled: reactivate it before moving it."},
            {"validation.no_instance", "Aucun cours de cette règle ce jour-là.", "This rule schedules no class that day."},
            {"class.join_canceled", "Ce cours est annulé.", "This class is canceled."},
            {"class.ended", "Ce cours est terminé.", "This class has ended."},
            {"class.full", "Ce cours est complet.", "This class is full."},
            {"class.subscription_required", "Ce cours nécessite un abonnement actif.",
             "This class requires an active subscription."},
            {"class.not_enrolled", "Vous n'êtes pas inscrit à ce cours.", "You are not enrolled in this class."},
            {"class.attendance_recorded", "Votre présence à ce cours est déjà enregistrée.",
             "Your attendance in this class is already recorded."},
        };
    }

    void start(core::ModuleContext& ctx) override
    {
        // The route handlers hold only the raw pointer, so serving requests relies on this shared
        // pointer outliving the routes; it is handed to ctx.services below.
        auto service = std::make_shared<ClassesService>(ctx.db, ctx.clock, ctx.services.get<outbox::Outbox>());
        service->register_routes(ctx.router);
        // The lookup captures this reference, so it relies on ctx.db outliving the router.
        auto& db = ctx.db;
        // A class's academy, for the access rules of /api/classes/{classId}.
        ctx.router.add_lookup("class", [&db](std::int64_t class_id) {
            // Stays empty when no class has that id. A found class gives a single academy id.
            std::optional<std::vector<std::int64_t>> out;
            db.read([&](storage::Connection& c) {
                if (auto row = c.query_one("SELECT academy_id FROM classes WHERE id = ?", {class_id}))
                    out = std::vector<std::int64_t>{row->integer(0)};
            });
            return out;
        });
        ctx.services.provide(service);
    }

    // The seed's report line comes from seed_demo_timetable; it is empty when nothing was added.
    std::string seed_demo(core::DemoSeedContext& ctx) override { return seed_demo_timetable(ctx.db, ctx.now_iso); }
};

}  // namespace

void ClassesService::register_routes(core::Router& router)
{
    using core::Access;
    using core::Method;
    namespace roles = core::roles;
    // Turns a member function pointer into a request handler bound to this service.
    auto h = [this](core::Response (ClassesService::*fn)(core::Request&)) {
        return [this, fn](core::Request& r) { return (this->*fn)(r); };
    };
    // Validated members read the timetable and materialise occurrences (a
    // student opening a class makes it); staff write rules.
    const auto members = Access::in_academy("academyId", roles::members);
    const auto staff = Access::in_academy("academyId", roles::staff);
    const std::string rules = "/api/academies/{academyId}/recurrence-rules";

    router.add(Method::get, rules, members, h(&ClassesService::list_rules));
    router.add(Method::post, rules, staff, h(&ClassesService::create_rule));
    router.add(Method::put, rules + "/{ruleId}", staff, h(&ClassesService::update_rule));
    router.add(Method::del, rules + "/{ruleId}", staff, h(&ClassesService::delete_rule));
    // A PUT open to members, because opening an occurrence stores it. A repeated call finds the
    // existing class and answers 200.
    router.add(Method::put, rules + "/{ruleId}/classes", members, h(&ClassesService::materialise));
    router.add(Method::get, rules + "/{ruleId}/classes", members, h(&ClassesService::list_rule_classes));

    // Validated members read classes; staff edit, cancel and reactivate them;
    // deleting one is for administrators.
    const auto class_members = Access::in_record_academy("class", "classId", roles::members);
    const auto class_staff = Access::in_record_academy("class", "classId", roles::staff);
    const std::string one = "/api/classes/{classId}";
    router.add(Method::get, "/api/academies/{academyId}/classes", members, h(&ClassesService::list_academy_classes));
    router.add(Method::get, one, class_members, h(&ClassesService::get_class));
    router.add(Method::put, one, class_staff, h(&ClassesService::update_class));
    router.add(Method::del, one, Access::admin(), h(&ClassesService::delete_class));
    router.add(Method::post, one + "/cancel", class_staff, h(&ClassesService::cancel_class));
    router.add(Method::post, one + "/reactivate", class_staff, h(&ClassesService::reactivate_class));
    // Only sign-in is checked here, since the path names no academy.
    router.add(Method::get, "/api/classes", Access::signed_in(), h(&ClassesService::list_my_classes));
    // These paths carry both ruleId and classId; staff of the path's academy may use them.
    router.add(Method::put, rules + "/{ruleId}/classes/{classId}", staff, h(&ClassesService::update_rule_class));
    router.add(Method::del, rules + "/{ruleId}/classes/{classId}", staff, h(&ClassesService::cancel_rule_class));

    // Validated members join and leave by themselves; staff enrol members.
    router.add(Method::post, one + "/join", class_members, h(&ClassesService::join_class));
    router.add(Method::post, one + "/leave", class_members, h(&ClassesService::leave_class));
    // The role check covers only academyId. enrol_member then answers 404 for a class of another
    // academy.
    router.add(Method::post, "/api/academies/{academyId}/users/{userId}/classes/{classId}/join", staff,
               h(&ClassesService::enrol_member));

    router.add(Method::get, one + "/assistant-professors", class_members, h(&ClassesService::list_assistants));
    router.add(Method::post, one + "/assistant-professors", class_staff, h(&ClassesService::add_assistant));
    router.add(Method::post, one + "/assistant-professors/bulk", class_staff, h(&ClassesService::add_assistants_bulk));
    router.add(Method::del, one + "/assistant-professors/{userId}", class_staff, h(&ClassesService::remove_assistant));
    router.add(Method::get, one + "/ratings/average", class_members, h(&ClassesService::rating_average));
    // Members read the average only; the summary is for staff.
    router.add(Method::get, one + "/ratings/summary", class_staff, h(&ClassesService::rating_summary));
}

std::unique_ptr<core::Module> make_module() { return std::make_unique<ClassesModule>(); }

}  // namespace veltra::classes
