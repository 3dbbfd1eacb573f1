// The competitions module's schema steps: fixed text, never edited once released; a
// change is a new step at the end of the list.
#include "competitions/module.hpp"

namespace veltra::competitions {

// Returns the module's single step; its dependencies name the users and academies steps, which
// create the tables its foreign keys reference.
std::vector<core::ModuleMigration> schema_steps()
{
    // UNIQUE (competition_id, user_id) allows one participation per user per competition, and the
    // (user_id, status) index fits registered_participations' filter.
    return {
        {"001_competitions",
         R"sql(
CREATE TABLE competitions (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  date TEXT NOT NULL,
  end_date TEXT,
  registration_deadline TEXT,
  city TEXT,
  country TEXT,
  official_site TEXT,
  registration_url TEXT,
  is_private INTEGER NOT NULL DEFAULT 0,
  is_gi INTEGER NOT NULL DEFAULT 1,
  is_no_gi INTEGER NOT NULL DEFAULT 0,
  picture_url TEXT,
  academy_id INTEGER REFERENCES academies(id) ON DELETE CASCADE,
  provider_type TEXT NOT NULL DEFAULT 'internal',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX competitions_date ON competitions(date);
CREATE TABLE competition_participations (
  id INTEGER PRIMARY KEY,
  competition_id INTEGER NOT NULL REFERENCES competitions(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  status TEXT NOT NULL,
  belt_category TEXT,
  age_category TEXT,
  weight_category TEXT,
  tatami_number INTEGER,
  fight_time TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (competition_id, user_id)
);
CREATE INDEX competition_participations_user ON competition_participations(user_id, status);
)sql",
         {"accounts/001_users", "academies/001_academies"}},
    };
}

}  // namespace veltra::competitions
