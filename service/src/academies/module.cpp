/*
 * Plugs the academies subsystem into the core as a module named "academies". The module supplies
 * its schema steps and its message texts in French and English. Its start builds an
 * AcademiesService, registers that service's routes and the member routes, offers the service to
 * other modules, and adds the router lookups "member" and "admitted_member". make_module is the
 * only way out of this file, since the module class sits in an anonymous namespace.
 */
#include "academies/module.hpp"

#include "academies/demo_seed.hpp"
#include "academies/members.hpp"
#include "academies/membership.hpp"
#include "academies/service.hpp"
#include "core/router.hpp"

namespace veltra::academies {

namespace {

class AcademiesModule final : public core::Module {
public:
    std::string_view name() const override { return "academies"; }
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }

    std::vector<core::ModuleMessage> messages() const override
    {
        return {
            {"validation.email", "Adresse e-mail invalide.", "Invalid email address."},
            {"validation.url", "Adresse web invalide (http ou https).", "Invalid web address (http or https)."},
            {"validation.size", "Taille d'académie inconnue.", "Unknown academy size."},
            {"validation.slug", "Uniquement des minuscules, des chiffres et des tirets.",
             "Only lower-case letters, digits and dashes."},
            {"validation.unknown_user", "Utilisateur inconnu.", "Unknown user."},
            {"academy.join_code_invalid", "Code invalide. Vérifiez le code auprès de votre professeur.",
             "Invalid code. Check the code with your professor."},
            {"academy.already_member", "Vous êtes déjà membre de cette académie.", "You are already a member of this academy."},
            {"academy.slug_taken", "Cette adresse de page est déjà utilisée.", "This page address is already taken."},
            {"academy.member_owner_managed", "Ce profil est géré par l'académie.", "This profile is managed by the academy."},
            {"academy.cannot_block_owner", "Le propriétaire principal ne peut pas être bloqué.",
             "The main owner cannot be blocked."},
            {"validation.member_status", "Statut inconnu (validated, blocked, pending_for_approval, owner_managed).",
             "Unknown status (validated, blocked, pending_for_approval, owner_managed)."},
        };
    }

    void start(core::ModuleContext& ctx) override
    {
        auto service = std::make_shared<AcademiesService>(ctx.db, ctx.clock);
        service->register_routes(ctx.router);
        register_member_routes(ctx.router, ctx.db);
        ctx.services.provide(service);
        auto& db = ctx.db;
        // Builds one lookup per status filter. Each lookup captures db by reference and its own
        // copy of statuses, so the Database must outlive the router's lookups. Each call opens a
        // read and gives nullopt for an unknown user.
        auto lookup = [&db](std::vector<std::string> statuses) -> core::AcademyLookup {
            return [&db, statuses = std::move(statuses)](std::int64_t user_id) {
                std::optional<std::vector<std::int64_t>> out;
                db.read([&](storage::Connection& c) { out = member_academies(c, user_id, statuses); });
                return out;
            };
        };
        // An empty filter matches any status, so pending and blocked entries count as members
        // here.
        ctx.router.add_lookup("member", lookup({}));
        // Only validated and owner_managed entries count as admitted; pending_for_approval and
        // blocked entries are left out.
        ctx.router.add_lookup("admitted_member", lookup({"validated", "owner_managed"}));
    }

    std::string seed_demo(core::DemoSeedContext& ctx) override { return seed_demo_academies(ctx.db, ctx.now_iso); }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<AcademiesModule>(); }

}  // namespace veltra::academies
