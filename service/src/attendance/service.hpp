#pragma once
// The attendance endpoints: staff marking students, check-in codes, the
// students' check-in, and the live scan count of a class.
#include <cstdint>
#include <optional>
#include <string>

#include "accounts/crypto.hpp"
#include "core/clock.hpp"
#include "core/request.hpp"
#include "core/response.hpp"
#include "core/router.hpp"
#include "core/settings.hpp"
#include "live/hub.hpp"
#include "storage/database.hpp"

namespace veltra::attendance {

// A class as attendance sees it; times in Unix seconds.
struct ClassFacts {
    std::int64_t id = 0;
    std::int64_t academy_id = 0;
    std::string title;
    bool canceled = false;
    std::int64_t start = 0;  // the effective start: actual date of a moved class, else the original one
    std::int64_t end = 0;    // start plus its duration (60 minutes when unset)
};

std::optional<ClassFacts> load_class(storage::Connection& c, std::int64_t class_id);

// Marking opens this long before the start; check-in runs from this long
// before the start to this long after the end.
inline constexpr std::int64_t kMarkingOpensBefore = 3600;
inline constexpr std::int64_t kCheckInMargin = 3600;

// The live topic of a class's scan count.
std::string scan_topic(std::int64_t class_id);

class AttendanceService {
public:
    AttendanceService(storage::Database& db, const core::Clock& clock, const core::Settings& settings, live::LiveHub& hub,
                      const accounts::crypto::Key& service_key);

    void register_routes(core::Router& router);

private:
    // mark_routes.cpp
    core::Response mark_one(core::Request& r);
    core::Response mark_many(core::Request& r);
    core::Response class_attendance(core::Request& r);
    // code_routes.cpp
    core::Response generate_code(core::Request& r);
    core::Response active_code(core::Request& r);
    core::Response deactivate_code(core::Request& r);
    // check_in.cpp
    core::Response validate(core::Request& r);
    // live_channel.cpp
    live::LiveMessage scan_count(storage::Connection& c, std::int64_t class_id) const;
    void serve_live(core::Router& router, const core::Access& access);

    // The class, 404 when missing, 409 unless it may be written now (not
    // canceled, marking open).
    ClassFacts class_open_for_marking(storage::Connection& c, std::int64_t class_id) const;
    std::int64_t now_seconds() const { return core::unix_seconds(clock_.now()); }
    std::string now_iso() const;
    // The token state of one code row, as the endpoints answer it.
    boost::json::object code_answer(std::int64_t token_id, std::int64_t expires_at, const std::string& random_hex,
                                    std::int64_t usage_count) const;

    storage::Database& db_;
    const core::Clock& clock_;
    const core::Settings& settings_;
    live::LiveHub& hub_;
    accounts::crypto::Key code_key_;
};

}  // namespace veltra::attendance
