#pragma once
// The fan-out of a single service instance: the storage engine's after-commit
// callbacks already run in commit order, so events go straight to the sink.
#include "live/fanout.hpp"

namespace veltra::live {

class InProcessFanout final : public LiveFanout {
public:
    void connect(Sink sink, Lost lost) override;  // nothing is ever lost in process
    void publish(storage::Connection& tx, FanoutEvent event) override;
    void at_commit(storage::Connection& tx, std::function<void()> fn) override;

private:
    Sink sink_;
};

}  // namespace veltra::live
