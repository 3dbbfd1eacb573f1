#pragma once
// The crash-report intake: the client posts error events here. Events are
// stored for the team to read; nothing in them is trusted or acted upon.
#include <cstddef>
#include <cstdint>

#include "core/clock.hpp"
#include "core/router.hpp"
#include "storage/database.hpp"

namespace veltra::platform {

struct CrashReportLimits {
    std::size_t max_event_bytes = 64 * 1024;  // larger events are answered 413
    std::size_t max_text_chars = 4000;        // message, url and release are cut to this
    std::int64_t max_stored_events = 10'000;  // the oldest events make room for new ones
};

// POST /api/crash-reports (open: errors happen before sign-in too).
void register_crash_report_routes(core::Router& router, storage::Database& db, const core::Clock& clock,
                                  CrashReportLimits limits = {});

}  // namespace veltra::platform
