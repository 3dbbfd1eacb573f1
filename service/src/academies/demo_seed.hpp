#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "storage/database.hpp"

namespace veltra::academies {

// "Veltra Demo Academy" (join code DEMO2026) with the demo owner, professor
// and three students, and "Veltra North Academy" (NORTH2026) owned by
// owner2@demo.veltra.test, in which the demo owner is a validated student;
// both teach Brazilian jiu-jitsu. Runs after the accounts' demo seed; running
// it again adds only what is missing. Returns a line for the report.
std::string seed_demo_academies(storage::Database& db, const std::string& now_iso);

// The demo academy, once seeded (other subsystems add their demo data to it).
std::optional<std::int64_t> demo_academy_id(storage::Connection& c);
// "Veltra North Academy", once seeded.
std::optional<std::int64_t> north_academy_id(storage::Connection& c);

}  // namespace veltra::academies
