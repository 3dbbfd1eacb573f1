#pragma once
// Work that runs off the main loop (content decompression, background
// commands) reads the application context and answers through the main loop.
// At shutdown the host waits for it while the loop still runs, so nothing is
// torn down under a worker and every answer is delivered or dropped in order.
#include <chrono>
#include <memory>

namespace veltra::host::pending_work {

// Counts as pending until the returned holder is released (on any thread).
std::shared_ptr<void> hold();

// Number of holders not yet released.
int count();

// Runs the default main context until nothing is pending or `limit` passes,
// then dispatches what is ready. True when all pending work has finished.
bool drain(std::chrono::milliseconds limit);

}  // namespace veltra::host::pending_work
