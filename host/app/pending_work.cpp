/*
 * Keeps a process-wide atomic count of work in flight: hold() adds one and returns a holder whose
 * release subtracts one and wakes the default main context, so drain(), iterating that context,
 * sees the change.
 */
#include "pending_work.hpp"

#include <glib.h>

#include <atomic>

namespace veltra::host::pending_work {
namespace {

std::atomic<int> pending{0};

}  // namespace

std::shared_ptr<void> hold()
{
    pending.fetch_add(1);
    // The holder owns no object; its deleter runs once, when the last copy is released, on
    // whichever thread that is.
    return std::shared_ptr<void>(nullptr, [](void*) {
        pending.fetch_sub(1);
        g_main_context_wakeup(nullptr);  // a drain waiting in the loop looks again
    });
}

int count() { return pending.load(); }

bool drain(std::chrono::milliseconds limit)
{
    bool expired = false;
    const guint timer = g_timeout_add(
        static_cast<guint>(limit.count()),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    while (pending.load() > 0 && !expired) g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(timer);
    // Dispatches whatever is already ready without blocking, so answers queued by finished workers
    // still go out.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return pending.load() == 0;
}

}  // namespace veltra::host::pending_work
