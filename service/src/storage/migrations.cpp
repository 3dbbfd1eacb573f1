/*
 * Holds the numbered SQLite schema as one ordered list of migrations, each a version number, a
 * short name and a block of several SQL statements. Versions 1 to 3 are literal scripts: accounts,
 * sessions, tokens, MFA and throttling first, then crash events, then academy profile columns plus
 * the sports, grades, graduations, classes and competition tables. Version 4 takes its text from
 * training::sports_and_grades_sql(), so its content lives with the training reference data.
 * Version 3 alters academies with ALTER TABLE, so it depends on version 1 having created that
 * table; the list therefore only works when applied in order.
 */
#include "storage/migrations.hpp"

#include "training/reference_data.hpp"

namespace veltra::storage {

// Returns a reference to one function-local static list. C++ builds it on the first call, runs
// that initialization once even when several threads call at the same time, and keeps it until
// program exit. Callers can therefore keep the reference and iterate over it without copying.
// Version 4's SQL is produced while that first call builds the list, so sports_and_grades_sql()
// runs once per process and not on every call.
const std::vector<Migration>& sqlite_migrations()
{
    // Rules a new version must respect. users.email is unique regardless of letter case (COLLATE
    // NOCASE), so two addresses that differ only in case collide. user_roles allows one row per
    // (user, academy) and limits role and status to its CHECK lists. Deleting a user or an academy
    // cascades to roles, sessions, tokens, backup codes, graduations, bookings and participations.
    // academies.owner_id, graduations.created_by and classes.professor_id are set to NULL instead.
    // academies references users before users is created; SQLite resolves the target when rows are
    // checked. academies.slug is unique only among non-NULL values, so any number of academies may
    // lack a slug.
    static const std::vector<Migration> list = {
        {1, "accounts", R"sql(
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
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT,
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  is_admin INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'unverified',
  belt_color TEXT,
  weight_category TEXT,
  gender TEXT,
  birthday TEXT,
  phone_number TEXT,
  profile_picture_url TEXT,
  mfa_enabled INTEGER NOT NULL DEFAULT 0,
  mfa_secret TEXT,
  mfa_pending_secret TEXT,
  mfa_last_step INTEGER,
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
CREATE TABLE sessions (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE INDEX refresh_tokens_session ON refresh_tokens(session_id);
CREATE TABLE access_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
);
CREATE INDEX access_tokens_session ON access_tokens(session_id);
CREATE TABLE mfa_backup_codes (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  pending INTEGER NOT NULL DEFAULT 1,
  used_at INTEGER
);
CREATE INDEX mfa_backup_codes_user ON mfa_backup_codes(user_id);
CREATE TABLE mfa_challenges (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE TABLE throttles (
  key TEXT PRIMARY KEY,
  failures INTEGER NOT NULL,
  window_start INTEGER NOT NULL,
  locked_until INTEGER
);
)sql"},
        {2, "crash_events", R"sql(
CREATE TABLE crash_events (
  id INTEGER PRIMARY KEY,
  received_at INTEGER NOT NULL,
  level TEXT NOT NULL,
  message TEXT NOT NULL,
  release TEXT NOT NULL,
  platform TEXT NOT NULL,
  url TEXT NOT NULL,
  payload TEXT NOT NULL
);
)sql"},
        {3, "academies and training", R"sql(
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
CREATE TABLE academy_sports (
  academy_id INTEGER NOT NULL REFERENCES academies(id) ON DELETE CASCADE,
  sport_id INTEGER NOT NULL REFERENCES sports(id) ON DELETE CASCADE,
  PRIMARY KEY (academy_id, sport_id)
);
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
)sql"},
        {4, "sports and grades", training::sports_and_grades_sql()},
    };
    // Every call returns the same reference, with versions listed in ascending order 1 to 4. A
    // change is made by appending the next version, never by editing an existing entry. Time
    // columns differ in type: session, token, MFA and throttle times are INTEGER, while account,
    // academy and training rows keep created_at and updated_at as TEXT. Code that compares times
    // must use each column's own form. Deleting a session removes its refresh and access tokens
    // through the cascades.
    return list;
}

}  // namespace veltra::storage
