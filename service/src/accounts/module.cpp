/*
 * Plugs the accounts feature into the host application. The module names itself, supplies its
 * schema steps and its message texts, and builds the service and authenticator on start. It also
 * creates demo accounts on request. start initialises libsodium and the TOTP support before
 * building the service, registers its routes, installs the database authenticator on the router
 * and publishes both objects as services.
 */
#include "accounts/module.hpp"

#include "accounts/demo_seed.hpp"
#include "accounts/service.hpp"
#include "accounts/totp.hpp"
#include "core/router.hpp"

namespace veltra::accounts {

namespace {

class AccountsModule final : public core::Module {
public:
    std::string_view name() const override { return "accounts"; }
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }

    std::vector<core::ModuleMessage> messages() const override
    {
        // Each entry is a message key, then its French and its English text; {lock} is filled in
        // with the lock duration.
        return {
            {"auth.invalid_credentials", "Email ou mot de passe incorrect.", "Incorrect email or password."},
            {"auth.locked", "Trop de tentatives. Compte verrouillé pour {lock}.",
             "Too many attempts. Account locked for {lock}."},
            {"auth.too_many_attempts", "Trop de tentatives de connexion depuis cette adresse. Réessayez dans {lock}.",
             "Too many sign-in attempts from this address. Try again in {lock}."},
            {"auth.refresh_invalid", "Session expirée. Veuillez vous reconnecter.", "Session expired. Please log in again."},
            {"mfa.invalid_code", "Code invalide. Veuillez réessayer.", "Invalid code. Please try again."},
            {"mfa.challenge_invalid", "Session de vérification invalide ou expirée. Veuillez vous reconnecter.",
             "Invalid or expired verification session. Please log in again."},
            {"mfa.already_enabled", "La double authentification est déjà activée.",
             "Two-factor authentication is already enabled."},
            {"mfa.not_enabled", "La double authentification n'est pas activée.", "Two-factor authentication is not enabled."},
            {"mfa.no_pending_setup", "Aucune configuration en cours. Recommencez la configuration.",
             "No setup in progress. Please start the setup again."},
            {"validation.code", "Le code doit comporter 6 ou 8 chiffres.", "The code must have 6 or 8 digits."},
            {"validation.code6", "Le code doit comporter 6 chiffres.", "The code must have 6 digits."},
        };
    }

    void start(core::ModuleContext& ctx) override
    {
        // Both must run before the service is built, since everything after may use the crypto and
        // TOTP functions.
        crypto::initialize();
        totp::initialize();
        auto service = std::make_shared<AccountsService>(ctx.db, ctx.clock, ctx.settings, load_secret_key(ctx.settings));
        // The authenticator reads sessions through the same session store the service uses.
        auto authenticator = std::make_shared<DatabaseAuthenticator>(ctx.db, service->sessions());
        service->register_routes(ctx.router);
        ctx.router.set_authenticator(*authenticator);
        ctx.services.provide(service);
        ctx.services.provide(authenticator);
    }

    std::string seed_demo(core::DemoSeedContext& ctx) override
    {
        const auto created = seed_demo_accounts(ctx.db, ctx.settings.demo_password, ctx.now_iso);
        // An empty string when every demo account already existed.
        return created ? std::to_string(created) + " accounts created" : "";
    }
};

}  // namespace

// The only way outside this file to obtain the module, as a core::Module.
std::unique_ptr<core::Module> make_module() { return std::make_unique<AccountsModule>(); }

}  // namespace veltra::accounts
