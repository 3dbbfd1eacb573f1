// The academies module's schema steps: fixed text, never edited once released; a
// change is a new step at the end of the list.
#include "academies/module.hpp"

namespace veltra::academies {

// Returns the steps in order, each as a name, its SQL text and the other modules' steps whose
// tables the SQL references: users for step 001, sports for step 003.
std::vector<core::ModuleMigration> schema_steps()
{
    // user_roles keeps at most one row per user and academy, which join and create rely on.
    // Deleting an academy or a user is declared to cascade to its roles and sports, while deleting
    // an owner only nulls academies.owner_id. Slug uniqueness is a partial index, so any number of
    // academies may have no slug. New rows default to is_draft 1 and has_landing_page 0.
    return {
        {"001_academies",
         R"sql(
CREATE TABLE academies (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  join_code TEXT NOT NULL UNIQUE,
  is_draft INTEGER NOT NULL DEFAULT 1,
  owner_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE user_roles (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  academy_id INTEGER NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('owner', 'professor', 'student')),
  status TEXT NOT NULL CHECK (status IN ('validated', 'blocked', 'pending_for_approval', 'owner_managed')),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (user_id, academy_id)
);
CREATE INDEX user_roles_academy ON user_roles(academy_id);
)sql",
         {"accounts/001_users"}},
        {"002_academy_details",
         R"sql(
ALTER TABLE academies ADD COLUMN address TEXT;
ALTER TABLE academies ADD COLUMN phone TEXT;
ALTER TABLE academies ADD COLUMN email TEXT;
ALTER TABLE academies ADD COLUMN website TEXT;
ALTER TABLE academies ADD COLUMN instagram_url TEXT;
ALTER TABLE academies ADD COLUMN facebook_url TEXT;
ALTER TABLE academies ADD COLUMN size TEXT;
ALTER TABLE academies ADD COLUMN profile_picture_id INTEGER;
ALTER TABLE academies ADD COLUMN profile_picture_url TEXT;
ALTER TABLE academies ADD COLUMN cover_picture_id INTEGER;
ALTER TABLE academies ADD COLUMN cover_picture_url TEXT;
ALTER TABLE academies ADD COLUMN slug TEXT;
ALTER TABLE academies ADD COLUMN has_landing_page INTEGER NOT NULL DEFAULT 0;
ALTER TABLE academies ADD COLUMN show_description INTEGER NOT NULL DEFAULT 1;
ALTER TABLE academies ADD COLUMN show_info INTEGER NOT NULL DEFAULT 1;
ALTER TABLE academies ADD COLUMN show_schedule INTEGER NOT NULL DEFAULT 1;
ALTER TABLE academies ADD COLUMN show_team INTEGER NOT NULL DEFAULT 1;
ALTER TABLE academies ADD COLUMN show_pricing INTEGER NOT NULL DEFAULT 1;
ALTER TABLE academies ADD COLUMN enable_competition_filtering INTEGER NOT NULL DEFAULT 0;
CREATE UNIQUE INDEX academies_slug ON academies(slug) WHERE slug IS NOT NULL;
)sql",
         {}},
        {"003_academy_sports",
         R"sql(
CREATE TABLE academy_sports (
  academy_id INTEGER NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  sport_id INTEGER NOT NULL REFERENCES sports(id) ON DELETE CASCADE,
  PRIMARY KEY (academy_id, sport_id)
);
)sql",
         {"sports/001_sports_and_grades"}},
    };
}

}  // namespace veltra::academies
