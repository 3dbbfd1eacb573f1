// The live scan count of a class: staff showing its code follow how many
// students checked in. Every message is the whole count, so a viewer who
// falls behind only needs the latest one.
#include <boost/json.hpp>

#include "attendance/service.hpp"

namespace veltra::attendance {

namespace json = boost::json;

live::LiveMessage AttendanceService::scan_count(storage::Connection& c, std::int64_t class_id) const
{
    json::object data{{"classId", class_id}, {"tokenId", 0}, {"usageCount", 0}, {"lastScanAt", ""}};
    if (auto row = c.query_one("SELECT id, usage_count, last_scan_at FROM attendance_qr_tokens "
                               "WHERE class_id = ? AND active = 1",
                               {class_id})) {
        data["tokenId"] = row->integer(0);
        data["usageCount"] = row->integer(1);
        data["lastScanAt"] = row->text(2);
    }
    return {"qr_scan_count_updated", std::move(data)};
}

void AttendanceService::serve_live(core::Router& router, const core::Access& access)
{
    hub_.serve(router, live::LiveRoute{
                           .pattern = "/api/classes/{classId}/attendance/ws",
                           .access = access,
                           .topic_of = [](const core::Request& r) { return scan_topic(r.param_int("classId")); },
                           .snapshot =
                               [this](storage::Connection& c, const std::string& topic) {
                                   // "class:<id>:attendance"
                                   const auto id = std::stoll(topic.substr(6, topic.find(':', 6) - 6));
                                   return scan_count(c, id);
                               },
                           // One waiting message at most: a newer count replaces it.
                           .policy = {core::Overflow::keep_latest, 1},
                           .on_message = {},
                       });
}

}  // namespace veltra::attendance
