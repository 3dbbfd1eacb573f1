/*
 * Declares the service behind the training routes. It holds references to the database and the
 * clock and owns neither, so both must outlive it and every route it registers. The handlers are
 * public so that register_routes can bind them, and each create and update pair shares a private
 * save function.
 */
#pragma once
// Members' graduations, and the academies' graduation
// paths with their statistics, students' progress and analytics.
#include "core/clock.hpp"
#include "core/router.hpp"
#include "storage/database.hpp"

namespace veltra::training {

class TrainingService {
public:
    TrainingService(storage::Database& db, const core::Clock& clock) : db_(db), clock_(clock) {}
    void register_routes(core::Router& router);

    core::Response list_graduations(core::Request& r);
    core::Response add_graduation(core::Request& r);
    core::Response change_graduation(core::Request& r);
    core::Response delete_graduation(core::Request& r);

    core::Response list_paths(core::Request& r);
    core::Response get_path(core::Request& r);
    core::Response path_of_grade(core::Request& r);
    core::Response create_path(core::Request& r);
    core::Response update_path(core::Request& r);
    core::Response delete_path(core::Request& r);
    core::Response path_stats(core::Request& r);
    core::Response path_students(core::Request& r);
    core::Response student_progress(core::Request& r);
    core::Response analytics(core::Request& r);

private:
    std::int64_t now() const;
    // An empty id means create; a set id means update that row.
    core::Response save_path(core::Request& r, std::optional<std::int64_t> path_id);
    core::Response save_graduation(core::Request& r, std::optional<std::int64_t> graduation_id);

    storage::Database& db_;
    const core::Clock& clock_;
};

}  // namespace veltra::training
