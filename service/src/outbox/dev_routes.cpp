/*
 * Exposes the outbox read-only for development. Query values become a NoticeQuery, and each listed
 * notice becomes a JSON object.
 */
#include "outbox/dev_routes.hpp"

#include <boost/json/array.hpp>

#include <algorithm>

#include "core/time.hpp"

namespace veltra::outbox {

void register_dev_outbox_route(core::Router& router, std::shared_ptr<Outbox> outbox)
{
    router.add(core::Method::get, "/api/dev/outbox", core::Access::open(), [outbox](core::Request& r) {
        NoticeQuery q;
        // Without recipient there is no recipient filter.
        q.recipient_user_id = r.query_integer("recipient");
        // An empty kind= counts as no filter, not as a filter that matches nothing.
        if (auto kind = r.query_value("kind"); kind && !kind->empty()) q.kind = std::move(kind);
        // The limit defaults to 100 and is clamped to 1 through 1000, so limit=0 gives 1 and
        // limit=5000 gives 1000.
        q.limit = std::clamp<std::int64_t>(r.query_integer("limit").value_or(100), 1, 1000);
        boost::json::array list;
        // The payload is moved out because the list returned by the outbox is this loop's own.
        for (auto& n : outbox->list(q))
            list.push_back(boost::json::object{{"id", n.id},
                                               {"recipient", n.recipient_user_id},
                                               {"kind", n.kind},
                                               {"payload", std::move(n.payload)},
                                               {"createdAt", core::iso8601_utc(n.created_at)}});
        return core::Response::data(std::move(list));
    });
}

}  // namespace veltra::outbox
