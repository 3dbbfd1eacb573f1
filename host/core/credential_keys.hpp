#pragma once
// Argument rules of the credential-store commands.
#include <nlohmann/json.hpp>
#include <string>

#include "result.hpp"

namespace veltra::credentials {

inline constexpr std::size_t kMaxKeyBytes = 256;
inline constexpr std::size_t kMaxValueBytes = 64u << 10;

// The key or value as the store takes it, or the reason it is refused.
Result<std::string> check_key(const nlohmann::json& key);
Result<std::string> check_value(const nlohmann::json& value);

// Label shown by keyring managers for an entry.
std::string label_for(const std::string& key);

}  // namespace veltra::credentials
