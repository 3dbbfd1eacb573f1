/*
 * Declares the academy endpoint service. It holds references to the database and clock it is built
 * with, so both must outlive it and every route that register_routes adds. The create_draft/create
 * and validate_member/block_member pairs are thin calls into the private create_academy and
 * set_member_status.
 */
#pragma once
// Academies and membership: reading academies, joining by code, creating and
// editing academies, admitting and blocking members.
#include <boost/json/object.hpp>

#include <optional>
#include <string>

#include "core/clock.hpp"
#include "core/router.hpp"
#include "storage/database.hpp"

namespace veltra::academies {

class AcademiesService {
public:
    AcademiesService(storage::Database& db, const core::Clock& clock) : db_(db), clock_(clock) {}
    void register_routes(core::Router& router);

    core::Response list(core::Request& r);
    core::Response get(core::Request& r);
    core::Response join(core::Request& r);
    core::Response create_draft(core::Request& r);
    core::Response create(core::Request& r);
    core::Response update(core::Request& r);
    core::Response remove(core::Request& r);
    core::Response validate_member(core::Request& r);
    core::Response block_member(core::Request& r);

private:
    std::string now_iso() const;
    core::Response create_academy(core::Request& r, bool draft_by_caller);
    core::Response set_member_status(core::Request& r, const std::string& status);

    storage::Database& db_;
    const core::Clock& clock_;
};

}  // namespace veltra::academies
