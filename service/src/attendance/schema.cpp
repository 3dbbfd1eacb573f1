// The attendance module's schema steps: fixed text, never edited once released; a
// change is a new step at the end of the list.
#include "attendance/module.hpp"

namespace veltra::attendance {

std::vector<core::ModuleMigration> schema_steps()
{
    return {
        {"001_classes",
         R"sql(
CREATE TABLE classes (
  id INTEGER PRIMARY KEY,
  academy_id INTEGER NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  recurrence_rule_id INTEGER,
  title TEXT NOT NULL DEFAULT '',
  description TEXT,
  status TEXT NOT NULL DEFAULT 'normal',
  original_date TEXT NOT NULL,
  actual_date TEXT,
  start_time TEXT,
  end_time TEXT,
  duration_min INTEGER,
  max_capacity INTEGER,
  professor_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  sport_id INTEGER REFERENCES sports(id),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX classes_academy_date ON classes(academy_id, original_date);
CREATE TABLE student_classes (
  id INTEGER PRIMARY KEY,
  class_id INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  student_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  status TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (class_id, student_id)
);
CREATE INDEX student_classes_student ON student_classes(student_id, status);
)sql",
         {"accounts/001_users", "academies/001_academies", "sports/001_sports_and_grades"}},
    };
}

}  // namespace veltra::attendance
