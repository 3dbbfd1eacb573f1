/*
 * Hands each published event and each join callback to the storage engine's after-commit hook, so
 * nothing is delivered unless the transaction commits.
 */
#include "live/in_process_fanout.hpp"

#include <stdexcept>

#include "storage/database.hpp"

namespace veltra::live {

void InProcessFanout::connect(Sink sink, Lost)
{
    if (sink_) throw std::logic_error("the live fan-out is already connected");
    sink_ = std::move(sink);
}

void InProcessFanout::publish(storage::Connection& tx, FanoutEvent event)
{
    if (!sink_) throw std::logic_error("the live fan-out is not connected");
    // The sink is captured by value, so the callback does not read sink_ when it runs after
    // commit.
    tx.after_commit([sink = sink_, event = std::move(event)] { sink(event); });
}

void InProcessFanout::at_commit(storage::Connection& tx, std::function<void()> fn) { tx.after_commit(std::move(fn)); }

}  // namespace veltra::live
