#include "core/i18n.hpp"

#include <unordered_map>

namespace veltra::core {
namespace {

struct Texts {
    const char* fr;
    const char* en;
};

const std::unordered_map<std::string_view, Texts>& catalogue()
{
    static const std::unordered_map<std::string_view, Texts> m = {
        {"error.bad_request", {"La requête est invalide.", "The request is invalid."}},
        {"error.malformed_json", {"Le corps de la requête n'est pas un JSON valide.", "The request body is not valid JSON."}},
        {"error.body_not_object", {"Le corps de la requête doit être un objet JSON.", "The request body must be a JSON object."}},
        {"error.body_too_large", {"Le corps de la requête est trop volumineux.", "The request body is too large."}},
        {"error.validation", {"Les données fournies ne sont pas valides. Vérifiez les champs.", "The provided data is not valid. Please check the fields."}},
        {"error.unauthenticated", {"Session expirée ou absente. Veuillez vous reconnecter.", "Session expired or missing. Please log in again."}},
        {"error.forbidden", {"Vous n'avez pas les droits nécessaires pour cette action.", "You don't have the required permissions for this action."}},
        {"error.not_found", {"Ressource introuvable.", "The requested resource does not exist."}},
        {"error.method_not_allowed", {"Méthode non autorisée pour cette adresse.", "This method is not allowed for this address."}},
        {"error.origin_not_allowed", {"Origine non autorisée.", "Origin not allowed."}},
        {"error.internal", {"Une erreur technique est survenue. Veuillez réessayer plus tard.", "A technical error occurred. Please try again later."}},
        {"error.unavailable", {"Le service est momentanément indisponible.", "The service is temporarily unavailable."}},
        {"auth.invalid_credentials", {"Email ou mot de passe incorrect.", "Incorrect email or password."}},
        {"auth.locked", {"Trop de tentatives. Compte verrouillé pour {lock}.", "Too many attempts. Account locked for {lock}."}},
        {"auth.refresh_invalid", {"Session expirée. Veuillez vous reconnecter.", "Session expired. Please log in again."}},
        {"mfa.invalid_code", {"Code invalide. Veuillez réessayer.", "Invalid code. Please try again."}},
        {"mfa.challenge_invalid", {"Session de vérification invalide ou expirée. Veuillez vous reconnecter.", "Invalid or expired verification session. Please log in again."}},
        {"mfa.already_enabled", {"La double authentification est déjà activée.", "Two-factor authentication is already enabled."}},
        {"mfa.not_enabled", {"La double authentification n'est pas activée.", "Two-factor authentication is not enabled."}},
        {"mfa.no_pending_setup", {"Aucune configuration en cours. Recommencez la configuration.", "No setup in progress. Please start the setup again."}},
        {"validation.required", {"Ce champ est obligatoire.", "This field is required."}},
        {"validation.string", {"Ce champ doit être un texte.", "This field must be a text."}},
        {"validation.code", {"Le code doit comporter 6 ou 8 chiffres.", "The code must have 6 or 8 digits."}},
        {"validation.code6", {"Le code doit comporter 6 chiffres.", "The code must have 6 digits."}},
    };
    return m;
}

}  // namespace

std::string normalize_lang(std::string_view requested)
{
    if (requested.size() >= 2) {
        std::string base{requested.substr(0, 2)};
        for (auto& c : base) c = static_cast<char>(c | 0x20);
        if (base == "en" && (requested.size() == 2 || requested[2] == '-' || requested[2] == '_')) return "en";
    }
    return "fr";
}

bool has_message(std::string_view key) { return catalogue().contains(key); }

std::string translate(std::string_view key, std::string_view lang, const std::map<std::string, std::string>& args)
{
    auto it = catalogue().find(key);
    if (it == catalogue().end()) return std::string(key);
    std::string text = lang == "en" ? it->second.en : it->second.fr;
    for (const auto& [name, value] : args) {
        const std::string slot = "{" + name + "}";
        for (auto pos = text.find(slot); pos != std::string::npos; pos = text.find(slot, pos + value.size()))
            text.replace(pos, slot.size(), value);
    }
    return text;
}

}  // namespace veltra::core
