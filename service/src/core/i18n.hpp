#pragma once
// Messages the service itself writes, in French (the default) and English.
// Other languages fall back to French until their catalogue exists.
#include <map>
#include <string>
#include <string_view>

namespace veltra::core {

// "en", "en-GB" -> "en"; anything without a catalogue -> "fr".
std::string normalize_lang(std::string_view requested);

// Text of key in lang with {name} placeholders filled; the key itself when unknown.
std::string translate(std::string_view key, std::string_view lang, const std::map<std::string, std::string>& args = {});

bool has_message(std::string_view key);

}  // namespace veltra::core
