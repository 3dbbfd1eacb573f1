/*
 * Keeps one process-wide catalogue that maps each message key to its owner and to its French and
 * English texts. The catalogue is seeded with core's messages when first used and extended by
 * add_messages. Lookups take a shared lock and additions an exclusive one, so modules may add
 * messages while requests translate. translate fetches the text in one language and fills {name}
 * slots from args, and normalize_lang decides which of the two languages a request gets.
 */
#include "core/i18n.hpp"

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>

namespace veltra::core {
namespace {

// Errors of the router and the wire, and the field rules every body reader uses.
const std::vector<ModuleMessage>& core_messages()
{
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const std::vector<ModuleMessage> m = {
        {"error.bad_request", "La requête est invalide.", "The request is invalid."},
        {"error.malformed_json", "Le corps de la requête n'est pas un JSON valide.", "The request body is not valid JSON."},
        {"error.body_not_object", "Le corps de la requête doit être un objet JSON.", "The request body must be a JSON object."},
        {"error.body_too_large", "Le corps de la requête est trop volumineux.", "The request body is too large."},
        {"error.validation", "Les données fournies ne sont pas valides. Vérifiez les champs.",
         "The provided data is not valid. Please check the fields."},
        {"error.unauthenticated", "Session expirée ou absente. Veuillez vous reconnecter.",
         "Session expired or missing. Please log in again."},
        {"error.forbidden", "Vous n'avez pas les droits nécessaires pour cette action.",
         "You don't have the required permissions for this action."},
        {"error.not_found", "Ressource introuvable.", "The requested resource does not exist."},
        {"error.method_not_allowed", "Méthode non autorisée pour cette adresse.", "This method is not allowed for this address."},
        {"error.origin_not_allowed", "Origine non autorisée.", "Origin not allowed."},
        {"error.internal", "Une erreur technique est survenue. Veuillez réessayer plus tard.",
         "A technical error occurred. Please try again later."},
        {"error.unavailable", "Le service est momentanément indisponible.", "The service is temporarily unavailable."},
        {"validation.required", "Ce champ est obligatoire.", "This field is required."},
        {"validation.string", "Ce champ doit être un texte.", "This field must be a text."},
        {"validation.too_long", "Ce texte est trop long.", "This text is too long."},
        {"validation.text_too_long", "Ce texte ne doit pas dépasser 1000 caractères.",
         "This text must not exceed 1000 characters."},
        {"validation.integer", "Ce champ doit être un nombre entier.", "This field must be a whole number."},
        {"validation.positive_integer", "Ce champ doit être un nombre entier supérieur ou égal à 1.",
         "This field must be a whole number of at least 1."},
        {"validation.number", "Ce paramètre doit être un nombre.", "This parameter must be a number."},
        {"validation.boolean", "Ce champ doit valoir vrai ou faux.", "This field must be true or false."},
        {"validation.list", "Ce champ doit être une liste de nombres.", "This field must be a list of numbers."},
        {"validation.date", "Date invalide.", "Invalid date."},
    };
    return m;
}

// owner is kept only to tell a harmless repeat apart from a clash with another owner.
struct Entry {
    std::string owner;
    std::string fr;
    std::string en;
};

class Catalogue {
public:
    Catalogue() { add("core", core_messages()); }

    // Keys added before a clashing key stay in the catalogue when it throws. A repeat under the
    // same owner is skipped, so the first text wins even if the new one differs.
    void add(std::string_view owner, const std::vector<ModuleMessage>& messages)
    {
        std::unique_lock lock(mutex_);
        for (const auto& m : messages) {
            auto it = entries_.find(std::string(m.key));
            if (it != entries_.end()) {
                if (it->second.owner == owner) continue;
                throw std::logic_error("message " + std::string(m.key) + " of " + std::string(owner) + " is already defined by " +
                                       it->second.owner);
            }
            entries_.emplace(std::string(m.key), Entry{std::string(owner), std::string(m.fr), std::string(m.en)});
        }
    }

    bool has(std::string_view key) const
    {
        std::shared_lock lock(mutex_);
        return entries_.contains(std::string(key));
    }

    std::optional<std::string> text(std::string_view key, std::string_view lang) const
    {
        std::shared_lock lock(mutex_);
        auto it = entries_.find(std::string(key));
        if (it == entries_.end()) return std::nullopt;
        // Only the exact "en" picks English; any other lang, including "en-GB", gets French, so
        // callers pass the result of normalize_lang.
        return lang == "en" ? it->second.en : it->second.fr;
    }

private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

// Function-local static: built on the first call with thread-safe initialisation, and its
// constructor adds core's messages.
Catalogue& catalogue()
{
    static Catalogue c;
    return c;
}

}  // namespace

std::string normalize_lang(std::string_view requested)
{
    if (requested.size() >= 2) {
        std::string base{requested.substr(0, 2)};
        // Or-ing 0x20 lowercases ASCII letters, so "EN-gb" matches: base is "en" and the '-' after
        // it gives "en"; "eng" fails on 'g' and falls through to "fr".
        for (auto& c : base) c = static_cast<char>(c | 0x20);
        if (base == "en" && (requested.size() == 2 || requested[2] == '-' || requested[2] == '_')) return "en";
    }
    return "fr";
}

bool has_message(std::string_view key) { return catalogue().has(key); }

void add_messages(std::string_view owner, const std::vector<ModuleMessage>& messages) { catalogue().add(owner, messages); }

std::string translate(std::string_view key, std::string_view lang, const std::map<std::string, std::string>& args)
{
    auto found = catalogue().text(key, lang);
    // An unknown key comes back unchanged, so a missing entry shows the key instead of failing.
    if (!found) return std::string(key);
    std::string text = std::move(*found);
    for (const auto& [name, value] : args) {
        const std::string slot = "{" + name + "}";
        // The search resumes after the inserted value, so a value that contains its own slot is
        // not replaced again. With n = "5", "{n} of {n}" becomes "5 of 5".
        for (auto pos = text.find(slot); pos != std::string::npos; pos = text.find(slot, pos + value.size()))
            text.replace(pos, slot.size(), value);
    }
    return text;
}

}  // namespace veltra::core
