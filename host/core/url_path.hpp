#pragma once
#include <string>
#include <string_view>

namespace veltra::url {

// Decodes %XX escapes; a '%' not followed by two hex digits stays as it is.
// The decoded bytes are then read as UTF-8 with every invalid sequence
// replaced by U+FFFD, so the result is always valid UTF-8.
std::string percent_decode_lossy(std::string_view in);

// Replaces each maximal invalid UTF-8 subsequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace veltra::url
