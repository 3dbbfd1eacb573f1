/*
 * Registers the training module with the core under the name "training". It supplies the schema
 * steps and a table of message keys, each with French and then English text. On start it builds
 * one TrainingService from the database and clock, puts its routes on the router and provides it
 * through the services registry. It also forwards demo seeding to seed_demo_training.
 */
#include "training/module.hpp"

#include "training/demo_seed.hpp"
#include "training/service.hpp"

namespace veltra::training {

namespace {

// Sits in an anonymous namespace, so other code reaches it only through make_module as a
// core::Module.
class TrainingModule final : public core::Module {
public:
    std::string_view name() const override { return "training"; }
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }

    std::vector<core::ModuleMessage> messages() const override
    {
        // Each entry is a key, then its French text, then its English text.
        return {
            {"validation.name_length", "Le nom doit comporter de 1 à 100 caractères.", "The name must have 1 to 100 characters."},
            {"validation.sport_mismatch", "Le sport ne correspond pas à l'adresse.", "The sport does not match the address."},
            {"validation.date_future", "La date ne peut pas être dans le futur.", "The date cannot be in the future."},
            {"validation.criteria_empty", "Ajoutez au moins un critère.", "Add at least one criterion."},
            {"validation.criterion_type", "Type de critère inconnu.", "Unknown criterion type."},
            {"path.grade_taken", "Un parcours existe déjà pour cette ceinture.", "A path already exists for this belt."},
        };
    }

    void start(core::ModuleContext& ctx) override
    {
        auto service = std::make_shared<TrainingService>(ctx.db, ctx.clock);
        service->register_routes(ctx.router);
        ctx.services.provide(service);
    }

    std::string seed_demo(core::DemoSeedContext& ctx) override { return seed_demo_training(ctx.db, ctx.now_iso); }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<TrainingModule>(); }

}  // namespace veltra::training
