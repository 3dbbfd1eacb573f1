// The classes module's schema steps: fixed text, never edited once released; a
// change is a new step at the end of the list.
#include "classes/module.hpp"

namespace veltra::classes {

std::vector<core::ModuleMigration> schema_steps()
{
    return {
        // The academy's zone places every rule's wall-clock times; the column
        // sits on academies but only the timetable reads it.
        {"001_academy_time_zone",
         R"sql(
ALTER TABLE academies ADD COLUMN time_zone TEXT NOT NULL DEFAULT 'Europe/Paris';
)sql",
         {"academies/001_academies"}},
        // start_date is the first class's wall-clock time in the academy's zone
        // ("2026-03-02T19:00:00"); until is an instant (UTC); by_day is "MO,WE";
        // required_materials a JSON list of texts.
        {"002_recurrence_rules",
         R"sql(
CREATE TABLE recurrence_rules (
  id INTEGER PRIMARY KEY,
  academy_id INTEGER NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  title TEXT NOT NULL DEFAULT '',
  description TEXT,
  frequency TEXT NOT NULL,
  repeat_interval INTEGER NOT NULL DEFAULT 1,
  start_date TEXT NOT NULL,
  by_day TEXT NOT NULL DEFAULT '',
  until TEXT,
  repeat_count INTEGER,
  duration_min INTEGER,
  max_capacity INTEGER,
  professor_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  address_id INTEGER,
  required_materials TEXT NOT NULL DEFAULT '[]',
  difficulty TEXT,
  need_subscription INTEGER NOT NULL DEFAULT 0,
  sport_id INTEGER REFERENCES sports(id),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX recurrence_rules_academy ON recurrence_rules(academy_id);
CREATE TABLE recurrence_rule_assistants (
  rule_id INTEGER NOT NULL REFERENCES recurrence_rules(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  PRIMARY KEY (rule_id, user_id)
);
ALTER TABLE classes ADD COLUMN address_id INTEGER;
ALTER TABLE classes ADD COLUMN required_materials TEXT NOT NULL DEFAULT '[]';
ALTER TABLE classes ADD COLUMN difficulty TEXT;
ALTER TABLE classes ADD COLUMN need_subscription INTEGER NOT NULL DEFAULT 0;
ALTER TABLE classes ADD COLUMN cancel_reason TEXT;
CREATE UNIQUE INDEX classes_rule_instance ON classes(recurrence_rule_id, original_date);
CREATE TABLE class_assistants (
  class_id INTEGER NOT NULL REFERENCES classes(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  PRIMARY KEY (class_id, user_id)
);
)sql",
         {"accounts/001_users", "academies/001_academies", "sports/001_sports_and_grades", "attendance/001_classes"}},
    };
}

}  // namespace veltra::classes
