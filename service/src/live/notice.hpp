#pragma once
// The text of one database notification on the live channel. Three kinds:
//   event     an event small enough to travel in the notification itself
//   stored    a larger event, kept in live_events under `id`
//   marker    a join's place in commit order, meaningful only to the
//             instance that sent it
// Every notice carries an id unique across instances: the database merges
// identical notifications sent in one transaction, and the id keeps them
// apart. Fields are length-prefixed ("<length>:<text>"), so topics and names
// may hold any character.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "live/fanout.hpp"

namespace veltra::live {

// Notifications longer than this go through the table (the database refuses
// payloads of 8000 bytes or more).
inline constexpr std::size_t kMaxNoticeBytes = 7800;

struct Notice {
    enum class Kind { event, stored, marker };
    Kind kind = Kind::event;
    std::string id;     // "<instance>:<number>"
    FanoutEvent event;  // kind event: all of it; kind stored: the topic only
};

std::string encode(const Notice& notice);
// nullopt for text that is not a notice (another writer on the channel).
std::optional<Notice> decode(std::string_view text);

}  // namespace veltra::live
