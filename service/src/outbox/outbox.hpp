#pragma once
// Notices to users: a class changed, an e-mail to send, a push to deliver.
// A feature writes the notice with the same connection, inside the same
// transaction, as the change it reports, so a notice exists exactly when the
// change committed. Delivery (mail, push) reads the table later; nothing is
// ever sent from inside a request's transaction.
//
//   db.transaction([&](storage::Connection& c) {
//       c.execute("UPDATE classes SET ... WHERE id = ?", {id});
//       outbox.notify(c, student_id, "classes.changed", {{"classId", id}});
//   });
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.hpp"
#include "storage/database.hpp"

namespace veltra::outbox {

struct Notice {
    std::int64_t id = 0;
    std::int64_t recipient_user_id = 0;
    std::string kind;
    boost::json::object payload;
    std::int64_t created_at = 0;  // unix seconds
};

struct NoticeQuery {
    std::optional<std::int64_t> recipient_user_id;
    std::optional<std::string> kind;
    std::int64_t limit = 100;
};

// Kinds are "<subsystem>.<what>" in [a-z0-9_.], at most 64 characters:
// "classes.changed", "email.verification", "push.fight_started".
bool is_notice_kind(std::string_view kind);

class Outbox {
public:
    virtual ~Outbox() = default;
    // Writes one notice through the caller's connection (and transaction);
    // returns its id. Throws std::invalid_argument for a malformed kind, which
    // rolls the caller's change back with it.
    virtual std::int64_t notify(storage::Connection& connection, std::int64_t recipient_user_id, std::string_view kind,
                                const boost::json::object& payload) = 0;
    // Newest first.
    virtual std::vector<Notice> list(const NoticeQuery& query) = 0;
};

// The outbox in the service's own database (table outbox_notices).
class DatabaseOutbox final : public Outbox {
public:
    DatabaseOutbox(storage::Database& db, const core::Clock& clock) : db_(db), clock_(clock) {}

    std::int64_t notify(storage::Connection& connection, std::int64_t recipient_user_id, std::string_view kind,
                        const boost::json::object& payload) override;
    std::vector<Notice> list(const NoticeQuery& query) override;

private:
    storage::Database& db_;
    const core::Clock& clock_;
};

}  // namespace veltra::outbox
