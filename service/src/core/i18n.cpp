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
        // Academies, membership, graduations and paths.
        {"validation.too_long", {"Ce texte est trop long.", "This text is too long."}},
        {"validation.text_too_long", {"Ce texte ne doit pas dépasser 1000 caractères.", "This text must not exceed 1000 characters."}},
        {"validation.name_length", {"Le nom doit comporter de 1 à 100 caractères.", "The name must have 1 to 100 characters."}},
        {"validation.integer", {"Ce champ doit être un nombre entier.", "This field must be a whole number."}},
        {"validation.positive_integer", {"Ce champ doit être un nombre entier supérieur ou égal à 1.", "This field must be a whole number of at least 1."}},
        {"validation.number", {"Ce paramètre doit être un nombre.", "This parameter must be a number."}},
        {"validation.boolean", {"Ce champ doit valoir vrai ou faux.", "This field must be true or false."}},
        {"validation.list", {"Ce champ doit être une liste de nombres.", "This field must be a list of numbers."}},
        {"validation.email", {"Adresse e-mail invalide.", "Invalid email address."}},
        {"validation.url", {"Adresse web invalide (http ou https).", "Invalid web address (http or https)."}},
        {"validation.size", {"Taille d'académie inconnue.", "Unknown academy size."}},
        {"validation.slug", {"Uniquement des minuscules, des chiffres et des tirets.", "Only lower-case letters, digits and dashes."}},
        {"validation.unknown_user", {"Utilisateur inconnu.", "Unknown user."}},
        {"validation.unknown_sport", {"Sport inconnu.", "Unknown sport."}},
        {"validation.sport_cannot_graduate", {"Ce sport n'a pas de grades.", "This sport has no grades."}},
        {"validation.sport_mismatch", {"Le sport ne correspond pas à l'adresse.", "The sport does not match the address."}},
        {"validation.unknown_belt", {"Ceinture inconnue pour ce sport.", "Unknown belt for this sport."}},
        {"validation.unknown_grade", {"Grade inconnu pour ce sport.", "Unknown grade for this sport."}},
        {"validation.date", {"Date invalide.", "Invalid date."}},
        {"validation.date_future", {"La date ne peut pas être dans le futur.", "The date cannot be in the future."}},
        {"validation.criteria_empty", {"Ajoutez au moins un critère.", "Add at least one criterion."}},
        {"validation.criterion_type", {"Type de critère inconnu.", "Unknown criterion type."}},
        {"academy.join_code_invalid", {"Code invalide. Vérifiez le code auprès de votre professeur.", "Invalid code. Check the code with your professor."}},
        {"academy.already_member", {"Vous êtes déjà membre de cette académie.", "You are already a member of this academy."}},
        {"academy.slug_taken", {"Cette adresse de page est déjà utilisée.", "This page address is already taken."}},
        {"academy.member_owner_managed", {"Ce profil est géré par l'académie.", "This profile is managed by the academy."}},
        {"academy.cannot_block_owner", {"Le propriétaire principal ne peut pas être bloqué.", "The main owner cannot be blocked."}},
        {"path.grade_taken", {"Un parcours existe déjà pour cette ceinture.", "A path already exists for this belt."}},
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
