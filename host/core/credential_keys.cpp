/*
 * Checks the JSON arguments of the credential-store commands and returns either the accepted
 * string or a failure naming the first rule broken, and builds the label keyring managers show.
 */
#include "credential_keys.hpp"

#include "app_config.hpp"
#include "url_path.hpp"

namespace veltra::credentials {

Result<std::string> check_key(const nlohmann::json& key)
{
    if (!key.is_string()) return fail("credential key must be a string");
    const auto& k = key.get_ref<const std::string&>();
    if (k.empty()) return fail("credential key must not be empty");
    // The limit counts bytes, not characters.
    if (k.size() > kMaxKeyBytes) return fail("credential key is too long");
    if (!url::is_valid_utf8(k)) return fail("credential key must be valid UTF-8");
    for (unsigned char c : k) {
        // Runs after the UTF-8 check. Multi-byte sequences consist only of bytes of 0x80 and
        // above, so this test touches only ASCII control bytes.
        if (c < 0x20 || c == 0x7f) return fail("credential key must not contain control characters");
    }
    return k;
}

Result<std::string> check_value(const nlohmann::json& value)
{
    if (!value.is_string()) return fail("credential value must be a string");
    const auto& v = value.get_ref<const std::string&>();
    // Unlike a key, an empty value is accepted.
    if (v.size() > kMaxValueBytes) return fail("credential value is too large");
    // The Secret Service call takes a C string: anything after a NUL would be dropped unnoticed.
    if (v.find('\0') != std::string::npos) return fail("credential value must not contain NUL characters");
    return v;
}

// A key such as "token" gives the product name followed by " (token)".
std::string label_for(const std::string& key) { return std::string(config::kProductName) + " (" + key + ")"; }

}  // namespace veltra::credentials
