// The sports module's schema steps: fixed text, never edited once released; a
// change is a new step at the end of the list.
#include "sports/module.hpp"

namespace veltra::sports {

std::vector<core::ModuleMigration> schema_steps()
{
    return {
        {"001_sports_and_grades",
         R"sql(
CREATE TABLE sports (
  id INTEGER PRIMARY KEY,
  slug TEXT NOT NULL UNIQUE,
  can_graduate INTEGER NOT NULL,
  sort_order INTEGER NOT NULL
);
CREATE TABLE sport_names (
  sport_id INTEGER NOT NULL REFERENCES sports(id) ON DELETE CASCADE,
  lang TEXT NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY (sport_id, lang)
);
CREATE TABLE grades (
  id INTEGER PRIMARY KEY,
  sport_id INTEGER NOT NULL REFERENCES sports(id) ON DELETE CASCADE,
  code TEXT NOT NULL,
  primary_color TEXT NOT NULL,
  secondary_color TEXT,
  sort_order INTEGER NOT NULL,
  is_child_grade INTEGER NOT NULL DEFAULT 0,
  UNIQUE (sport_id, code)
);
CREATE TABLE grade_names (
  grade_id INTEGER NOT NULL REFERENCES grades(id) ON DELETE CASCADE,
  lang TEXT NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY (grade_id, lang)
);
)sql",
         {}},
        {"002_reference_data", reference_data_sql(), {}},
    };
}

}  // namespace veltra::sports
