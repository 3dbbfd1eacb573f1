#pragma once
// The sports and belt grades the platform knows, with their names in the
// nine interface languages. A migration writes them into the database.
#include <string>

namespace veltra::training {

// INSERT statements for sports, sport_names, grades and grade_names.
std::string sports_and_grades_sql();

}  // namespace veltra::training
