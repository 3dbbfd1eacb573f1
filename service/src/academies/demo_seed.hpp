#pragma once
#include <string>

#include "storage/database.hpp"

namespace veltra::academies {

struct AcademySeedReport {
    bool north_created = false;
    int graduations_created = 0;
    int paths_created = 0;
    int classes_created = 0;
};

// Belt histories for the demo members, two graduation paths, past classes
// with attendance and a competition in the demo academy, and a second academy
// "Veltra North Academy" owned by owner2@demo.veltra.test in which the demo
// owner is a validated student, and newcomer@demo.veltra.test, who belongs to
// no academy. Runs after the accounts' demo seed; running
// it again adds only what is missing.
AcademySeedReport seed_demo_academies(storage::Database& db, const std::string& password, const std::string& now_iso);

}  // namespace veltra::academies
