/*
 * Sets up the objects module: its table of object records, its user-facing messages in French and
 * English, and, at start, the purpose registry, the Objects service and the object routes. Objects
 * is built from the settings, which give it a store backend, a signing key and the base URL at the
 * front of every upload and read address.
 */
#include "objects/module.hpp"

#include "accounts/module.hpp"
#include "core/router.hpp"
#include "core/settings.hpp"
#include "objects/objects_service.hpp"
#include "objects/routes.hpp"

namespace veltra::objects {

namespace {

std::string base_url(const core::Settings& s)
{
    if (!s.objects_base_url.empty()) return s.objects_base_url;
    const bool v6 = s.listen_host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + s.listen_host + "]" : s.listen_host) + ":" + std::to_string(s.listen_port);
}

class ObjectsModule final : public core::Module {
public:
    std::string_view name() const override { return "objects"; }

    std::vector<core::ModuleMigration> migrations() const override
    {
        // Owners are not a foreign key: a user's files are removed by the
        // features that hold them (Objects::remove), which also drops the bytes.
        return {{"001_objects",
                 R"sql(
CREATE TABLE objects (
  id INTEGER PRIMARY KEY,
  object_key TEXT NOT NULL UNIQUE,
  owner_user_id INTEGER NOT NULL,
  purpose TEXT NOT NULL,
  content_type TEXT NOT NULL,
  size INTEGER NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('pending', 'ready', 'deleted')),
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  uploaded_at INTEGER
);
CREATE INDEX objects_state_expiry ON objects(state, expires_at);
CREATE INDEX objects_owner ON objects(owner_user_id);
)sql",
                 {}}};
    }

    // Each entry is a message code with its French and English text; {max} is filled from the max
    // parameter that presign and upload attach.
    std::vector<core::ModuleMessage> messages() const override
    {
        return {
            {"objects.type_not_allowed", "Ce type de fichier n'est pas accepté ici.", "This file type is not accepted here."},
            {"objects.type_mismatch", "Le contenu du fichier ne correspond pas au type attendu.",
             "The file's content does not match the expected type."},
            {"objects.too_large", "Le fichier est trop volumineux (maximum {max} octets).",
             "The file is too large (at most {max} bytes)."},
            {"objects.address_invalid", "Cette adresse d'envoi ou de lecture n'est pas valide.",
             "This upload or download address is not valid."},
            {"objects.address_expired", "Cette adresse a expiré. Veuillez recommencer.",
             "This address has expired. Please start again."},
            {"objects.already_uploaded", "Ce fichier a déjà été envoyé.", "This file has already been uploaded."},
            {"validation.unknown_purpose", "Usage de fichier inconnu.", "Unknown file purpose."},
            {"validation.object_not_ready", "Fichier introuvable ou pas encore envoyé.", "File not found or not uploaded yet."},
        };
    }

    void start(core::ModuleContext& context) override
    {
        const auto& settings = context.settings;
        auto purposes = std::make_shared<PurposeRegistry>();
        // The service secret key is loaded only when no hex signing key is set. Otherwise a
        // placeholder Key is passed, and address_signing_key never reads it because it returns the
        // configured key first.
        const auto signing_key = address_signing_key(
            settings, settings.objects_signing_key_hex.empty() ? accounts::load_secret_key(settings) : accounts::crypto::Key{});
        auto objects = std::make_shared<Objects>(context.db, context.clock, make_object_store(settings), purposes,
                                                 AddressSigner(signing_key), base_url(settings));
        // The registry is shared, so Objects holds the same instance and sees purposes that later
        // modules register in their own start().
        context.services.provide(purposes);
        context.services.provide(objects);
        register_object_routes(context.router, objects);
    }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<ObjectsModule>(); }

}  // namespace veltra::objects
