#pragma once
// Messages the service itself writes, in French (the default) and English.
// Other languages fall back to French until their catalogue exists. The
// catalogue holds core's own messages (errors, common field rules) and those
// each module adds at start-up.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/module.hpp"

namespace veltra::core {

// "en", "en-GB" -> "en"; anything without a catalogue -> "fr".
std::string normalize_lang(std::string_view requested);

// Text of key in lang with {name} placeholders filled; the key itself when unknown.
std::string translate(std::string_view key, std::string_view lang, const std::map<std::string, std::string>& args = {});

bool has_message(std::string_view key);

// Adds a module's messages. Adding the same messages again under the same
// owner is harmless (several App objects in one test process); a key another
// owner already holds throws std::logic_error, a start-up error.
void add_messages(std::string_view owner, const std::vector<ModuleMessage>& messages);

}  // namespace veltra::core
