// The training module's schema steps: fixed text, never edited once released; a
// change is a new step at the end of the list.
#include "training/module.hpp"

namespace veltra::training {

// Each step pairs a name with its SQL and a list of other modules' steps. That list covers the
// users, academies, sports and grades tables this SQL references.
std::vector<core::ModuleMigration> schema_steps()
{
    // belt_color is plain text, not a key into grades. The UNIQUE pair allows one path per grade
    // per academy. The graduations index matches lookups by user and sport in date order.
    return {
        {"001_graduations_and_paths",
         R"sql(
CREATE TABLE graduations (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  sport_id INTEGER NOT NULL REFERENCES sports(id),
  belt_color TEXT NOT NULL,
  date_awarded TEXT NOT NULL,
  awarded_by TEXT,
  notes TEXT,
  created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX graduations_user_sport ON graduations(user_id, sport_id, date_awarded);
CREATE TABLE graduation_paths (
  id INTEGER PRIMARY KEY,
  academy_id INTEGER NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  sport_id INTEGER NOT NULL REFERENCES sports(id),
  grade_id INTEGER NOT NULL REFERENCES grades(id),
  name TEXT NOT NULL,
  description TEXT,
  active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (academy_id, grade_id)
);
CREATE TABLE graduation_path_criteria (
  id INTEGER PRIMARY KEY,
  path_id INTEGER NOT NULL REFERENCES graduation_paths(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  type TEXT NOT NULL,
  threshold INTEGER NOT NULL,
  min_months INTEGER
);
CREATE INDEX graduation_path_criteria_path ON graduation_path_criteria(path_id, position);
)sql",
         {"accounts/001_users", "academies/001_academies", "sports/001_sports_and_grades"}},
    };
}

}  // namespace veltra::training
