#pragma once
// The timetable's endpoints: an academy's recurrence rules and the classes
// materialised from them.
#include <cstdint>
#include <string>

#include "core/clock.hpp"
#include "core/request.hpp"
#include "core/response.hpp"
#include "core/router.hpp"
#include "storage/database.hpp"

namespace veltra::classes {

class ClassesService {
public:
    ClassesService(storage::Database& db, const core::Clock& clock) : db_(db), clock_(clock) {}

    void register_routes(core::Router& router);

private:
    // rule_routes.cpp
    core::Response list_rules(core::Request& r);
    core::Response create_rule(core::Request& r);
    core::Response update_rule(core::Request& r);
    core::Response delete_rule(core::Request& r);
    // materialise.cpp
    core::Response materialise(core::Request& r);
    core::Response list_rule_classes(core::Request& r);

    std::string now_iso() const;

    storage::Database& db_;
    const core::Clock& clock_;
};

}  // namespace veltra::classes
