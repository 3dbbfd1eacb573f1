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
        // Who marked a record and how (manual, bulk, qr); the classes' check-in
        // codes, at most one active per class. A code's secret is not stored:
        // it is rebuilt from the row (id, expiry, random part) and the
        // service's key.
        {"002_marks_and_check_in_codes",
         R"sql(
ALTER TABLE student_classes ADD COLUMN marked_by INTEGER REFERENCES users(id) ON DELETE SET NULL;
ALTER TABLE student_classes ADD COLUMN marked_via TEXT;
ALTER TABLE student_classes ADD COLUMN marked_at TEXT;
CREATE TABLE attendance_qr_tokens (
  id INTEGER PRIMARY KEY,
  class_id INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  random_part TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  active INTEGER NOT NULL DEFAULT 1,
  usage_count INTEGER NOT NULL DEFAULT 0,
  last_scan_at TEXT,
  created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  deactivated_at TEXT
);
CREATE UNIQUE INDEX attendance_qr_tokens_one_active ON attendance_qr_tokens(class_id) WHERE active = 1;
CREATE INDEX attendance_qr_tokens_class ON attendance_qr_tokens(class_id);
)sql",
         {"accounts/001_users"}},
    };
}

}  // namespace veltra::attendance
