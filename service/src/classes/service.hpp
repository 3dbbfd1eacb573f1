/*
 * ClassesService serves the timetable's endpoints: an academy's recurrence rules and the classes
 * made from them. register_routes binds the private handlers, which are grouped by the file that
 * defines them, and each handler turns a Request into a Response. All handlers share three
 * references taken at construction: the database, the clock and the outbox. The service owns none
 * of them, so they must outlive it.
 */
#pragma once
// The timetable's endpoints: an academy's recurrence rules and the classes
// materialised from them.
#include <cstdint>
#include <string>

#include "classes/records.hpp"
#include "core/clock.hpp"
#include "core/request.hpp"
#include "core/response.hpp"
#include "core/router.hpp"
#include "outbox/outbox.hpp"
#include "storage/database.hpp"

namespace veltra::classes {

// The signed-in caller as class records see him.
inline Viewer viewer_of(const core::Request& r) { return Viewer(r.user ? r.user->id : 0, r.user && r.user->is_admin); }

// Holds only references, so copies of it share the same database, clock and outbox.
class ClassesService {
public:
    ClassesService(storage::Database& db, const core::Clock& clock, outbox::Outbox& outbox)
        : db_(db), clock_(clock), outbox_(outbox)
    {
    }

    // The only public entry point besides the constructor; the handlers are reachable only through
    // the routes it adds.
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
    // class_routes.cpp
    core::Response get_class(core::Request& r);
    core::Response update_class(core::Request& r);
    core::Response cancel_class(core::Request& r);
    core::Response reactivate_class(core::Request& r);
    core::Response delete_class(core::Request& r);
    core::Response list_academy_classes(core::Request& r);
    core::Response list_my_classes(core::Request& r);
    // A rule's class under the rule's path: 404 unless it is that rule's.
    core::Response update_rule_class(core::Request& r);
    core::Response cancel_rule_class(core::Request& r);
    // enrolment_routes.cpp
    core::Response join_class(core::Request& r);
    core::Response leave_class(core::Request& r);
    core::Response enrol_member(core::Request& r);
    // assistant_routes.cpp
    core::Response list_assistants(core::Request& r);
    core::Response add_assistant(core::Request& r);
    core::Response add_assistants_bulk(core::Request& r);
    core::Response remove_assistant(core::Request& r);
    core::Response rating_average(core::Request& r);
    core::Response rating_summary(core::Request& r);

    // Gives the text rule_routes.cpp writes into created_at and updated_at, and the bound that
    // delete_rule compares against classes.original_date.
    std::string now_iso() const;
    void require_rule_class(const core::Request& r);

    // Every handler uses db_ for its read or transaction callback.
    storage::Database& db_;
    const core::Clock& clock_;
    outbox::Outbox& outbox_;
};

}  // namespace veltra::classes
