#pragma once
#include <string>

#include "storage/database.hpp"

namespace veltra::training {

// Belt histories in Brazilian jiu-jitsu for the demo members (their belt is
// then the latest grade code) and two graduation paths in the demo academy.
// A member who has a history already, or a path whose grade has one, is left
// as is. Returns a line for the report.
std::string seed_demo_training(storage::Database& db, const std::string& now_iso);

}  // namespace veltra::training
