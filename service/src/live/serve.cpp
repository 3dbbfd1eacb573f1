// Live routes: one topic per connection, joined on open and left on close.
#include <stdexcept>

#include "live/hub.hpp"

namespace veltra::live {

// Registers one live route. The route is moved into a shared const copy that every connection's
// callbacks hold, so it lives as long as any of them. A route without topic_of or snapshot is
// refused at once with logic_error, not on its first connection.
void LiveHub::serve(core::Router& router, LiveRoute route)
{
    if (!route.topic_of || !route.snapshot)
        throw std::logic_error("live route " + route.pattern + " needs a topic and a snapshot");
    auto shared = std::make_shared<const LiveRoute>(std::move(route));
    router.add_live(shared->pattern, shared->access,
                    [this, shared](const core::Request& request, std::shared_ptr<core::LiveConnection> connection) {
                        const auto topic = shared->topic_of(request);
                        auto subscription = join(connection, topic, shared->snapshot, shared->policy);
                        core::LiveCallbacks callbacks;
                        // Each connection's subscription is left exactly when that connection
                        // closes; the callback holds the handle that join returned.
                        callbacks.on_close = [this, subscription] { leave(subscription); };
                        if (shared->on_message) {
                            callbacks.on_message = [shared, request, connection](std::string_view text) {
                                shared->on_message(request, *connection, text);
                            };
                        }
                        return callbacks;
                    });
}

}  // namespace veltra::live
